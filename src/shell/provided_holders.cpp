/*
 * Attaches a provider to a widget as a named child object, so that it can be found again without a
 * registry and is deleted with its widget.
 */
#include "shell/provided_holders.h"

namespace ltt {

namespace {
constexpr const char* kProviderName = "lttHolderProvider";
}

HolderProvider::HolderProvider(QWidget* owner) : QObject(owner)
{
    setObjectName(QString::fromLatin1(kProviderName));
}

HolderProvider* HolderProvider::on(QWidget* widget)
{
    if (auto* existing = existingOn(widget))
        return existing;
    return new HolderProvider(widget);
}

HolderProvider* HolderProvider::existingOn(const QWidget* widget)
{
    // Looking at direct children only keeps a nested view's provider from being taken for this
    // widget's own.
    return widget->findChild<HolderProvider*>(QString::fromLatin1(kProviderName), Qt::FindDirectChildrenOnly);
}

} // namespace ltt

#include "moc_provided_holders.cpp"
