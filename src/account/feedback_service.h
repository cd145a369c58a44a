#pragma once

// The user's feedback on the back end: the list, deleting one, sending a new one with the
// object keys of its uploaded pictures.

#include "models/api_result.h"
#include "models/value_record.h"

#include <QStringList>

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace ltt::account {

// One feedback as the page's table shows it.
struct FeedbackRow {
    QString id;
    QString index;     // the position in the answer, counted from 1
    QString title;
    QString content;
    QString createdAt; // "created_at" through formatDateTime

    // The rows of a list answer; none when it is not a list of objects.
    static std::optional<std::vector<FeedbackRow>> listFromJson(const Json& data);

    LTT_FIELDS(FeedbackRow, id, index, title, content, createdAt)
    friend bool operator==(const FeedbackRow&, const FeedbackRow&) = default;
};

class FeedbackService {
public:
    // GET "/api/v1/get-feedbacks": the envelope's success is not consulted, only that its data
    // is a list of objects.
    [[nodiscard]] QCoro::Task<Result<std::vector<FeedbackRow>>> fetchFeedbacks() const;
    [[nodiscard]] QCoro::Task<Status> deleteFeedback(QString id) const;
    [[nodiscard]] QCoro::Task<Status> createFeedback(QString title, QString content, QStringList imageKeys) const;
};

// Uploads one picture of a new feedback and answers its object key, or none after a failure
// (which the uploader has shown). `available` says whether it can upload now (the cloud storage
// is registered); while no uploader is available the form has no picture field.
using FeedbackPictureUploader = std::function<QCoro::Task<std::optional<QString>>(QString filePath)>;
void setFeedbackPictureUploader(FeedbackPictureUploader uploader, std::function<bool()> available = {});
const FeedbackPictureUploader& feedbackPictureUploader();
bool feedbackPicturesAvailable();

} // namespace ltt::account
