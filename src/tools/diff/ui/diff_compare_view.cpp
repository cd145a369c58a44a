/*
 * Sets two panes side by side, fills each with its half of a result and couples their scroll bars.
 * The view keeps its own result, so when the theme turns light or dark, both panes can be filled
 * again from it without a new comparison.
 */
#include "tools/diff/ui/diff_compare_view.h"

#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "tools/diff/ui/diff_lines_edit.h"
#include "tools/diff/ui/diff_pane.h"
#include "tools/diff/ui/diff_scroll_link.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>

namespace ltt::diff {

DiffCompareView::DiffCompareView(const DiffResult& result, const QString& leftFileName, const QString& rightFileName,
                                 QWidget* parent)
    : QWidget(parent)
    , m_result(result)
    , m_left(new DiffPane(leftFileName, this))
    , m_right(new DiffPane(rightFileName, this))
    , m_dark(isDarkTheme())
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The rule between the panes is painted in this gap.
    row->setSpacing(1);
    row->addWidget(m_left, 1);
    row->addWidget(m_right, 1);
    m_left->setLines(m_result.leftLines, m_dark);
    m_right->setLines(m_result.rightLines, m_dark);

    DiffLinesEdit* left = m_left->lines();
    m_link = new DiffScrollLink(left->verticalScrollBar(), m_right->lines()->verticalScrollBar(), left->pixelsPerScrollStep(), this);
    // The theme animates through many frames; the palette is light or dark, so the panes are
    // rebuilt only when that flips.
    onThemeChanged(this, [this] { rebuildWhenPaletteFlips(); });
}

DiffCompareView::~DiffCompareView()
{
    // This body runs before the QWidget destructor deletes the child panes, so the link goes while
    // both scroll bars still exist.
    delete m_link;
}

void DiffCompareView::rebuildWhenPaletteFlips()
{
    const bool dark = isDarkTheme();
    if (dark == m_dark) {
        // Colours may still be moving within the same palette, so the divider is repainted.
        update();
        return;
    }
    m_dark = dark;
    m_left->setLines(m_result.leftLines, m_dark);
    m_right->setLines(m_result.rightLines, m_dark);
}

bool DiffCompareView::isBuilding() const
{
    return m_left->lines()->isBuilding() || m_right->lines()->isBuilding();
}

void DiffCompareView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // QRect::right() is the last column inside: a left pane 400 wide at 0 ends at 399, and the
    // rule takes column 400.
    painter.fillRect(QRect(m_left->geometry().right() + 1, 0, 1, height()), appColors().divider);
}

} // namespace ltt::diff

#include "moc_diff_compare_view.cpp"
