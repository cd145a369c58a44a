/*
 * Shows a drop-down's options in a floating list that tracks the field it belongs to, here called
 * the anchor. New content goes through setContent() to relayout(), which decides between spinner,
 * empty text and rows, hands the rows to the scrolling view and fixes the list's height. The view
 * keeps no widget per row: painting and hit testing both derive a row from one shared row height
 * and the scroll bar's value. A press and release on the same row travels out as an index through
 * both classes' rowClicked signals. The list has no parent until open() puts it into the overlay,
 * and place() does nothing before that.
 */
#include "publish/controls/floating_option_list.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/overlay.h"
#include "kit/scroll_frame.h"
#include "kit/theme.h"
#include "publish/controls/control_metrics.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

// The layout makes the row the parent of content, so a widget built without a parent, like the
// spinner, is owned by the row from here on.
QWidget* statusRow(QWidget* content, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setFixedHeight(ControlMetrics::kStatusRowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 0, Qt::AlignCenter);
    return row;
}

AppText* secondaryText(const QString& text, int size, QWidget* parent)
{
    AppText::Options options;
    options.fontSize = size;
    options.color = appColors().secondaryText;
    options.textAlign = Qt::AlignCenter;
    return new AppText(text, options, parent);
}

// The names shift here: a text match becomes isSelected, while the chosen option becomes isTicked.
// Swapping them would put the check mark on every match.
DropdownOptionRowOptions rowOptions(const FloatingOptionListStyle& style, const FloatingOptionRow& row)
{
    DropdownOptionRowOptions options;
    options.isDark = style.isDark;
    options.isSelected = row.matches;
    options.isTicked = row.selected;
    options.selectedTextColor = style.matchColor;
    return options;
}

// The "刷新" band under the rows: a light grey strip with a hairline on top.
class RefreshBand : public KitButtonBase {
public:
    RefreshBand(bool dark, QWidget* parent) : KitButtonBase(parent), m_dark(dark) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_dark ? withAlpha(Qt::black, 0.12) : QColor(0xF5F5F5));
        p.fillRect(QRectF(0, 0, width(), 0.5), applicationTheme().dividerColor);
    }

private:
    bool m_dark;
};

} // namespace

OptionRowsView::OptionRowsView(FloatingOptionListStyle style, QWidget* parent)
    : QAbstractScrollArea(parent), m_style(style)
{
    applyListScrollBehaviour(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The native bar is never shown but still holds the scroll position; the slim bar is built on
    // it and all row arithmetic reads its value.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_slim = new SlimScrollbar(verticalScrollBar(), 4, Qt::Vertical, std::nullopt, this);
    // Without tracking, move events arrive only while a button is down and rows would not
    // highlight on hover.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(false);
    m_footerSpinner = new Spinner(ControlMetrics::kSpinnerDiameter, 2, std::nullopt, viewport());
    m_footerSpinner->hide();
    // The spinner is a real child widget of the viewport, so each scroll step has to move it by
    // hand as well as repaint the rows.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        updateRange();
        viewport()->update();
    });
}

void OptionRowsView::setRows(std::vector<FloatingOptionRow> rows, FloatingListFooter footer)
{
    m_rows = std::move(rows);
    m_footer = footer;
    // Old indices may mean other rows now. If the rows are replaced between a press and its
    // release, the release finds -1 and reports no click.
    m_hovered = m_pressed = -1;
    updateRange();
    viewport()->update();
}

// Measured with the bold font for every row, bold or not, so that all rows are equally high and an
// index is a plain division. A font height of 20 with padding 8 gives 36.
int OptionRowsView::rowHeight() const
{
    return QFontMetrics(uiFont(14, 700)).height() + 2 * m_style.rowVerticalPadding;
}

int OptionRowsView::contentHeight() const
{
    return count() * rowHeight() + (m_footer == FloatingListFooter::none ? 0 : ControlMetrics::kStatusRowHeight);
}

int OptionRowsView::rowAt(const QPoint& point) const
{
    const int y = point.y() + verticalScrollBar()->value();
    const int index = y / rowHeight();
    // Division rounds toward zero, so y = -5 would give row 0; hence the separate test of y.
    // Points on the footer or below it give an index of count() or more and return -1.
    return y >= 0 && index < count() ? index : -1;
}

QRect OptionRowsView::rowRect(int index) const
{
    return QRect(0, index * rowHeight() - verticalScrollBar()->value(), viewport()->width(), rowHeight());
}

void OptionRowsView::updateRange()
{
    verticalScrollBar()->setPageStep(viewport()->height());
    // With 10 rows of 36, no footer and a viewport of 200, the range is 0 to 160. Shrinking it can
    // pull the value down, which re-enters this method through valueChanged; the nested call sets
    // the same range, so it ends there. The footer position is read afterwards for that reason.
    verticalScrollBar()->setRange(0, qMax(0, contentHeight() - viewport()->height()));
    const int footerTop = count() * rowHeight() - verticalScrollBar()->value();
    m_footerSpinner->setVisible(m_footer == FloatingListFooter::loadingMore);
    m_footerSpinner->move((viewport()->width() - m_footerSpinner->width()) / 2,
                          footerTop + (ControlMetrics::kStatusRowHeight - m_footerSpinner->height()) / 2);
}

void OptionRowsView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_slim->setGeometry(width() - 6, 0, 6, height());
    m_slim->raise();
    updateRange();
}

void OptionRowsView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int height = rowHeight();
    const int first = verticalScrollBar()->value() / height;
    // With rows of 36, a scroll value of 50 and a viewport of 200, first is 1 and last is at most
    // 250 / 36 = 6; row 1 starts at -14 and is partly cut off. With no rows last is -1 and the
    // loop does not run.
    const int last = qMin(count() - 1, (verticalScrollBar()->value() + viewport()->height()) / height);
    for (int i = first; i <= last; ++i) {
        const FloatingOptionRow& row = m_rows[std::size_t(i)];
        paintDropdownOptionRow(p, rowRect(i), row.label, rowOptions(m_style, row), i == m_hovered, i == m_pressed,
                               devicePixelRatioF(), m_style.rowVerticalPadding);
    }
    // Only the loadMore text is painted; the loadingMore footer is the spinner widget that
    // updateRange() shows.
    if (m_footer == FloatingListFooter::loadMore) {
        const QRect footer(0, count() * height - verticalScrollBar()->value(), viewport()->width(),
                           ControlMetrics::kStatusRowHeight);
        p.setFont(uiFont(14));
        p.setPen(appColors().secondaryText);
        p.drawText(footer, Qt::AlignCenter, QStringLiteral("加载更多"));
    }
}

void OptionRowsView::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    if (row != m_hovered) {
        m_hovered = row;
        viewport()->update();
    }
}

void OptionRowsView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = rowAt(event->position().toPoint());
    viewport()->update();
    event->accept();
}

// A click counts only if press and release hit the same row, so dragging off a row cancels it. The
// signal goes out last, after m_pressed is cleared, so a slot may replace the rows at once.
void OptionRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    const int pressed = std::exchange(m_pressed, -1);
    viewport()->update();
    event->accept();
    if (row >= 0 && row == pressed)
        Q_EMIT rowClicked(row);
}

void OptionRowsView::leaveEvent(QEvent*)
{
    m_hovered = m_pressed = -1;
    viewport()->update();
}

FloatingOptionList::FloatingOptionList(QWidget* anchor, FloatingOptionListStyle style)
    : m_anchor(anchor), m_style(style)
{
    m_column = new QVBoxLayout(this);
    // The side and bottom borders are painted; the content keeps clear of them.
    m_column->setContentsMargins(1, 0, 1, 1);
    m_column->setSpacing(0);
    m_spinnerRow = statusRow(new Spinner(ControlMetrics::kSpinnerDiameter, 2), this);
    m_emptyRow = statusRow(secondaryText(QStringLiteral("无结果"), 14, this), this);
    m_rows = new OptionRowsView(style, this);
    auto* refresh = new RefreshBand(style.isDark, this);
    refresh->setFixedHeight(ControlMetrics::kRefreshBandHeight);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setOnTap([this] { Q_EMIT refreshClicked(); });
    auto* refreshLayout = new QHBoxLayout(refresh);
    refreshLayout->setContentsMargins(0, 0, 0, 0);
    auto* refreshText = secondaryText(QStringLiteral("刷新"), 12, refresh);
    // Lets a press on the word reach the band beneath it, which holds the tap handler.
    refreshText->setAttribute(Qt::WA_TransparentForMouseEvents);
    refreshLayout->addWidget(refreshText, 0, Qt::AlignCenter);
    m_refresh = refresh;
    for (QWidget* part : {m_spinnerRow, m_emptyRow, static_cast<QWidget*>(m_rows), m_refresh})
        m_column->addWidget(part);
    connect(m_rows, &OptionRowsView::rowClicked, this, &FloatingOptionList::rowClicked);
    // The field keeps the focus while a row or the refresh band is pressed: its owner closes the
    // list when the field loses it, which took the list away between the press and the release,
    // so the click picked nothing. A press gives the focus to the nearest widget that takes it
    // on click, here the list itself, whose focus goes on to the field.
    for (QWidget* part : findChildren<QWidget*>())
        part->setFocusPolicy(Qt::NoFocus);
    if (m_anchor) {
        setFocusPolicy(Qt::ClickFocus);
        setFocusProxy(m_anchor);
    }
    // The filter reports the anchor's own move, resize, show and hide, but not the movement of a
    // widget that contains it.
    if (m_anchor)
        m_anchor->installEventFilter(this);
    // Settles the initial state: content is still empty, so the "无结果" row shows until the first
    // setContent().
    relayout();
}

FloatingOptionList::~FloatingOptionList()
{
    if (m_anchor)
        m_anchor->removeEventFilter(this);
}

void FloatingOptionList::setContent(FloatingOptionListContent content)
{
    m_content = std::move(content);
    relayout();
}

// Asks for the row's own hidden flag, since isVisible() would also be false while the list itself
// is not on screen.
bool FloatingOptionList::showsSpinner() const
{
    return !m_spinnerRow->isHidden();
}

bool FloatingOptionList::showsEmptyText() const
{
    return !m_emptyRow->isHidden();
}

void FloatingOptionList::relayout()
{
    // Loading wins over rows: if both are given, only the spinner shows and the view gets an empty
    // list without a footer, though m_content keeps what was passed.
    const bool rows = !m_content.loading && !m_content.rows.empty();
    m_spinnerRow->setVisible(m_content.loading);
    m_emptyRow->setVisible(!m_content.loading && m_content.rows.empty());
    m_rows->setVisible(rows);
    m_refresh->setVisible(m_content.showRefresh);
    m_rows->setRows(rows ? m_content.rows : std::vector<FloatingOptionRow> {}, rows ? m_content.footer
                                                                                    : FloatingListFooter::none);
    // contentHeight() counts the rows the view holds, so setRows() has to run first. Ten rows of
    // 36 make 360, cut to a maxListHeight of 200, and the rest scrolls.
    const int rowsHeight = rows ? qMin(m_style.maxListHeight, m_rows->contentHeight()) : 0;
    m_rows->setFixedHeight(rowsHeight);
    // The extra 1 is the column's bottom margin, kept for the border. This sum must match the
    // parts visible in the column: 200 px of rows give 201, plus the band when it is shown.
    int height = 1 + (rows ? rowsHeight : ControlMetrics::kStatusRowHeight);
    if (m_content.showRefresh)
        height += ControlMetrics::kRefreshBandHeight;
    setFixedHeight(height);
    place();
    update();
}

void FloatingOptionList::open()
{
    if (!m_anchor)
        return;
    Overlay* overlay = Overlay::of(m_anchor);
    // Has to come before place(), which returns early while the list has no parent.
    overlay->insert(this);
    connect(overlay, &Overlay::metricsChanged, this, &FloatingOptionList::place);
    place();
}

void FloatingOptionList::place()
{
    if (!m_anchor || !parentWidget())
        return;
    setFixedWidth(m_anchor->width());
    move(m_anchor->mapTo(parentWidget(), QPoint(0, ControlMetrics::kListOffset)));
    // Not drawn while the box is off screen (its page scrolled or switched away).
    setVisible(m_anchor->isVisible() && !m_anchor->visibleRegion().isEmpty());
    // Keeps the list above its siblings in the overlay, including those added after it.
    raise();
}

// Only watches: the event is passed on, so the anchor still handles it itself.
bool FloatingOptionList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchor && (event->type() == QEvent::Move || event->type() == QEvent::Resize
                                || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        place();
    return QWidget::eventFilter(watched, event);
}

void FloatingOptionList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixels centre the 1 px pen on the outermost pixels, which keeps the line sharp. The
    // top lies at -1, outside the widget, so the shape runs straight up to the upper edge. A list
    // of 300 by 201 gives x from 0.5 to 299.5 and y from -1 to 200.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, -1, -0.5, -0.5);
    const double radius = m_style.lowerRadius;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
    path.lineTo(r.left() + radius, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radius));
    path.closeSubpath();
    p.fillPath(path, m_style.isDark ? QColor(0x2C2C2E) : QColor(Qt::white));
    // A separate open path, because stroking the closed fill shape would include its top edge too.
    // It runs down the left side, along the bottom and up the right.
    QPainterPath border;
    border.moveTo(r.topLeft());
    border.lineTo(r.left(), r.bottom() - radius);
    border.quadTo(r.bottomLeft(), QPointF(r.left() + radius, r.bottom()));
    border.lineTo(r.right() - radius, r.bottom());
    border.quadTo(r.bottomRight(), QPointF(r.right(), r.bottom() - radius));
    border.lineTo(r.topRight());
    p.setPen(QPen(m_style.isDark ? withAlpha(Qt::white, 0.24) : withAlpha(Qt::black, 0.12), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(border);
}

} // namespace ltt::publish

#include "moc_floating_option_list.cpp"
