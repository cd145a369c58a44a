#pragma once

#include "models/value_record.h"
#include "workspace/view_entity.h"

#include <vector>

namespace ltt::workspace {

// The signed-in user's workspace views as the window shows them.
struct ViewsState {
    std::vector<ViewEntity> views;
    bool hasMore = true;

    // The view whose isSelected is true (the first such), or none.
    const ViewEntity* selectedView() const;

    LTT_FIELDS(ViewsState, views, hasMore)
    friend bool operator==(const ViewsState&, const ViewsState&) = default;
};

inline const ViewEntity* ViewsState::selectedView() const
{
    for (const ViewEntity& view : views) {
        if (view.selected())
            return &view;
    }
    return nullptr;
}

} // namespace ltt::workspace
