#pragma once

// The settings-store keys of the virtual-human creation panel, which the planned-task editor
// reads too: the last virtual human, the last domain path and template per virtual human, the
// switches and the option maps. Every value is text; a flag is on exactly when it reads "true".

#include <QString>

namespace ltt::creation {

inline constexpr const char* kLastVirtualHumanKey = "lastChooseVirtualHuman";
inline constexpr const char* kVirtualHumanListCollapsedKey = "virtual_human_list_collapsed";
inline constexpr const char* kWebSearchEnabledKey = "rag_web_search_enabled";
inline constexpr const char* kCreationModeKey = "rag_creation_mode";
inline constexpr const char* kSelectedOptionsKey = "rag_creation_selected_options";
inline constexpr const char* kSelectedCategoriesKey = "rag_creation_selected_categories";

// "qdwtopicvh_" + id + "_lastDomain", "_lastSubDomain", "_lastTrack", "_lastTemplate".
[[nodiscard]] QString lastDomainPrefKey(const QString& virtualHumanId);
[[nodiscard]] QString lastSubDomainPrefKey(const QString& virtualHumanId);
[[nodiscard]] QString lastTrackPrefKey(const QString& virtualHumanId);
[[nodiscard]] QString lastTemplatePrefKey(const QString& virtualHumanId);

} // namespace ltt::creation
