/*
 * Adds a publish configuration that arrives later to an article panel with a statement dropdown.
 * The dropdown is built at once with whatever labels are known; loadConfig() then stores the
 * answer, swaps the dropdown for a relabelled one and emits configLoaded, which configAnswered()
 * waits for.
 */
#include "publish/settings/configured_article_panel.h"

#include "core/translator.h"
#include "desktop/signal_waiter.h"
#include "kit/choice_controls.h"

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
    // The panel may be destroyed during the await, so no member is touched afterwards until this
    // pointer has been tested.
    QPointer<ConfiguredArticlePanel> self(this);
    m_configPending = true;
    auto loading = load();
    std::optional<PlatformPublishConfig> config = co_await std::move(loading);
    if (!self)
        co_return;
    m_configPending = false;
    if (config) {
        m_config = std::move(config);
        relabelStatements();
    }
    // Emitted even without a configuration, or those waiting in configAnswered() would hang after
    // a failed load.
    Q_EMIT configLoaded();
}

QCoro::Task<> ConfiguredArticlePanel::configAnswered() const
{
    // A panel that never began loading counts as answered too.
    if (!m_configPending)
        co_return;
    auto answered = waitForSignal(const_cast<ConfiguredArticlePanel*>(this), &ConfiguredArticlePanel::configLoaded);
    co_await std::move(answered);
}

LabeledDropdown* ConfiguredArticlePanel::makeStatementDropdown(const QString& selected, QWidget* body) const
{
    OptionList options;
    for (const auto& [key, label] : statements(m_config))
        options.append({key, label});
    auto* dropdown = new LabeledDropdown(options, selected, [this, wireKey = m_statementKey](QString key) { send(Json {{wireKey, toStd(key)}}); },
                                         translate(m_statementLabel), 120, body);
    dropdown->setObjectName(QStringLiteral("dropdown") + pendingPostId(pendingPost()));
    return dropdown;
}

LabeledDropdown* ConfiguredArticlePanel::addStatementDropdown(const QString& selected, const char* wireKey, const QString& labelKey,
                                                              QWidget* body, QVBoxLayout* column)
{
    // Kept for relabelStatements(), which builds the dropdown again. Only the pointer of wireKey
    // is stored, so its text must live as long as the panel, as a string literal does.
    m_statementKey = wireKey;
    m_statementLabel = labelKey;
    m_statement = makeStatementDropdown(selected, body);
    column->addWidget(m_statement);
    return m_statement;
}

void ConfiguredArticlePanel::relabelStatements()
{
    LabeledDropdown* old = m_statement;
    QWidget* body = old ? old->parentWidget() : nullptr;
    auto* column = body ? qobject_cast<QVBoxLayout*>(body->layout()) : nullptr;
    // Without a dropdown in a column there is nothing to swap; the stored configuration is used
    // when the next dropdown is made.
    if (!column)
        return;
    // The value is read from the old dropdown and not from the post, so the choice on screen
    // carries over.
    m_statement = makeStatementDropdown(old->select()->value(), body);
    // Inserting at the old dropdown's index puts the new one directly before it, so the row keeps
    // its place once the old one is hidden.
    column->insertWidget(column->indexOf(old), m_statement);
    m_statement->show();
    old->hide();
    old->deleteLater();
}

} // namespace ltt::publish

#include "moc_configured_article_panel.cpp"
