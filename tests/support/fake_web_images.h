#pragma once

// A web site somewhere else that serves pictures to anybody: the object storage stand-in with
// public objects only, on its own port. It records each request, so a test sees whether a
// picture was fetched with a signature.

#include "local-backend/object_storage_stand_in.h"

namespace ltt::test {

class FakeWebImages : public ltt::backend::ObjectStorageStandIn {
public:
    FakeWebImages() : ObjectStorageStandIn("web", "none", "none", "none") {}
    // The address of a picture put there.
    std::string put(const std::string& path, const std::string& bytes)
    {
        putPublic(path, bytes);
        return origin() + "/" + path;
    }
};

} // namespace ltt::test
