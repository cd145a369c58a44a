#pragma once

// The bodies of the six artifact types with a dialog of their own: the collaboration plan, the
// creation analysis, the task log, the fetched web page, the web search and the analysis report,
// with the section frame they share. The web page and the report also offer "插入爆文".

#include "studio/knowledge/ui/artifact_dialog.h"

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;

namespace ltt::studio {

// A titled frame tinted with its accent: the icon in an accent square, the title (and a count
// badge when given), 16 px, the content.
class AccentSection : public QWidget {
    Q_OBJECT
public:
    AccentSection(const QString& title, const QColor& accent, const QString& icon, QWidget* content,
                  const QString& badge = {}, QWidget* parent = nullptr);
    const QString& title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_title;
    QColor m_accent;
};

// "label:" in a column `labelWidth` wide and the value beside it, wrapping.
QWidget* buildDetailRow(const QString& label, const QString& value, const KnowledgePalette& palette,
                        int labelWidth = 80, double size = 12);

// The row of keyword chips, or "暂无策略关键词".
QWidget* keywordChips(const QStringList& keywords, const KnowledgePalette& palette);

// "插入爆文" of the report and the web page: one creation at a time.
class InsertArticleButton : public DialogActionButton {
    Q_OBJECT
public:
    InsertArticleButton(const KnowledgePalette& palette, int screenWidth, std::function<QCoro::Task<bool>()> insert,
                        QWidget* parent = nullptr);
    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<void> run();

    std::function<QCoro::Task<bool>()> m_insert;
    bool m_busy = false;
};

class CollaborationPlanCard : public ArtifactDetailCard {
public:
    using ArtifactDetailCard::ArtifactDetailCard;
    QWidget* buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette) override;
};

class CreationAnalysisCard : public ArtifactDetailCard {
public:
    using ArtifactDetailCard::ArtifactDetailCard;
    QWidget* buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette) override;
};

class TaskLogCard : public ArtifactDetailCard {
public:
    using ArtifactDetailCard::ArtifactDetailCard;
    QWidget* buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette) override;
};

class WebPageCard : public ArtifactDetailCard {
public:
    using ArtifactDetailCard::ArtifactDetailCard;
    QWidget* buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette) override;
    std::vector<QWidget*> buildActions(QWidget* dialog, const KnowledgeArtifact& artifact,
                                       const KnowledgePalette& palette) override;
};

class SearchResultsCard : public ArtifactDetailCard {
public:
    using ArtifactDetailCard::ArtifactDetailCard;
    QWidget* buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette) override;
};

class AnalysisReportCard : public ArtifactDetailCard {
public:
    using ArtifactDetailCard::ArtifactDetailCard;
    QWidget* buildBody(const KnowledgeArtifact& artifact, const KnowledgePalette& palette) override;
    std::vector<QWidget*> buildActions(QWidget* dialog, const KnowledgeArtifact& artifact,
                                       const KnowledgePalette& palette) override;
};

// The new article of "插入爆文", made from the dialog that offers it (which closes once the view
// exists); true when it was created.
[[nodiscard]] QCoro::Task<bool> insertWebPageAsArticle(QWidget* dialog, KnowledgeArtifact artifact);
[[nodiscard]] QCoro::Task<bool> insertReportAsArticle(QWidget* dialog, KnowledgeArtifact artifact);

// The card of one of the six types, or none for the types the draft dialog shows.
[[nodiscard]] std::unique_ptr<ArtifactDetailCard> detailCardFor(const KnowledgeArtifact& artifact,
                                                                const KnowledgePalette& palette, QWidget* page);

} // namespace ltt::studio
