#pragma once

// What the composition root uses of the platform publishers: their installation in place of the
// publish library's built-in classes, and the pieces later publishers and the settings panels'
// lookups share.

#include "publishers/bjh_publisher.h"
#include "publishers/douyin_publisher.h"
#include "publishers/kuaishou_publisher.h"
#include "publishers/kuaishou_site.h"
#include "publishers/publisher_frame.h"
#include "publishers/shipinhao_publisher.h"
#include "publishers/shipinhao_site.h"
#include "publishers/toutiao_publisher.h"
#include "publishers/toutiao_site.h"
#include "publishers/xhs_publisher.h"
#include "publishers/xhs_site.h"
#include "publishers/zhihu_publisher.h"
#include "publishers/zhihu_site.h"

namespace ltt::publishers {

// Registers the site publishers with the publish library (registerPublisherFactory).
void installPlatformPublishers();

} // namespace ltt::publishers
