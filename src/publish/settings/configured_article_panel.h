#pragma once

// The article panels whose creation statements are labelled (and whose lookups are addressed) by
// the back end's publish configuration of their platform (Toutiao, Zhihu): the configuration is
// asked for once when the panel opens, and its arrival rebuilds the rows.

#include "publish/settings/article_settings_panel.h"
#include "publish/state/platform_publish_config.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ltt {
class LabeledDropdown;
}

namespace ltt::publish {

using PublishConfigLoader = std::function<QCoro::Task<std::optional<PlatformPublishConfig>>()>;

// The statement keys in the order the list shows them, with the configuration's labels (empty
// without one).
[[nodiscard]] std::vector<std::pair<QString, QString>> statementEntries(std::span<const char* const> keys,
                                                                        const std::optional<PlatformPublishConfig>& config);

class ConfiguredArticlePanel : public ArticleSettingsPanel {
    Q_OBJECT
public:
    const std::optional<PlatformPublishConfig>& publishConfig() const { return m_config; }

Q_SIGNALS:
    void configLoaded();

protected:
    using ArticleSettingsPanel::ArticleSettingsPanel;

    QCoro::Task<> loadConfig(PublishConfigLoader load);
    // The creation statement list named "dropdown" with the post's id: `entries` (key, label),
    // `selected` chosen, a choice sent under `wireKey`.
    [[nodiscard]] LabeledDropdown* addStatementDropdown(const std::vector<std::pair<QString, QString>>& entries, const QString& selected,
                                                        const char* wireKey, const QString& labelKey, QWidget* body, QVBoxLayout* column);

private:
    std::optional<PlatformPublishConfig> m_config;
};

} // namespace ltt::publish
