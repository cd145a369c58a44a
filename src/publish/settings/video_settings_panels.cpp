/*
 * Puts the three video panels in front of the panel factory already in the slot. The type of the
 * post's record picks the panel; a post of another type goes to the earlier factory, or gives
 * nullptr when there was none.
 */
#include "publish/settings/video_settings_panels.h"

#include "publish/page/account_picker.h"
#include "publish/settings/douyin_settings_panel.h"
#include "publish/settings/kuaishou_settings_panel.h"
#include "publish/settings/shipinhao_settings_panel.h"

namespace ltt::publish {

void installVideoSettingsPanels()
{
    // Copied before the slot is overwritten; calling the slot from inside the lambda would call
    // the lambda itself again.
    auto previous = settingsPanelSlot();
    settingsPanelSlot() = [previous](const SettingsPanelArgs& args) -> QWidget* {
        if (const auto* post = std::get_if<ViewDouyinEntity>(&args.post))
            return new DouyinSettingsPanel(*post, args.view, args.bloc, {}, args.parent);
        if (const auto* post = std::get_if<ViewKuaishouEntity>(&args.post))
            return new KuaishouSettingsPanel(*post, args.view, args.bloc, {}, args.parent);
        if (const auto* post = std::get_if<ViewShipinhaoEntity>(&args.post))
            return new ShipinhaoSettingsPanel(*post, args.view, args.bloc, {}, args.parent);
        return previous ? previous(args) : nullptr;
    };
}

} // namespace ltt::publish
