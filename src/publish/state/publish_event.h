/*
 * Turns what can be asked of the publishing screen's state into plain data. Each struct carries
 * the payload of one request, and the variant at the end joins the structs into one type that a
 * receiver takes apart by alternative. The structs hold no logic: each passes its name and fields
 * to LTT_FIELDS_NAMED and has a defaulted operator==, so two events are equal when their fields
 * are. A new event needs its struct and a place in the variant.
 */
#pragma once

// The events of PublishIIBloc, a closed union ("PublishIIEvent.selectView(view: …)").

#include "models/json.h"
#include "models/value_record.h"
#include "publish/model/pending_post_records.h"
#include "publish/model/publish_job.h"
#include "publish/state/ordered_map.h"
#include "workspace/view_entity.h"

#include <QStringList>

#include <memory>
#include <variant>

namespace ltt::publish {

// Platform key -> ids of the bound accounts chosen on it, in the order they were chosen.
using AccountSelection = OrderedMap<QStringList>;

namespace publish_event {

struct Initial {
    LTT_FIELDS_NAMED("PublishIIEvent.initial")
    friend bool operator==(const Initial&, const Initial&) = default;
};

struct ResetValidateTime {
    LTT_FIELDS_NAMED("PublishIIEvent.resetValidateTime")
    friend bool operator==(const ResetValidateTime&, const ResetValidateTime&) = default;
};

struct SelectView {
    workspace::ViewEntity view;
    LTT_FIELDS_NAMED("PublishIIEvent.selectView", view)
    friend bool operator==(const SelectView&, const SelectView&) = default;
};

// The job is const and shared, so a receiver can read it through this pointer but not change it;
// the type itself allows null.
struct ClickPublish {
    // Jobs compare by identity: two events are equal only when they carry the same job.
    std::shared_ptr<const PublishJob> publishJob;
    LTT_FIELDS_NAMED("PublishIIEvent.clickPublish", publishJob)
    friend bool operator==(const ClickPublish&, const ClickPublish&) = default;
};

struct UpdateViewGeneric {
    // A variant over the platforms' record types: the alternative it holds picks the platform, so
    // no separate key travels along.
    PendingPost view;
    // Starts as an empty object, not null, so an event made without changes still reads as a set
    // of no fields.
    Json data = Json::object(); // the changed panel fields under their data keys
    LTT_FIELDS_NAMED("PublishIIEvent.updateViewGeneric", view, data)
    friend bool operator==(const UpdateViewGeneric&, const UpdateViewGeneric&) = default;
};

struct OpenPlatform {
    QString openPlatform;
    LTT_FIELDS_NAMED("PublishIIEvent.openPlatform", openPlatform)
    friend bool operator==(const OpenPlatform&, const OpenPlatform&) = default;
};

struct DeleteAccount {
    // Needed next to the id because pending posts lie in one map per platform; erasePendingPost
    // looks the id up in that one map.
    QString platform;
    QString viewID; // the pending post's id
    LTT_FIELDS_NAMED("PublishIIEvent.deleteAccount", platform, viewID)
    friend bool operator==(const DeleteAccount&, const DeleteAccount&) = default;
};

struct UpdateSelectedAccounts {
    // QStringList compares in order, so the same accounts chosen in another order make a different
    // selection.
    AccountSelection selectedAccounts;
    LTT_FIELDS_NAMED("PublishIIEvent.updateSelectedAccounts", selectedAccounts)
    friend bool operator==(const UpdateSelectedAccounts&, const UpdateSelectedAccounts&) = default;
};

struct SelectViewByIndex {
    QString platform;
    qint64 index = 0;
    LTT_FIELDS_NAMED("PublishIIEvent.selectViewByIndex", platform, index)
    friend bool operator==(const SelectViewByIndex&, const SelectViewByIndex&) = default;
};

// Same payload as SelectView; the type alone tells the two apart, so they do not compare equal
// inside the variant.
struct RefreshViewData {
    workspace::ViewEntity view;
    LTT_FIELDS_NAMED("PublishIIEvent.refreshViewData", view)
    friend bool operator==(const RefreshViewData&, const RefreshViewData&) = default;
};

} // namespace publish_event

using PublishIIEvent = std::variant<publish_event::Initial, publish_event::ResetValidateTime, publish_event::SelectView,
                                    publish_event::ClickPublish, publish_event::UpdateViewGeneric,
                                    publish_event::OpenPlatform, publish_event::DeleteAccount,
                                    publish_event::UpdateSelectedAccounts, publish_event::SelectViewByIndex,
                                    publish_event::RefreshViewData>;

} // namespace ltt::publish
