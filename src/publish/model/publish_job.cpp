#include "publish/model/publish_job.h"

#include "publish/model/record_json.h"

#include <array>
#include <tuple>

namespace ltt::publish {

namespace {

constexpr std::string_view kJobTypeName = "PublishJob";
constexpr std::array kJobKeys {WireKey {"id"},           WireKey {"status"},         WireKey {"zhihu_view_id"},
                               WireKey {"xhs_view_id"},  WireKey {"toutiao_view_id"}, WireKey {"shipinhao_view_id"},
                               WireKey {"douyin_view_id"}, WireKey {"kuaishou_view_id"}, WireKey {"bjh_view_id"},
                               WireKey {"completed_at"}, WireKey {"publish_data"},   WireKey {"selected"}};

auto jobFields(PublishJob& job)
{
    return std::tie(job.id, job.status, job.zhihuViewID, job.xhsViewID, job.toutiaoViewID, job.shipinhaoViewID,
                    job.douyinViewID, job.kuaishouViewID, job.bjhViewID, job.completedAt, job.publishData, job.selected);
}

} // namespace

Result<PublishJob> PublishJob::fromJson(const Json& json)
{
    if (!json.is_object())
        return ApiError(ErrorCode::Internal, QStringLiteral("PublishJob: not a JSON object"));
    PublishJob job;
    detail::RecordReader reader(json, kJobTypeName);
    std::size_t index = 0;
    std::apply([&](auto&... field) { ((reader.read(kJobKeys[index++], field)), ...); }, jobFields(job));
    if (!reader.error().isEmpty())
        return ApiError(ErrorCode::Internal, reader.error());
    return job;
}

Json PublishJob::toJson() const
{
    Json json = Json::object();
    std::size_t index = 0;
    PublishJob copy = *this;
    std::apply([&](const auto&... field) { ((json[kJobKeys[index++].name] = detail::fieldJson(field)), ...); },
               jobFields(copy));
    return json;
}

} // namespace ltt::publish
