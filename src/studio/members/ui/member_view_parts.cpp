/*
 * Builds the small widgets that the members panel is put together from: an elided text, a tinted
 * square and a scrolling list. Each function returns a new widget without a parent, which the
 * caller has to place; tintedSquare and memberList take over the widget given to them.
 */
#include "studio/members/ui/member_view_parts.h"

#include "kit/app_text.h"
#include "kit/scroll_frame.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace ltt::studio {

AppText* memberText(const QString& value, double size, int weight, QColor colour, int lines, Qt::Alignment align)
{
    AppTextOptions options;
    options.fontSize = size;
    options.fontWeight = weight;
    options.color = colour;
    options.maxLines = lines;
    options.textAlign = align;
    options.overflow = TextOverflow::ellipsis;
    return new AppText(value, options);
}

QWidget* tintedSquare(QWidget* inner, int box, const QColor& colour)
{
    auto* frame = new QWidget;
    frame->setFixedSize(box, box);
    frame->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha, which the default colour name would drop. The radius is an integer
    // division: a box of 64 gets 16.
    frame->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(withAlpha(colour, 0.12).name(QColor::HexArgb))
                             .arg(box / 4));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner, 0, Qt::AlignCenter);
    return frame;
}

QScrollArea* memberList(QWidget* rows, const QString& styleSheet, int scrolledTo)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyListScrollBehaviour(scroll);
    scroll->setStyleSheet(styleSheet);
    scroll->setWidget(rows);
    QPointer<QScrollArea> guarded = scroll;
    // Until the rows are laid out the range is too short and setValue would clamp the position. A
    // position beyond a now shorter list ends at its bottom.
    QTimer::singleShot(0, scroll, [guarded, scrolledTo] {
        if (guarded)
            guarded->verticalScrollBar()->setValue(scrolledTo);
    });
    return scroll;
}

} // namespace ltt::studio
