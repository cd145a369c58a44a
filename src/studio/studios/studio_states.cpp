/*
 * Implements the copies by which the holders move from one state to the next. Each copyWith starts
 * from a full copy of the current state, moves the given changes over it and returns the result,
 * leaving the current state as it was. Changes arrives by value, so moving out of it does not
 * touch the caller's data.
 */
#include "studio/studios/studio_states.h"

namespace ltt::studio {

namespace {

// Tests whether a value was given, not what it is: false, 0 or an empty list overwrites the field.
template <typename T>
void keepUnlessGiven(T& field, std::optional<T>& given)
{
    if (given)
        field = std::move(*given);
}

} // namespace

AIStudioState AIStudioState::copyWith(Changes changes) const
{
    AIStudioState next = *this;
    keepUnlessGiven(next.isLoading, changes.isLoading);
    keepUnlessGiven(next.isInitialized, changes.isInitialized);
    // Here none means "not given", so copyWith can replace a selection but cannot take it back to
    // none.
    if (changes.selectedStudioId)
        next.selectedStudioId = std::move(changes.selectedStudioId);
    // Assigned without a test, so a copy that gives no error clears the old one.
    next.errorMessage = std::move(changes.errorMessage);
    return next;
}

StudioListState StudioListState::copyWith(Changes changes) const
{
    StudioListState next = *this;
    keepUnlessGiven(next.items, changes.items);
    keepUnlessGiven(next.page, changes.page);
    keepUnlessGiven(next.total, changes.total);
    keepUnlessGiven(next.hasMore, changes.hasMore);
    keepUnlessGiven(next.isLoadingMore, changes.isLoadingMore);
    // Tested, unlike in the other states: emptying the list or adding a page leaves the error
    // standing.
    if (changes.errorMessage)
        next.errorMessage = std::move(changes.errorMessage);
    return next;
}

StudioDetailState StudioDetailState::copyWith(Changes changes) const
{
    StudioDetailState next = *this;
    keepUnlessGiven(next.isLoading, changes.isLoading);
    if (changes.studio)
        next.studio = std::move(changes.studio);
    next.errorMessage = std::move(changes.errorMessage);
    return next;
}

StudioManagementState StudioManagementState::copyWith(Changes changes) const
{
    StudioManagementState next = *this;
    keepUnlessGiven(next.isLoading, changes.isLoading);
    if (changes.createdStudio)
        next.createdStudio = std::move(changes.createdStudio);
    if (changes.updatedStudio)
        next.updatedStudio = std::move(changes.updatedStudio);
    if (changes.deletedStudioId)
        next.deletedStudioId = std::move(changes.deletedStudioId);
    next.errorMessage = std::move(changes.errorMessage);
    return next;
}

VirtualMemberState VirtualMemberState::copyWith(Changes changes) const
{
    VirtualMemberState next = *this;
    keepUnlessGiven(next.isLoading, changes.isLoading);
    if (changes.studioId)
        next.studioId = std::move(changes.studioId);
    // An empty list that is given removes all members; leaving it out keeps them.
    keepUnlessGiven(next.members, changes.members);
    keepUnlessGiven(next.availableVirtualHumans, changes.availableVirtualHumans);
    keepUnlessGiven(next.availablePage, changes.availablePage);
    keepUnlessGiven(next.availableHasMore, changes.availableHasMore);
    next.errorMessage = std::move(changes.errorMessage);
    return next;
}

} // namespace ltt::studio
