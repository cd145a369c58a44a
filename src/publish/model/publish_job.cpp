/*
 * Converts jobs to and from JSON by delegating both directions to the generic record functions.
 */
#include "publish/model/publish_job.h"

#include "models/record_io.h"

namespace ltt::publish {

Result<PublishJob> PublishJob::fromJson(const Json& json)
{
    return record::read<PublishJob>(json);
}

Json PublishJob::toJson() const
{
    return record::write(*this);
}

} // namespace ltt::publish
