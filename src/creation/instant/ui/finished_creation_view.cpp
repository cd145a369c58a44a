/*
 * Keeps one builder for the whole process in a function-local static, empty at first; installing
 * replaces it, and readers get a reference to that same object.
 */
#include "creation/instant/ui/finished_creation_view.h"

namespace ltt::creation {

namespace {

FinishedCreationViewBuilder& installedFinishedViewBuilder()
{
    static FinishedCreationViewBuilder builder;
    return builder;
}

} // namespace

void setFinishedCreationViewBuilder(FinishedCreationViewBuilder builder)
{
    installedFinishedViewBuilder() = std::move(builder);
}

const FinishedCreationViewBuilder& finishedCreationViewBuilder()
{
    return installedFinishedViewBuilder();
}

} // namespace ltt::creation
