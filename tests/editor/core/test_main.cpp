// The model needs an event loop for nothing but the coroutine test; no widgets, no GUI.

#include "support/test_exit.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return ltt::test::exitStatus(RUN_ALL_TESTS());
}
