/*
 * Fills the tasks segment with the board that the taskBoard hook makes, or with a centred icon and
 * notice when there is none. The constructor copies the controller's current value, gives it to
 * the board at creation and then listens, so a later value is stored first and then passed to the
 * board's handOver. The destructor ends that listening.
 */
#include "studio/studios/ui/home/tasks_segment_view.h"

#include "kit/app_text.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "studio/studios/ui/home/studio_home_header.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

// The board's ground: dark grey on the dark set, white on the light one.
const QColor kDarkGround(30, 30, 30);
const QColor kLightGround(255, 255, 255);

QWidget* boardPlaceholder()
{
    const StudioPalette& palette = studioPalette();
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("tasksSegmentPlaceholder"));
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(new SvgIcon(QStringLiteral("assets/icons/studio_home/tasks.svg"), 48, accentBlue(palette)), 0,
                      Qt::AlignCenter);
    AppTextOptions look;
    look.fontSize = 16;
    look.fontWeight = 600;
    look.color = palette.text;
    look.textAlign = Qt::AlignCenter;
    column->addWidget(new AppText(QStringLiteral("任务看板即将开放"), look), 0, Qt::AlignCenter);
    column->addStretch(1);
    return view;
}

} // namespace

TasksSegmentView::TasksSegmentView(AIStudioCubit& cubit, QuickCreateTaskController& controller,
                                   std::function<void()> dismissQuickCreateTask, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_quickTask(controller.value())
{
    setObjectName(QStringLiteral("tasksSegmentView"));
    auto* column = new QVBoxLayout(this);
    const int inset = StudioHomeMetrics::kCardInset;
    column->setContentsMargins(inset, inset, inset, inset);
    // The hook is read just once, here, so it has to be filled before the view is made. An unset
    // hook leaves m_board with a null widget, and one that returns a null widget ends the same
    // way, in the placeholder.
    if (const auto& make = studioHomeHooks().taskBoard)
        m_board = make(cubit, m_quickTask, std::move(dismissQuickCreateTask), this);
    if (m_board.widget) {
        column->addWidget(m_board.widget);
    } else {
        m_placeholder = true;
        column->addWidget(boardPlaceholder());
    }
    m_listener = m_controller.addListener([this](const QuickCreateTaskData& value) {
        m_quickTask = value;
        if (m_board.handOver)
            m_board.handOver(value);
        update();
    });
    onStudioPaletteChanged(this, [this] { update(); });
}

TasksSegmentView::~TasksSegmentView()
{
    // The listener captures this and the controller outlives the view, so a value set later would
    // otherwise reach a destroyed object.
    m_controller.removeListener(m_listener);
}

void TasksSegmentView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), studioPalette().dark ? kDarkGround : kLightGround);
}

} // namespace ltt::studio

#include "moc_tasks_segment_view.cpp"
