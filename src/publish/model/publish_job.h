#pragma once

// The back end's record of one publish run of a workspace view: made by the job-creation request,
// handed to the run in the event that starts publishing and completed when every publisher has
// finished. Jobs compare by identity (events hold them by shared pointer), so there is no
// field-wise equality or text form.

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"

#include <QString>

#include <optional>

namespace ltt::publish {

struct PublishJob {
    QString id;
    QString status;                          // the completion request sets "complete"
    std::optional<QString> zhihuViewID;      // the first pending post of each platform
    std::optional<QString> xhsViewID;
    std::optional<QString> toutiaoViewID;
    std::optional<QString> shipinhaoViewID;
    std::optional<QString> douyinViewID;
    std::optional<QString> kuaishouViewID;
    std::optional<QString> bjhViewID;
    std::optional<QString> completedAt;
    std::optional<QString> publishData;      // JSON text: account id -> progress entry
    // A job made here starts unselected; a job read from JSON takes the JSON's value, absent
    // included.
    std::optional<bool> selected = false;

    // Strict as the pending posts: "id" and "status" required texts, the rest texts (a boolean
    // for "selected") or null or missing.
    [[nodiscard]] static Result<PublishJob> fromJson(const Json& json);
    // All twelve keys in order, absent values as null.
    [[nodiscard]] Json toJson() const;

    QString toString() const { return QStringLiteral("PublishJob"); }

    LTT_RECORD_TABLE(PublishJob, record::Strict,
                     LTT_COLUMN(id, "id"),
                     LTT_COLUMN(status, "status"),
                     LTT_COLUMN(zhihuViewID, "zhihu_view_id"),
                     LTT_COLUMN(xhsViewID, "xhs_view_id"),
                     LTT_COLUMN(toutiaoViewID, "toutiao_view_id"),
                     LTT_COLUMN(shipinhaoViewID, "shipinhao_view_id"),
                     LTT_COLUMN(douyinViewID, "douyin_view_id"),
                     LTT_COLUMN(kuaishouViewID, "kuaishou_view_id"),
                     LTT_COLUMN(bjhViewID, "bjh_view_id"),
                     LTT_COLUMN(completedAt, "completed_at"),
                     LTT_COLUMN(publishData, "publish_data"),
                     LTT_COLUMN(selected, "selected"))
};

} // namespace ltt::publish
