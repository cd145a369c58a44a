#pragma once

// What the studio list shows around its grid: the loading and error views that stand in for
// the whole list, the empty state with its two ways to create a studio, and the paging footer.

#include <QWidget>

#include <functional>
#include <vector>

namespace ltt {
class AppButton;
class AppText;
class Spinner;
} // namespace ltt

namespace ltt::studio {

class AutoGenerateStudioEntryCard;
struct StudioListState;

namespace list {

struct StudioListMetrics {
    static constexpr int kGap = 20;
    static constexpr double kTileAspect = 1.3; // width over height
    static constexpr int kEdgeGap = 32;
    static constexpr int kSidePadding = 24;
    static constexpr int kLoadingSpinner = 48;
    static constexpr int kErrorWidth = 400;
    static constexpr int kErrorBadge = 80;
    static constexpr int kEmptyBadge = 120;
    static constexpr int kEmptyCardWidth = 400;
    static constexpr int kEmptyCardHeight = 200;
    static constexpr int kFooterSpinner = 24;
    static constexpr int kFooterGap = 32; // between the grid and the footer's top border
};

class StudioListLoadingView : public QWidget {
    Q_OBJECT
public:
    explicit StudioListLoadingView(QWidget* parent = nullptr);

private:
    AppText* m_text;
};

class StudioListErrorView : public QWidget {
    Q_OBJECT
public:
    explicit StudioListErrorView(std::function<void()> onRetry, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const;
    AppButton* retryButton() const { return m_retry; }

private:
    void restyle();

    AppText* m_title;
    AppText* m_message;
    AppButton* m_retry;
};

class StudioEmptyState : public QWidget {
    Q_OBJECT
public:
    StudioEmptyState(std::function<void()> onGenerate, std::function<void()> onCreateManually, QWidget* parent = nullptr);
    AutoGenerateStudioEntryCard* generateCard() const { return m_generate; }
    AppButton* manualButton() const { return m_manual; }

private:
    void restyle();

    AppText* m_title;
    AppText* m_line;
    AppText* m_hint;
    AppText* m_or;
    QWidget* m_badge;
    AutoGenerateStudioEntryCard* m_generate;
    AppButton* m_manual;
};

class StudioPagingFooter : public QWidget {
    Q_OBJECT
public:
    explicit StudioPagingFooter(std::function<void()> onLoadMore, QWidget* parent = nullptr);
    void showState(const StudioListState& state);
    QStringList summary() const;
    AppButton* loadMoreButton() const { return m_loadMore; }
    bool showsSpinner() const;
    bool showsAllLoaded() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void restyle();

    AppText* m_page;
    AppText* m_total;
    AppText* m_shown;
    Spinner* m_spinner;
    AppButton* m_loadMore;
    AppText* m_allLoaded;
};

} // namespace list
} // namespace ltt::studio
