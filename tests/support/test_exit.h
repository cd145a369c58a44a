#pragma once

// The exit status of a test program. CTest runs a whole suite in one process and reads its status:
// a run in which every case skipped (a gallery with no folder named, no browser engine here) is
// reported as skipped, not passed; cmake/LttTestSuites.cmake gives CTest the same number.

#include <gtest/gtest.h>

namespace ltt::test {

inline constexpr int kAllSkippedStatus = 77;

inline int exitStatus(int runResult)
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (runResult == 0 && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0)
        return kAllSkippedStatus;
    return runResult;
}

} // namespace ltt::test
