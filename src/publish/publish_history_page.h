#pragma once

// The publish history ("/history"): past publish jobs, newest completion first, ten to a page,
// searched by date range, keyword and type; "查看" opens the job's results in a side drawer and
// "重新编辑" copies the job's view into the publishing page.

#include "publish/publish_job_panel.h"
#include "publish/state/publish_history.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCalendarWidget;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppIconButton;
class AppPager;
class AppSelect;
class AppText;
class KitTextField;
} // namespace ltt

namespace ltt::publish {

class DateRangeField;

struct PublishHistoryPageMetrics {
    static constexpr int kSearchHeight = 40;
    static constexpr int kQueryWidth = 100;
    static constexpr int kHeaderHeight = 48;
    static constexpr int kRowHeight = 80;
    static constexpr int kLogoSize = 20;
    static constexpr int kLogoGap = 4;
    static constexpr int kMaxPageButtons = 10;
    static constexpr int kGapBeforeNext = 20;
    static constexpr int kCalendarWidth = 600;
    static constexpr int kCalendarHeight = 350;
    static constexpr int kEmptyImageSize = 160;
};

// The range picker of the history: a calendar in range mode (a first click starts a range, a
// second one ends it), first showing the month 30 days back, today the last selectable day.
// Each pick is written into the dialog's dates at once; "确定" reports them, "取消" nothing.
class DateRangeDialog : public QWidget {
    Q_OBJECT
public:
    using OnConfirm = std::function<void(std::optional<QDate> start, std::optional<QDate> end)>;

    DateRangeDialog(std::optional<QDate> start, std::optional<QDate> end, OnConfirm onConfirm,
                    std::function<void()> onCancel, QDate today = QDate::currentDate(), QWidget* parent = nullptr);

    std::optional<QDate> start() const { return m_start; }
    std::optional<QDate> end() const { return m_end; }
    QString titleText() const;
    QCalendarWidget* calendar() const { return m_calendar; }
    // As a click on a day of the calendar.
    void pick(QDate day);
    AppButton* okButton() const { return m_ok; }
    AppButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    QCalendarWidget* m_calendar;
    AppText* m_title;
    AppButton* m_ok;
    AppButton* m_cancel;
};

// Also the PublishHistoryState: the page keeps its state itself, the query and what the last answer brought.
class PublishHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit PublishHistoryPage(PublishJobCover::Loader coverLoader = PublishJobCover::cachedImageLoader(),
                                QWidget* parent = nullptr);
    ~PublishHistoryPage() override;

    const PublishHistoryQuery& query() const { return m_query; }
    const std::vector<PublishHistoryRecord>& rows() const { return m_rows; }
    int totalPages() const { return m_totalPages; }
    bool firstPageEmpty() const { return m_firstPageEmpty; }
    const std::optional<PublishHistoryRecord>& selected() const { return m_selected; }

    DateRangeField* rangeField() const { return m_range; }
    KitTextField* keywordField() const { return m_keyword; }
    AppIconButton* keywordClearButton() const { return m_keywordClear; }
    AppSelect* typeSelect() const { return m_type; }
    AppButton* queryButton() const { return m_queryButton; }
    AppPager* pager() const { return m_pager; }
    QWidget* emptyState() const { return m_empty; }
    QWidget* rowWidget(int index) const;
    // The drawer's panel while the drawer is open.
    PublishJobPanel* drawerPanel() const { return m_panel; }
    DateRangeDialog* rangeDialog() const { return m_dialog; }

    // "查看" and "重新编辑" of a row, as a tap on them.
    void showRecord(int index);
    void editAgain(int index);
    void closeDrawer();
    // The range as the field or its dialog reports it: back to the first page of the new filter.
    void setRange(std::optional<QDate> start, std::optional<QDate> end);

Q_SIGNALS:
    // After every answer that could be read has been drawn.
    void loaded();
    // After a load whose request or answer failed; the page shows what it showed before.
    void loadFailed();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    // A filter change: the filtered list starts again on its first page.
    void search();
    QCoro::Task<> load();
    void redraw();
    void openRangeDialog();
    void placeDrawer();
    QWidget* makeRow(int index, QWidget* parent);

    PublishJobCover::Loader m_coverLoader;
    PublishHistoryQuery m_query;
    std::vector<PublishHistoryRecord> m_rows;
    int m_totalPages = 1;
    int m_actionsWidth = 0;
    bool m_firstPageEmpty = false;
    std::optional<PublishHistoryRecord> m_selected;

    DateRangeField* m_range = nullptr;
    KitTextField* m_keyword = nullptr;
    AppIconButton* m_keywordClear = nullptr;
    AppSelect* m_type = nullptr;
    AppButton* m_queryButton = nullptr;
    AppPager* m_pager = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    std::vector<QWidget*> m_rowWidgets;
    QWidget* m_drawer = nullptr;
    PublishJobPanel* m_panel = nullptr;
    DateRangeDialog* m_dialog = nullptr;
};

} // namespace ltt::publish
