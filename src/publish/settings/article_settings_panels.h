#pragma once

// The settings panels of the article platforms plug into the publish side panel's settings slot
// here; the slot keeps asking the panels installed before for every other platform.

class QWidget;

namespace ltt::publish {

struct SettingsPanelArgs;

// The panel of a Baijiahao, Toutiao, Xiaohongshu or Zhihu pending post, following the holder's
// states of that post; none for another platform or a post of another kind.
[[nodiscard]] QWidget* createArticleSettingsPanel(const SettingsPanelArgs& args);

void installArticleSettingsPanels();

} // namespace ltt::publish
