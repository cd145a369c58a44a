#pragma once

// The tests' object storage is the local back end's stand-in: it recomputes and checks every
// signature, keeps objects in memory and records each request with the reason of a refusal.

#include "local-backend/object_storage_stand_in.h"

namespace ltt::test {

using FakeObjectStorage = ltt::backend::ObjectStorageStandIn;

} // namespace ltt::test
