#pragma once

// The state behind publishing one workspace view: the user's bound accounts, the view, its
// pending posts per platform, the open platform tab and post, the last validation and the
// progress of a run. Immutable; PublishIIBloc emits a new one for every change.

#include "models/enum_codec.h"
#include "models/json.h"
#include "models/value_record.h"
#include "platforms/platform_entity.h"
#include "publish/model/pending_post_records.h"
#include "publish/state/ordered_map.h"
#include "workspace/view_entity.h"

#include <map>
#include <optional>
#include <vector>

namespace ltt::publish {

// How the last publish run ended, for callers that need more than "the view was marked
// published": automatic publishing reports success only for `succeeded`.
LTT_ENUM(PublishRunOutcome, none, validationFailed, succeeded, accountsFailed, noPublishers, error)

struct PublishIIState {
    std::vector<::ltt::platforms::PlatformEntity> platforms; // every bound account, in the back end's order
    bool isLocked = false;       // a run is between its start and the end of its validation
    bool isLoading = false;      // false in every emitted state
    bool validatePass = false;
    bool isPublishing = false;   // never set back once a run has started its publishers
    bool publishSuccess = false; // the run ended with the view marked published: an account published it
    qint64 validateTime = 0;     // ms since the epoch of the last failed validation
    std::optional<workspace::ViewEntity> selectView;
    std::map<QString, Json> validateErrors;      // pending-post id -> its publisher's error map
    qint64 updateTimestamp = 0;                  // ms since the epoch of the last progress report
    OrderedMap<Json> publishCallbackData;        // bound-account id -> progress entry, in the publishers' order
    QString openPlatform;                        // platform key of the open tab, "" for none
    OrderedMap<ViewZhihuEntity> zhihuViews;
    OrderedMap<ViewXhsEntity> xhsViews;
    OrderedMap<ViewToutiaoEntity> toutiaoViews;
    OrderedMap<ViewShipinhaoEntity> shipinhaoViews;
    OrderedMap<ViewDouyinEntity> douyinViews;
    OrderedMap<ViewKuaishouEntity> kuaishouViews;
    OrderedMap<ViewBjhEntity> bjhViews;
    std::map<QString, qint64> openIndexPerPlatform; // platform key -> open post's position
    // Raised each time an account selection has been applied and its pending posts reloaded, so
    // that automatic publishing knows when the posts it asked for exist.
    qint64 selectionsApplied = 0;
    // none from an accepted click until that run ends.
    PublishRunOutcome runOutcome = PublishRunOutcome::none;
    // What went wrong when a run ended in `error`, as its report shows it.
    QString runFailure;

    LTT_FIELDS(PublishIIState, platforms, isLocked, isLoading, validatePass, isPublishing, publishSuccess, validateTime,
               selectView, validateErrors, updateTimestamp, publishCallbackData, openPlatform, zhihuViews, xhsViews,
               toutiaoViews, shipinhaoViews, douyinViews, kuaishouViews, bjhViews, openIndexPerPlatform,
               selectionsApplied, runOutcome, runFailure)
    friend bool operator==(const PublishIIState&, const PublishIIState&) = default;
};

// The state's map of the pending posts of one record type.
template <typename Record>
OrderedMap<Record>& viewsOfType(PublishIIState& state);
template <typename Record>
const OrderedMap<Record>& viewsOfType(const PublishIIState& state)
{
    return viewsOfType<Record>(const_cast<PublishIIState&>(state));
}

template <> inline OrderedMap<ViewZhihuEntity>& viewsOfType(PublishIIState& s) { return s.zhihuViews; }
template <> inline OrderedMap<ViewXhsEntity>& viewsOfType(PublishIIState& s) { return s.xhsViews; }
template <> inline OrderedMap<ViewToutiaoEntity>& viewsOfType(PublishIIState& s) { return s.toutiaoViews; }
template <> inline OrderedMap<ViewShipinhaoEntity>& viewsOfType(PublishIIState& s) { return s.shipinhaoViews; }
template <> inline OrderedMap<ViewDouyinEntity>& viewsOfType(PublishIIState& s) { return s.douyinViews; }
template <> inline OrderedMap<ViewKuaishouEntity>& viewsOfType(PublishIIState& s) { return s.kuaishouViews; }
template <> inline OrderedMap<ViewBjhEntity>& viewsOfType(PublishIIState& s) { return s.bjhViews; }

// The seven publishing platform keys, in the order of the state's maps.
const QStringList& publishingPlatformKeys();

// Puts the pending post into its platform's map under its id: in place of the entry with that
// id, or at the end.
void putPendingPost(PublishIIState& state, const PendingPost& post);
// Removes the entry `id` from the map of `platform`; false for an unknown platform or id.
bool erasePendingPost(PublishIIState& state, const QString& platform, const QString& id);

} // namespace ltt::publish
