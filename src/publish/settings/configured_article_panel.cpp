#include "publish/settings/configured_article_panel.h"

#include "core/translator.h"
#include "shell/kit/choice_controls.h"

#include <QPointer>
#include <QVBoxLayout>

namespace ltt::publish {

std::vector<std::pair<QString, QString>> statementEntries(std::span<const char* const> keys,
                                                          const std::optional<PlatformPublishConfig>& config)
{
    std::vector<std::pair<QString, QString>> entries;
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        entries.emplace_back(name, config ? config->disclaimer(name) : QString());
    }
    return entries;
}

QCoro::Task<> ConfiguredArticlePanel::loadConfig(PublishConfigLoader load)
{
    QPointer<ConfiguredArticlePanel> self(this);
    auto loading = load();
    std::optional<PlatformPublishConfig> config = co_await std::move(loading);
    if (!self)
        co_return;
    if (config) {
        m_config = std::move(config);
        rebuild();
    }
    Q_EMIT configLoaded();
}

LabeledDropdown* ConfiguredArticlePanel::addStatementDropdown(const std::vector<std::pair<QString, QString>>& entries,
                                                              const QString& selected, const char* wireKey, const QString& labelKey,
                                                              QWidget* body, QVBoxLayout* column)
{
    OptionList options;
    for (const auto& [key, label] : entries)
        options.append({key, label});
    auto* dropdown = new LabeledDropdown(options, selected, [this, wireKey](QString key) { send(Json {{wireKey, toStd(key)}}); },
                                         translate(labelKey), 120, body);
    dropdown->setObjectName(QStringLiteral("dropdown") + pendingPostId(pendingPost()));
    column->addWidget(dropdown);
    return dropdown;
}

} // namespace ltt::publish

#include "moc_configured_article_panel.cpp"
