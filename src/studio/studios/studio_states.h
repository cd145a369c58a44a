/*
 * Defines plain value types that a holder replaces as a whole instead of editing in place. Each
 * state has a nested Changes with one optional for every field a copy may set, and copyWith lays
 * those over a copy of the state. Callers name just the fields they change, as in copyWith({.page
 * = 2}). Comparison is by value over all fields, inherited ones included, so two states are equal
 * only when their flags and error texts match too.
 */
#pragma once

// The states of the AI studio holders and their one copy rule: a change left out keeps its
// field, and the error text is cleared by every copy that does not give one, except in the
// studio list, whose error stays until a page has shown it. setLoading and setError of the
// holders change only their own field.

#include "core/base_cubit.h"
#include "studio/studios/studio.h"
#include "virtual_humans/virtual_human.h"

#include <optional>
#include <vector>

namespace ltt::studio {

// Has no base, unlike the other states here, and so declares its own loading flag and error text.
struct AIStudioState {
    bool isLoading = false;
    bool isInitialized = false;
    // None until a studio is selected; copyWith can then exchange the id but not remove it.
    std::optional<QString> selectedStudioId;
    std::optional<QString> errorMessage;

    // The explicit defaults let a caller leave fields out of a designated initializer. The fields
    // it does name must follow the order of declaration, so reordering them here breaks callers.
    struct Changes {
        std::optional<bool> isLoading = std::nullopt;
        std::optional<bool> isInitialized = std::nullopt;
        std::optional<QString> selectedStudioId = std::nullopt;
        std::optional<QString> errorMessage = std::nullopt;
    };
    AIStudioState copyWith(Changes changes) const;

    LTT_FIELDS(AIStudioState, isLoading, isInitialized, selectedStudioId, errorMessage)
    friend bool operator==(const AIStudioState&, const AIStudioState&) = default;
};

// The items and the paging fields come from PagedListState. pageSize has no entry in Changes, so a
// copy carries it over unchanged.
struct StudioListState : PagedListState<Studio> {
    struct Changes {
        // A given empty vector empties the list, as a refresh does; none keeps the items.
        std::optional<std::vector<Studio>> items = std::nullopt;
        std::optional<qint64> page = std::nullopt;
        std::optional<qint64> total = std::nullopt;
        std::optional<bool> hasMore = std::nullopt;
        std::optional<bool> isLoadingMore = std::nullopt;
        std::optional<QString> errorMessage = std::nullopt; // none keeps the held error
    };
    StudioListState copyWith(Changes changes) const;

    LTT_FIELDS(StudioListState, isLoading, errorMessage, items, page, pageSize, total, hasMore, isLoadingMore)
    friend bool operator==(const StudioListState&, const StudioListState&) = default;
};

struct StudioDetailState : BaseState {
    // None until a studio has been given; a copy that only sets isLoading keeps the one held.
    std::optional<Studio> studio;

    struct Changes {
        std::optional<bool> isLoading = std::nullopt;
        std::optional<Studio> studio = std::nullopt;
        std::optional<QString> errorMessage = std::nullopt;
    };
    StudioDetailState copyWith(Changes changes) const;

    LTT_FIELDS(StudioDetailState, isLoading, errorMessage, studio)
    friend bool operator==(const StudioDetailState&, const StudioDetailState&) = default;
};

// The three results are independent and stay until a later one of the same kind replaces them. A
// set createdStudio therefore says that a creation succeeded at some time, not that the latest
// action was one.
struct StudioManagementState : BaseState {
    std::optional<Studio> createdStudio;
    std::optional<Studio> updatedStudio;
    std::optional<QString> deletedStudioId;

    struct Changes {
        std::optional<bool> isLoading = std::nullopt;
        std::optional<Studio> createdStudio = std::nullopt;
        std::optional<Studio> updatedStudio = std::nullopt;
        std::optional<QString> deletedStudioId = std::nullopt;
        std::optional<QString> errorMessage = std::nullopt;
    };
    StudioManagementState copyWith(Changes changes) const;

    LTT_FIELDS(StudioManagementState, isLoading, errorMessage, createdStudio, updatedStudio, deletedStudioId)
    friend bool operator==(const StudioManagementState&, const StudioManagementState&) = default;
};

// Holds two separate lists: the members of the studio, and the virtual humans that could join it,
// which are loaded in pages.
struct VirtualMemberState : BaseState {
    std::optional<QString> studioId;
    std::vector<StudioMember> members;
    virtual_humans::VirtualHumanList availableVirtualHumans; // compared by identity
    // Belongs, like availableHasMore, to availableVirtualHumans and says nothing about members.
    qint64 availablePage = 0;
    bool availableHasMore = false;

    struct Changes {
        std::optional<bool> isLoading = std::nullopt;
        // A new studioId does not reset the lists, so a change of studio has to give members as
        // well, or those of the previous studio remain.
        std::optional<QString> studioId = std::nullopt;
        std::optional<std::vector<StudioMember>> members = std::nullopt;
        // Replaces the whole list, so adding a page means giving the held entries together with
        // the new ones.
        std::optional<virtual_humans::VirtualHumanList> availableVirtualHumans = std::nullopt;
        std::optional<qint64> availablePage = std::nullopt;
        std::optional<bool> availableHasMore = std::nullopt;
        std::optional<QString> errorMessage = std::nullopt;
    };
    VirtualMemberState copyWith(Changes changes) const;

    LTT_FIELDS(VirtualMemberState, isLoading, errorMessage, studioId, members, availableVirtualHumans, availablePage,
               availableHasMore)
    friend bool operator==(const VirtualMemberState&, const VirtualMemberState&) = default;
};

} // namespace ltt::studio
