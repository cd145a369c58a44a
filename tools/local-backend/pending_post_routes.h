#pragma once

// The pending posts of the local back end: the user's bound accounts as the publish page loads
// them, and per workspace view one pending post per platform and account, with the create,
// delete and update requests of the seven platform words. The state lives under
// "platform_accounts" (user -> accounts) and "pending_posts" ({"posts": {word: {id: post}}}), so a
// snapshot keeps it.
//
// A creation makes one pending post per id of "cookie_ids", each linked to that account; an
// account that already has a pending post on the view gets none, so confirming a selection again
// never duplicates. An update stores the wire keys the post has and answers the stored post.
// The media requests ("<word>-view-add-media", "-update-media", "-del-media") keep the post's
// image rows in its "<word>_view_media" list.

#include "local-backend/local_backend.h"

#include <optional>
#include <string>
#include <vector>

namespace ltt::backend {

class PendingPostRoutes {
public:
    static constexpr int kRefusedCode = 1;

    static void install(LocalBackend& backend);

    // Binds an account for the user (keys as on the wire; missing ones get defaults). Answers it.
    static Json addAccount(LocalBackend& backend, const std::string& userId, Json account);
    // Stores a pending post of the word's platform for `viewId` linked to `accountId`, as a
    // creation would, without looking for an earlier one. Answers it.
    static Json addPendingPost(LocalBackend& backend, const std::string& word, const std::string& viewId,
                               const std::string& accountId);
    static std::optional<Json> pendingPost(LocalBackend& backend, const std::string& word, const std::string& id);
    // Gives `toViewId` a copy of every pending post of `fromViewId` (its settings, account links
    // and media, each under a new id), unpublished. Called with the back end's state held.
    static void copyPostsOfView(Json& state, const std::string& fromViewId, const std::string& toViewId);
    // The pending posts of a word on a view, in the order they were made.
    static std::vector<Json> pendingPostsOfView(LocalBackend& backend, const std::string& word, const std::string& viewId);
};

} // namespace ltt::backend
