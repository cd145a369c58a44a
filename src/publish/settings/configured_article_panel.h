#pragma once

// The article panels whose creation statements are labelled (and whose lookups are addressed) by
// the back end's publish configuration of their platform (Toutiao, Zhihu): the configuration is
// asked for once when the panel opens, and its arrival relabels the statement list alone.

#include "publish/settings/article_settings_panel.h"
#include "publish/state/platform_publish_config.h"

#include <QPointer>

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
    // Ends once the configuration has answered (at once if it has), or the panel went first.
    [[nodiscard]] QCoro::Task<> configAnswered() const;

Q_SIGNALS:
    void configLoaded();

protected:
    using ArticleSettingsPanel::ArticleSettingsPanel;

    QCoro::Task<> loadConfig(PublishConfigLoader load);
    // The platform's statement entries (key, label) under a configuration.
    [[nodiscard]] virtual std::vector<std::pair<QString, QString>> statements(const std::optional<PlatformPublishConfig>& config) const = 0;
    // The creation statement list named "dropdown" with the post's id: `selected` chosen, a
    // choice sent under `wireKey`.
    LabeledDropdown* addStatementDropdown(const QString& selected, const char* wireKey, const QString& labelKey, QWidget* body,
                                          QVBoxLayout* column);
    LabeledDropdown* statementDropdown() const { return m_statement; }

private:
    [[nodiscard]] LabeledDropdown* makeStatementDropdown(const QString& selected, QWidget* body) const;
    // The list again with the configuration's labels, in its place and with its choice.
    void relabelStatements();

    std::optional<PlatformPublishConfig> m_config;
    bool m_configPending = false;
    QPointer<LabeledDropdown> m_statement;
    const char* m_statementKey = "";
    QString m_statementLabel;
};

} // namespace ltt::publish
