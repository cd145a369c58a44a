#pragma once

// Plugs the Douyin, Kuaishou and WeChat Channels settings panels into the publish page's
// account picker; the panels of other platforms stay with whoever registered them before.

namespace ltt::publish {

void installVideoSettingsPanels();

} // namespace ltt::publish
