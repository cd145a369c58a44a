/*
 * Keeps one process-wide builder for the live view: the setter replaces it, and the getter's
 * reference also sees builders installed later.
 */
#include "creation/instant/ui/live_creation_view.h"

namespace ltt::creation {

namespace {

LiveCreationViewBuilder& installedLiveViewBuilder()
{
    static LiveCreationViewBuilder builder;
    return builder;
}

} // namespace

void setLiveCreationViewBuilder(LiveCreationViewBuilder builder)
{
    installedLiveViewBuilder() = std::move(builder);
}

const LiveCreationViewBuilder& liveCreationViewBuilder()
{
    return installedLiveViewBuilder();
}

} // namespace ltt::creation
