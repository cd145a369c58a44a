#pragma once

// "创作预览": the read-only column that sums up what the next creation will use: the virtual
// human, the domain path, the chosen option values with the features switched on, and the
// template with its structure. It has no state of its own; new choices from the owner rebuild
// only the cards whose content they change, so the persona's animation plays on while the
// topic is typed or an option moves.

#include "creation/input/creation_config_field.h"
#include "creation/templates/article_template.h"
#include "virtual_humans/virtual_human.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace ltt::creation {

struct CreationPreviewInputs {
    virtual_humans::VirtualHumanPtr virtualHuman;
    std::optional<virtual_humans::CreationDomain> domain;
    std::optional<virtual_humans::CreationSubDomain> subDomain;
    std::optional<virtual_humans::CreationTrack> track;
    templates::ArticleTemplatePtr articleTemplate;
    Json configValues = Json::object();
    bool memoryEnabled = false;
    bool webSearchEnabled = false;
    bool imageGenerationEnabled = false;
    CreationConfigFields configFields;
};

class CreationPreview : public QWidget {
    Q_OBJECT
public:
    explicit CreationPreview(CreationPreviewInputs inputs, QWidget* parent = nullptr);

    void setInputs(CreationPreviewInputs inputs);

    // The card titles shown, in order ("虚拟人", "创作领域", "创作配置", "创作模板").
    QStringList cardTitles() const { return m_cardTitles; }
    // The "title: value" lines of the config card.
    QStringList configLines() const { return m_configLines; }
    // The feature badges shown, in order.
    QStringList featureBadges() const { return m_badges; }
    bool showsConfigDivider() const { return m_configDivider; }
    QStringList domainChips() const { return m_domainChips; }
    QString templateIconText() const { return m_templateIcon; }

    // How often a card was built, in the order above (tests see what a change rebuilt).
    int cardBuilds() const { return m_cardBuilds; }

private:
    enum Card { humanCard, domainCard, configCard, templateCard, cardCount };
    void rebuild();
    QWidget* card(const QString& icon, const QString& title, QWidget* content);
    QWidget* buildCard(Card which);
    QString keyOf(Card which) const;

    CreationPreviewInputs m_inputs;
    QVBoxLayout* m_cards;
    QWidget* m_shown[cardCount] = {};
    QString m_shownKeys[cardCount];
    int m_cardBuilds = 0;
    QStringList m_cardTitles;
    QStringList m_configLines;
    QStringList m_badges;
    QStringList m_domainChips;
    QString m_templateIcon;
    bool m_configDivider = false;
};

} // namespace ltt::creation
