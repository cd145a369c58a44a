/*
 * Carries the user's feedback to and from the back end through the shared apiClient(). Each
 * service method awaits one request and turns its answer into rows or a plain status, handing a
 * failed request's error on to the caller. The picture uploader is state apart from the service:
 * the setter fills two function-local slots together, and the availability check reads both.
 */
#include "account/feedback_service.h"

#include "account/account_endpoints.h"
#include "core/api_client.h"
#include "core/formatting.h"
#include "core/translator.h"

namespace ltt::account {

namespace {

// A static inside a function is built on first use, so an uploader can be registered whatever the
// order in which other globals are set up. It starts as an empty function.
FeedbackPictureUploader& uploaderSlot()
{
    static FeedbackPictureUploader uploader;
    return uploader;
}

std::function<bool()>& availabilitySlot()
{
    static std::function<bool()> available;
    return available;
}

} // namespace

// All or nothing: a single item that is not an object rejects the whole list, while an empty array
// is a valid answer with no rows.
std::optional<std::vector<FeedbackRow>> FeedbackRow::listFromJson(const Json& data)
{
    if (!data.is_array())
        return std::nullopt;
    std::vector<FeedbackRow> rows;
    rows.reserve(data.size());
    for (std::size_t j = 0; j < data.size(); ++j) {
        const Json& item = data[j];
        if (!item.is_object())
            return std::nullopt;
        rows.push_back(FeedbackRow {jsonIdText(item, "id"), QString::number(j + 1), jsonString(item, "title"),
                                    jsonString(item, "content"), formatDateTime(jsonString(item, "created_at"))});
    }
    return rows;
}

QCoro::Task<Result<std::vector<FeedbackRow>>> FeedbackService::fetchFeedbacks() const
{
    auto getting = apiClient().get(QString::fromLatin1(AccountEndpoints::kFeedbacks));
    const Result<ApiResponse> answer = co_await std::move(getting);
    // A refused envelope still carries its data; the list is read from it all the same.
    if (!answer.ok() && (answer.error().isTransportFailure() || answer.error().isUnauthorized()))
        co_return answer.error();
    const Json& data = answer.ok() ? answer->data : answer.error().data;
    auto rows = FeedbackRow::listFromJson(data);
    // A successful answer with the wrong shape has no error to pass on, so one is made here; a
    // refused one keeps its own.
    if (!rows)
        co_return answer.ok() ? ApiError(ErrorCode::Internal, QStringLiteral("the feedback list is not a list of objects"))
                              : answer.error();
    co_return std::move(*rows);
}

QCoro::Task<Status> FeedbackService::deleteFeedback(QString id) const
{
    const Json body = {{"id", toStd(id)}};
    auto posting = apiClient().post(QString::fromLatin1(AccountEndpoints::kDeleteFeedback), body);
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok())
        co_return answer.error();
    co_return okStatus();
}

QCoro::Task<Status> FeedbackService::createFeedback(QString title, QString content, QStringList imageKeys) const
{
    Json images = Json::array();
    for (const QString& key : imageKeys)
        images.push_back(toStd(key));
    // Only the title loses its surrounding blanks; the content is sent as it was typed.
    const Json body = {{"title", toStd(title.trimmed())}, {"content", toStd(content)}, {"images", images}};
    auto posting = apiClient().post(QString::fromLatin1(AccountEndpoints::kCreateFeedback), body);
    const Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok())
        co_return answer.error();
    co_return okStatus();
}

void setFeedbackPictureUploader(FeedbackPictureUploader uploader, std::function<bool()> available)
{
    uploaderSlot() = std::move(uploader);
    availabilitySlot() = std::move(available);
}

bool feedbackPicturesAvailable()
{
    // An uploader registered without a check counts as available. The check runs again on each
    // call, so the result can change while the program runs.
    return uploaderSlot() && (!availabilitySlot() || availabilitySlot()());
}

// Refers to the slot itself, so a later registration shows through it. The function may be empty,
// and calling an empty std::function throws.
const FeedbackPictureUploader& feedbackPictureUploader()
{
    return uploaderSlot();
}

} // namespace ltt::account
