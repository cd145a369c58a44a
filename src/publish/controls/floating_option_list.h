#pragma once

// The floating list under a drop-down box of the publish forms: placed in the window's overlay
// 44 px below the box's top, exactly as wide as the box, it shows a spinner, the option rows or
// "无结果", and optionally a footer row and a "刷新" band. Rows are painted, and only the visible
// ones, so a long answer costs nothing to show.

#include "kit/text_fields.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace ltt::publish {

struct FloatingOptionRow {
    QString label;
    bool matches = false;  // bold (and in the list's match colour)
    bool selected = false; // bold, the selection background and a check mark
};

enum class FloatingListFooter { none, loadMore, loadingMore };

struct FloatingOptionListContent {
    bool loading = false; // a spinner instead of the rows
    std::vector<FloatingOptionRow> rows;
    FloatingListFooter footer = FloatingListFooter::none;
    bool showRefresh = false;
};

struct FloatingOptionListStyle {
    bool isDark = false;
    int maxListHeight = 200;
    int rowVerticalPadding = 8;
    double lowerRadius = 6;
    std::optional<QColor> matchColor; // black (white in a dark theme) when none
};

// The scrolling part: rows of one height, painted from the scroll position on.
class OptionRowsView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit OptionRowsView(FloatingOptionListStyle style, QWidget* parent = nullptr);
    void setRows(std::vector<FloatingOptionRow> rows, FloatingListFooter footer);
    int rowHeight() const;
    int contentHeight() const;
    int rowAt(const QPoint& viewportPoint) const;
    QRect rowRect(int index) const; // in viewport coordinates
    int count() const { return int(m_rows.size()); }
    FloatingListFooter footer() const { return m_footer; }

Q_SIGNALS:
    void rowClicked(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void updateRange();

    FloatingOptionListStyle m_style;
    std::vector<FloatingOptionRow> m_rows;
    FloatingListFooter m_footer = FloatingListFooter::none;
    int m_hovered = -1;
    int m_pressed = -1;
    QWidget* m_footerSpinner = nullptr;
    QWidget* m_slim = nullptr;
};

class FloatingOptionList : public QWidget {
    Q_OBJECT
public:
    FloatingOptionList(QWidget* anchor, FloatingOptionListStyle style);
    ~FloatingOptionList() override;

    void setContent(FloatingOptionListContent content);
    const FloatingOptionListContent& content() const { return m_content; }
    OptionRowsView* rowsView() const { return m_rows; }
    bool showsSpinner() const;
    bool showsEmptyText() const;
    QWidget* refreshButton() const { return m_refresh; }
    // Inserts the list into the anchor's window overlay and follows the anchor from then on.
    void open();
    void place();

Q_SIGNALS:
    void rowClicked(int index);
    void refreshClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();

    QPointer<QWidget> m_anchor;
    FloatingOptionListStyle m_style;
    FloatingOptionListContent m_content;
    QVBoxLayout* m_column;
    QWidget* m_spinnerRow;
    QWidget* m_emptyRow;
    OptionRowsView* m_rows;
    QWidget* m_refresh;
};

} // namespace ltt::publish
