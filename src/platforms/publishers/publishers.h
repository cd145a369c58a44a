#pragma once

// What the composition root uses of the platform publishers: their installation in place of the
// publish library's built-in classes, and the pieces later publishers and the settings panels'
// lookups share.

#include "platforms/publishers/bjh_publisher.h"
#include "platforms/publishers/douyin_publisher.h"
#include "platforms/publishers/kuaishou_publisher.h"
#include "platforms/publishers/kuaishou_site.h"
#include "platforms/publishers/publisher_frame.h"
#include "platforms/publishers/shipinhao_publisher.h"
#include "platforms/publishers/shipinhao_site.h"
#include "platforms/publishers/toutiao_publisher.h"
#include "platforms/publishers/toutiao_site.h"
#include "platforms/publishers/xhs_publisher.h"
#include "platforms/publishers/xhs_site.h"
#include "platforms/publishers/zhihu_publisher.h"
#include "platforms/publishers/zhihu_site.h"

namespace ltt::publishers {

// Registers the site publishers with the publish library (registerPublisherFactory).
void installPlatformPublishers();

} // namespace ltt::publishers
