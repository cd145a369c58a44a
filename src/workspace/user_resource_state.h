#pragma once

// The state of a UserResourceBloc. Records, the selection and the user compare by identity.

#include "models/user_profile.h"
#include "models/value_record.h"
#include "workspace/user_resource.h"

#include <map>
#include <memory>

namespace ltt::workspace {

namespace resource_category {
inline const QString kAll = QStringLiteral("all");
inline const QString kDocument = QStringLiteral("document");
inline const QString kImage = QStringLiteral("image");
} // namespace resource_category

struct UserResourceState {
    UserResourceList resources;
    QString currentCategory = resource_category::kAll;
    std::map<QString, UserResourceList> cache;
    // A set by identity that keeps the order in which records were selected.
    UserResourceList selectedResources;
    std::map<QString, bool> hasMoreMap;
    std::shared_ptr<const UserProfile> userInfo;
    QString query;
    bool isLoading = false;

    bool isSelected(const UserResourcePtr& resource) const;
    // The current category's more-pages flag (false when absent).
    bool hasMore() const;

    LTT_FIELDS(UserResourceState, resources, currentCategory, cache, selectedResources, hasMoreMap, userInfo, query,
               isLoading)
    friend bool operator==(const UserResourceState&, const UserResourceState&) = default;
};

} // namespace ltt::workspace
