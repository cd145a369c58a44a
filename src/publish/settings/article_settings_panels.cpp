/*
 * Chooses and builds the settings panel for a post of an article platform, and links that choice
 * into the shared settings slot. The slot's new function tries createArticleSettingsPanel() first
 * and falls back to the function installed before it.
 */
#include "publish/settings/article_settings_panels.h"

#include "publish/page/account_picker.h"
#include "publish/settings/bjh_settings_panel.h"
#include "publish/settings/toutiao_settings_panel.h"
#include "publish/settings/xhs_settings_panel.h"
#include "publish/settings/zhihu_settings_panel.h"
#include "publish/state/publish_bloc.h"

namespace ltt::publish {

namespace {

template <typename Record, typename Panel>
ArticleSettingsPanel* makePanel(const SettingsPanelArgs& args)
{
    // The platform key and the kind of record must agree. The panels read their record with
    // std::get, which throws on another kind, so a mismatch ends here with no panel.
    if (!std::holds_alternative<Record>(args.post))
        return nullptr;
    ArticlePanelSettings settings;
    settings.post = args.post;
    settings.view = args.view;
    settings.send = sendToPublishBloc(args.bloc.get());
    // With reload left empty the panel reloads through send, and with empty lookups it falls back
    // to its own defaults.
    return new Panel(std::move(settings), {}, args.parent);
}

} // namespace

QWidget* createArticleSettingsPanel(const SettingsPanelArgs& args)
{
    ArticleSettingsPanel* panel = nullptr;
    if (args.platform == QLatin1String(ViewBjhEntity::kPlatformKey))
        panel = makePanel<ViewBjhEntity, BjhSettingsPanel>(args);
    else if (args.platform == QLatin1String(ViewToutiaoEntity::kPlatformKey))
        panel = makePanel<ViewToutiaoEntity, ToutiaoSettingsPanel>(args);
    else if (args.platform == QLatin1String(ViewXhsEntity::kPlatformKey))
        panel = makePanel<ViewXhsEntity, XhsSettingsPanel>(args);
    else if (args.platform == QLatin1String(ViewZhihuEntity::kPlatformKey))
        panel = makePanel<ViewZhihuEntity, ZhihuSettingsPanel>(args);
    if (panel)
        panel->follow(args.bloc);
    return panel;
}

void installArticleSettingsPanels()
{
    auto& slot = settingsPanelSlot();
    // The capture copies the slot's function before the assignment replaces it; a reference to the
    // slot would make the fallback call itself.
    slot = [earlier = slot](const SettingsPanelArgs& args) -> QWidget* {
        if (QWidget* panel = createArticleSettingsPanel(args))
            return panel;
        return earlier ? earlier(args) : nullptr;
    };
}

} // namespace ltt::publish
