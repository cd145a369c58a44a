#pragma once

// The activity (or Zhihu question) and location choices of the settings panels: option lists
// whose search is the owner's creator-site lookup.

#include "publish/controls/searchable_option_list.h"

namespace ltt::publish {

struct LookupFieldSettings {
    DropdownItems initialSelection;
    std::optional<QString> label; // none: "platform.publish.general.event"
    std::optional<QString> hint;  // none: "platform.publish.general.eventSelect"
    int labelWidth = 100;
    int width = 300;
    std::function<void()> onCleared;
    DropdownPicked onSelected;
    DropdownSearch search;
};

class PublishLookupField : public SearchableOptionList {
    Q_OBJECT
public:
    explicit PublishLookupField(LookupFieldSettings settings, QWidget* parent = nullptr);
};
using GeneralEventInput = PublishLookupField;

struct LocationFieldSettings {
    DropdownItems initialSelection;
    int labelWidth = 100;
    std::function<void()> onCleared;
    DropdownPicked onSelected;
    DropdownSearch search;
};

class PublishLocationField : public SearchableOptionList {
    Q_OBJECT
public:
    explicit PublishLocationField(LocationFieldSettings settings, QWidget* parent = nullptr);
};
using GeneralLocationInput = PublishLocationField;
using GeneralSearchList = SearchableOptionList;

} // namespace ltt::publish
