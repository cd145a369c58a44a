#pragma once

// The dialog of an article draft, and of every artifact type without a dialog of its own. All
// drafts of the task are versions of one article: a chip row and a pager move between them, "对比"
// hands them to the comparison page and "插入爆文" turns the shown one into a new article.

#include "studio/knowledge/ui/artifact_dialog.h"

#include <qcoro/qcorotask.h>

#include <QVariant>

#include <functional>
#include <vector>

namespace ltt::studio {

// A strip of version chips under the header: the current one is marked, a tap asks for it.
class VersionHistoryBar : public QWidget {
    Q_OBJECT
public:
    VersionHistoryBar(const std::vector<KnowledgeArtifact>& versions, const KnowledgePalette& palette, int screenWidth,
                      QWidget* parent = nullptr);
    void setCurrent(const QString& id);
    QString currentId() const { return m_currentId; }
    int chipCount() const { return int(m_chips.size()); }
    QWidget* chip(int index) const { return m_chips.at(std::size_t(index)); }

Q_SIGNALS:
    void chipTapped(const ltt::studio::KnowledgeArtifact& version);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    KnowledgePalette m_palette;
    std::vector<QWidget*> m_chips;
    QString m_currentId;
};

// One page per version, moved by a horizontal drag or wheel, and a row of dots under them.
class VersionPager : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 300;

    VersionPager(const std::vector<KnowledgeArtifact>& versions, const KnowledgePalette& palette, int screenWidth,
                 QWidget* parent = nullptr);
    int page() const { return m_page; }
    int pageCount() const { return int(m_pages.size()); }
    // The dot drawn wide (-1 for none).
    int markedDot() const { return m_marked; }
    void setMarkedDot(int index);
    void jumpTo(int page);
    void animateTo(int page);
    bool isSliding() const;
    // What a finished swipe does: the page moves and the dialog follows.
    void swipeTo(int page);

Q_SIGNALS:
    void swiped(int page);

protected:
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    void placePages();

    KnowledgePalette m_palette;
    QWidget* m_viewport;
    std::vector<QWidget*> m_pages;
    QWidget* m_dots;
    class QVariantAnimation* m_slide;
    double m_offset = 0; // in pages
    int m_page = 0;
    int m_marked = -1;
    std::optional<QPointF> m_dragStart;
    double m_dragFrom = 0;
    double m_wheel = 0;
};

// Also the ArticleDraftDetailView, the detail view of every artifact type without one of its own.
class ArticleDraftDialog : public ArtifactDialogFrame {
    Q_OBJECT
public:
    using Navigate = std::function<void(const QWidget* context, const QString& path, const QVariant& extra)>;

    ArticleDraftDialog(const KnowledgeArtifact& artifact, const KnowledgePalette& palette,
                       std::vector<KnowledgeArtifact> artifacts, QWidget* page, bool isArticleDraft, QSize screen,
                       QWidget* parent = nullptr);
    ~ArticleDraftDialog() override;

    // Sets the dialog up anew for an artifact of another id; the same id changes nothing.
    void setArtifact(const KnowledgeArtifact& artifact, std::vector<KnowledgeArtifact> artifacts);
    // Comparison goes through navigateWithHistory unless a test sets its own.
    void setNavigate(Navigate navigate) { m_navigate = std::move(navigate); }

    bool isArticleDraft() const { return m_isArticleDraft; }
    const std::vector<KnowledgeArtifact>& versions() const { return m_versions; }
    const KnowledgeArtifact& currentArtifact() const { return m_current; }
    int currentIndex() const { return m_currentIndex; }
    bool hasMultipleVersions() const { return m_versions.size() >= 2; }
    QString versionLabel() const;
    QStringList actionLabels() const;
    ArtifactDialogHeader* header() const { return m_header; }
    VersionHistoryBar* historyBar() const { return m_bar; }
    VersionPager* pager() const { return m_pager; }

    void selectVersion(const KnowledgeArtifact& version);
    // "对比": false with fewer than two versions (after its toast).
    bool compareDraftVersions();
    // "插入爆文" for the shown draft; true when the article was created.
    [[nodiscard]] QCoro::Task<bool> insertDraftAsArticle();

private:
    void setUp(const KnowledgeArtifact& artifact, std::vector<KnowledgeArtifact> artifacts);
    void showPage(int index);
    void refreshHeader();
    QWidget* buildBody();
    QCoro::Task<void> runInsert();

    KnowledgePalette m_palette;
    QPointer<QWidget> m_page;
    bool m_isArticleDraft;
    Navigate m_navigate;
    std::vector<KnowledgeArtifact> m_versions;
    KnowledgeArtifact m_current;
    int m_currentIndex = -1;
    ArtifactDialogHeader* m_header = nullptr;
    VersionHistoryBar* m_bar = nullptr;
    VersionPager* m_pager = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_collaboration = nullptr;
    class QVBoxLayout* m_collaborationSlot = nullptr;
    std::vector<QWidget*> m_actions;
    bool m_inserting = false;
};

// The collaboration tags of a draft (member, rounds, score), or none when its payload has none
// of "member_name", "rounds", "quality_score", "collaboration_strategy".
[[nodiscard]] QWidget* collaborationInfoCard(const KnowledgeArtifact& artifact, const KnowledgePalette& palette);

} // namespace ltt::studio
