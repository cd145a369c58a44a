/*
 * Turns two kinds of settings into the one type SearchableOptionList takes, so both fields are
 * that list with different captions. Location settings are first rewritten as lookup settings and
 * then take the same path, so a change to lookupListSettings reaches both fields.
 */
#include "publish/controls/lookup_fields.h"

#include "core/translator.h"

namespace ltt::publish {

namespace {

constexpr int kLookupListHeight = 200;

SearchableOptionListSettings lookupListSettings(LookupFieldSettings settings)
{
    SearchableOptionListSettings list;
    list.initialSelection = std::move(settings.initialSelection);
    // Only an absent label or hint falls back to the translation; one given as an empty string is
    // kept as it is.
    list.label = settings.label.value_or(translate(QStringLiteral("platform.publish.general.event")));
    list.hint = settings.hint.value_or(translate(QStringLiteral("platform.publish.general.eventSelect")));
    list.labelWidth = settings.labelWidth;
    list.width = settings.width;
    list.listHeight = kLookupListHeight;
    list.onClear = std::move(settings.onCleared);
    list.onSelected = std::move(settings.onSelected);
    list.search = std::move(settings.search);
    return list;
}

LookupFieldSettings locationAsLookup(LocationFieldSettings settings)
{
    LookupFieldSettings lookup;
    lookup.initialSelection = std::move(settings.initialSelection);
    lookup.label = translate(QStringLiteral("platform.publish.general.location"));
    lookup.hint = translate(QStringLiteral("platform.publish.general.locationSelect"));
    lookup.labelWidth = settings.labelWidth;
    // LocationFieldSettings carries no width, so it is fixed here, at the same 300 that
    // LookupFieldSettings has as its default.
    lookup.width = 300;
    lookup.onCleared = std::move(settings.onCleared);
    lookup.onSelected = std::move(settings.onSelected);
    lookup.search = std::move(settings.search);
    return lookup;
}

} // namespace

PublishLookupField::PublishLookupField(LookupFieldSettings settings, QWidget* parent)
    : SearchableOptionList(lookupListSettings(std::move(settings)), parent)
{
}

PublishLocationField::PublishLocationField(LocationFieldSettings settings, QWidget* parent)
    : SearchableOptionList(lookupListSettings(locationAsLookup(std::move(settings))), parent)
{
}

} // namespace ltt::publish

#include "moc_lookup_fields.cpp"
