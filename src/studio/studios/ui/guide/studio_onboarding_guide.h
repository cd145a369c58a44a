#pragma once

// The AI studio onboarding guide: fourteen picture pages and a completion page in a modal
// dialog, with dots, "n / 15", back and next buttons and the top actions.

#include "studio/studios/ui/guide/guide_page.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class QVariantAnimation;

namespace ltt {
class AppButton;
class AppText;
}

namespace ltt::studio {

class GuideCompletionPage;
class GuideTopActions;

namespace guide_detail {
class GuideCaption;
class GuideDots;
class GuidePageView;
}

// The guide's content in its modal panel.
class StudioOnboardingGuide : public QWidget {
    Q_OBJECT
public:
    // The studio pages, with no skip or finish action of its own.
    explicit StudioOnboardingGuide(QWidget* parent = nullptr);
    // onSkip runs on "跳过引导", onFinish on the last page's "开始使用"; each then closes the
    // panel that holds the guide.
    StudioOnboardingGuide(std::vector<GuidePage> pages, std::function<void()> onSkip, std::function<void()> onFinish,
                          QWidget* parent = nullptr);
    ~StudioOnboardingGuide() override;

    // The picture pages and the completion page.
    int pageCount() const { return int(m_pages.size()) + 1; }
    int currentPage() const { return m_index; }
    // How often the last page was reached.
    int arrivalCount() const { return m_arrivals; }
    // The page view's position in pages (fractional while a move runs).
    double position() const { return m_offset; }
    bool isMoving() const;
    bool isDark() const;

    void next();
    void previous();
    void skip();

    QString indicatorText() const;
    QString mainButtonText() const;
    // The widths the dots are heading for (the current one 20, the others 8).
    std::vector<double> dotTargetWidths() const;
    std::vector<double> dotWidths() const;
    // Whether the current page's picture could be loaded (false on the completion page).
    bool showsPicture(int index) const;

    GuideCompletionPage* completionPage() const { return m_completion; }
    GuideTopActions* topActions() const { return m_topActions; }
    AppButton* previousButton() const { return m_previous; }
    AppButton* nextButton() const { return m_next; }
    QWidget* caption() const;
    QRect frameGeometry() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void pageChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend class guide_detail::GuidePageView;

    int lastIndex() const { return int(m_pages.size()); }
    void moveTo(int page);
    void setOffset(double offset);
    void setCurrentPage(int page);
    void makeCompletionPage();
    void placeCompletionPage();
    void refresh();
    void closeWith(const std::function<void()>& action);
    void layOut();

    std::vector<GuidePage> m_pages;
    std::function<void()> m_onSkip;
    std::function<void()> m_onFinish;
    int m_index = 0;
    int m_arrivals = 0;
    double m_offset = 0;
    bool m_closed = false;
    bool m_retargeting = false;
    QVariantAnimation* m_move;
    guide_detail::GuidePageView* m_view;
    guide_detail::GuideDots* m_dots;
    guide_detail::GuideCaption* m_caption;
    GuideCompletionPage* m_completion = nullptr;
    GuideTopActions* m_topActions;
    QWidget* m_bar;
    AppText* m_indicator;
    AppButton* m_previous;
    AppButton* m_next;
};

// Opens the guide over the window of `host` in a panel that a click outside does not close;
// finishing or skipping stores that it was seen. Completes once the panel has closed.
[[nodiscard]] QCoro::Task<> showStudioOnboardingGuide(QWidget* host);

} // namespace ltt::studio
