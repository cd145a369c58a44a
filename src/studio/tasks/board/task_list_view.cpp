/*
 * Shows the studio's tasks as cards in a scroll area, as one column or a grid depending on the
 * width of the window, with a footer for the page figures and loading more, or an empty state in
 * place of both. Data comes in through TaskListView::setInputs(), which updates the held cards by
 * task id where it can and rebuilds the card area when the layout changes. Choices travel back
 * through callbacks that the view makes for each card and the card relays to its body and action
 * row. After each update the card at an index shows the task at that index of the inputs, and the
 * resize handling relies on this.
 */
#include "studio/tasks/board/task_list_view.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/layout_items.h"
#include "kit/painting.h"
#include "kit/svg_icon.h"
#include "shell/navigation_history.h"
#include "studio/tasks/board/task_board_palette.h"

#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace ltt::studio::tasks {

namespace {

constexpr const char* kResultsRoute = "/ai_studio_v2/task_knowledge_detail";
constexpr int kFooterTextGap = 16;
constexpr int kEmptySquare = 80;

// The animation runs linearly in time from 0 to 1 through an easing curve, and each step only asks
// the card to repaint; paintEvent() reads the value itself. The card is its parent, so the two go
// together.
QVariantAnimation* cardAnimation(int ms, QWidget* card)
{
    auto* animation = new QVariantAnimation(card);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(ms);
    animation->setEasingCurve(cubicBezier(0.25, 0.1, 0.25, 1.0));
    QObject::connect(animation, &QVariantAnimation::valueChanged, card, [card] { card->update(); });
    return animation;
}

void runTowards(QVariantAnimation* animation, bool forward)
{
    // Changing the direction of a running animation turns it round where it is: a hover left after
    // 60 of 100 ms fades back from there instead of jumping to full. Only a stopped one needs
    // starting, and a backward start begins at the end.
    animation->setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (animation->state() != QAbstractAnimation::Running)
        animation->start();
}

double animationValue(const QVariantAnimation* animation)
{
    // At rest the value follows from the direction. A finished forward run has a time above 0 and
    // gives 1; one that has never run is forward at time 0 and gives 0; one that ran back gives 0.
    if (animation->state() != QAbstractAnimation::Running)
        return animation->direction() == QAbstractAnimation::Forward && animation->currentTime() > 0 ? 1.0 : 0.0;
    return animation->currentValue().toDouble();
}

// The empty state: a tinted square with an icon over "没有任务".
QWidget* emptyTaskList(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(16);
    class Square : public QWidget {
    public:
        using QWidget::QWidget;
        QSize sizeHint() const override { return {kEmptySquare, kEmptySquare}; }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            // The palette is read at each paint, so a plain update() is enough to show the empty
            // state in a new theme.
            const QColor accent = studioPalette().accentBlue;
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(withAlpha(accent, 0.2), 1));
            painter.setBrush(withAlpha(accent, 0.08));
            // Half a pixel in from each edge, the 1 wide outline falls wholly inside the square
            // instead of being cut in half.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
            const QPixmap icon = renderSvgIcon(QStringLiteral("assets/icons/tasks/empty_list.svg"), QSize(36, 36),
                                               accent, IconBlendMode::srcIn, devicePixelRatioF());
            // 18 is half of the icon's 36, which centres it. The pixmap is rendered for the device
            // pixel ratio, so the offset stays in logical units.
            painter.drawPixmap(QPointF(width() / 2.0 - 18, height() / 2.0 - 18), icon);
        }
    };
    auto* square = new Square(box);
    square->setFixedSize(kEmptySquare, kEmptySquare);
    column->addWidget(square, 0, Qt::AlignHCenter);
    AppTextOptions options;
    options.fontSize = 20;
    options.fontWeight = 600;
    options.textAlign = Qt::AlignCenter;
    auto* label = new AppText(QStringLiteral("没有任务"), options, box);
    label->setObjectName(QStringLiteral("emptyText"));
    column->addWidget(label, 0, Qt::AlignHCenter);
    return box;
}

} // namespace

void openTaskResults(const QWidget* context, const GlobalTask& task, std::optional<TaskDetailReturnSource> returnSource,
                     const std::optional<QString>& studioId)
{
    navigateWithHistory(context, QString::fromLatin1(kResultsRoute), taskResultsArguments(task, returnSource, studioId));
}

TaskCard::TaskCard(const GlobalTask& task, bool selected, TaskCardSize size, bool grid, int windowWidth,
                   Callbacks callbacks, QWidget* parent)
    : QWidget(parent),
      m_task(task),
      m_selected(selected),
      m_size(size),
      m_grid(grid),
      m_windowWidth(windowWidth),
      m_callbacks(std::move(callbacks)),
      m_hover(cardAnimation(TaskCardMetrics::kHoverMs, this)),
      m_press(cardAnimation(TaskCardMetrics::kPressMs, this))
{
    setAttribute(Qt::WA_Hover);
    setClickCursor(this);
    // The layout has to exist before rebuild(), which adds the content to it and casts it back to
    // QVBoxLayout.
    auto* layout = new QVBoxLayout(this);
    const int padding = TaskCardStyle::of(size).padding;
    layout->setContentsMargins(padding, padding, padding, padding);
    rebuild();
    // The title takes its colour when it is made, so a palette change needs new content and not
    // just a repaint.
    onStudioPaletteChanged(this, [this] { rebuild(); });
}

// Updates the card in place, so that its hover and press state and their animations go on. The
// action row is made again only when what it offers, or whether it is shown at all, has changed.
void TaskCard::setTask(const GlobalTask& task, bool selected, int windowWidth, Callbacks callbacks)
{
    const bool hadResults = bool(m_callbacks.onResults);
    // The callbacks are taken over even when nothing visible changed: they carry the card's index,
    // which may be a different one now. The earlier presence of onResults must be read before this
    // move.
    m_callbacks = std::move(callbacks);
    const bool withResults = bool(m_callbacks.onResults);
    if (task == m_task && selected == m_selected && windowWidth == m_windowWidth && withResults == hadResults)
        return;
    // Must be worked out while m_task still holds the old task. The presence of onResults counts
    // because the row is given either a results relay or an empty callback when it is made.
    const bool sameActions = availableTaskActions(task.status) == availableTaskActions(m_task.status)
        && task.hasResults() == m_task.hasResults() && task.priority == m_task.priority && withResults == hadResults;
    const bool rowWasShown = m_actions != nullptr;
    m_task = task;
    m_selected = selected;
    m_windowWidth = windowWidth;
    if (m_title)
        m_title->setText(m_task.title);
    if (m_body)
        m_body->setTask(m_task, m_selected, m_windowWidth, resultsRelay());
    // A card with a body always has its row. A title-only card has one while hovered or selected,
    // so deselecting it with the pointer elsewhere makes wanted and shown differ, and
    // placeActions() removes the row.
    const bool rowWanted = !m_title || m_hovered || m_selected;
    if (!sameActions || rowWanted != rowWasShown)
        placeActions();
    update();
}

// A host may hand the list new inputs from inside these calls, which replaces the card's
// callbacks: each call runs on its own copy.
TaskActionCallback TaskCard::actionRelay()
{
    // The relay looks up m_callbacks at the time of the call, so a row made earlier reaches the
    // newest callbacks without being made again.
    return [this](TaskAction action) {
        if (const auto call = m_callbacks.onAction)
            call(action);
    };
}

TaskResultsCallback TaskCard::resultsRelay()
{
    // An empty result tells the receiver that there are no results to open, so the relay has to be
    // fetched again when onResults appears or goes away.
    if (!m_callbacks.onResults)
        return {};
    return [this] {
        if (const auto call = m_callbacks.onResults)
            call();
    };
}

void TaskCard::rebuild()
{
    // Title, body and actions are children of the content and go with it. Their pointers are
    // cleared together, so that placeActions() below doesn't meet a row of the old content.
    retireWidget(m_content);
    m_content = nullptr;
    m_title = nullptr;
    m_body = nullptr;
    m_actions = nullptr;
    const TaskCardStyle& style = TaskCardStyle::of(m_size);
    m_content = new QWidget(this);
    // The choice made here lasts until the next rebuild: a set m_title marks the one-row form and
    // a set m_body the column form, and the other methods tell the two apart by m_title.
    if (!m_grid && m_size == TaskCardSize::small) {
        auto* row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(style.gap);
        AppTextOptions options;
        options.overflow = TextOverflow::ellipsis;
        options.fontSize = style.titleSize;
        options.fontWeight = 600;
        options.maxLines = 2;
        options.color = studioPalette().text;
        m_title = new AppText(m_task.title, options, m_content);
        m_title->setObjectName(QStringLiteral("taskTitle"));
        // The stretch gives the title all the width that the action row leaves.
        row->addWidget(m_title, 1);
    } else {
        auto* column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_body = new TaskCardBody(m_task, style, m_selected, m_windowWidth, resultsRelay(), m_content);
        column->addWidget(m_body);
    }
    placeActions();
    static_cast<QVBoxLayout*>(layout())->addWidget(m_content);
    update();
}

// Replaces the action row for the card's current task, selection and hover. The content and its
// title or body must already be there, and m_hovered and m_selected must be up to date.
void TaskCard::placeActions()
{
    retireWidget(std::exchange(m_actions, nullptr));
    QLayout* layout = m_content->layout();
    const TaskCardStyle& style = TaskCardStyle::of(m_size);
    if (m_title) {
        if (m_hovered || m_selected) {
            m_actions = new TaskCardActions(m_task, style, true, actionRelay(), resultsRelay(), m_content);
            layout->addWidget(m_actions);
        }
    } else {
        // What follows the body: the spacing or stretch before the row.
        while (layout->count() > 1)
            delete layout->takeAt(1);
        // The column holds just the body again, so repeated calls don't pile up stretches or gaps.
        auto* column = static_cast<QVBoxLayout*>(layout);
        m_actions = new TaskCardActions(m_task, style, m_size == TaskCardSize::small, actionRelay(), resultsRelay(),
                                        m_content);
        if (m_grid) {
            // Grid cards have a fixed height, and the stretch pushes the row to the bottom of the
            // card whatever the body's height.
            column->addStretch(1);
            column->addWidget(m_actions);
        } else if (!m_actions->isEmpty()) {
            column->addSpacing(TaskCardMetrics::kListBodyToActions);
            column->addWidget(m_actions);
        } else {
            // An empty row stays out of the layout and takes no gap. It is hidden, not dropped, so
            // that m_actions stays set and setTask() doesn't take the row for missing at every
            // update.
            m_actions->hide();
        }
    }
    // A row made while the pointer is already on the card would otherwise not hear of the hover
    // until it next changes.
    if (m_actions)
        m_actions->setCardHovered(m_hovered);
}

double TaskCard::scale() const
{
    // Runs from 1 at rest to kPressedScale when fully pressed; with a pressed scale of 0.98, half
    // way would give 0.99.
    return 1.0 - (1.0 - TaskCardMetrics::kPressedScale) * animationValue(m_press);
}

QColor TaskCard::fillColour() const
{
    const StudioPalette& palette = studioPalette();
    // The blue tint is mixed into the card's own fill: a see-through fill would show the dark
    // shadow painted under the card.
    if (m_selected)
        return lerpColor(palette.cardFill, palette.accentBlue, palette.dark ? 0.25 : 0.08);
    return lerpColor(palette.cardFill, palette.cardHoverFill, animationValue(m_hover));
}

void TaskCard::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    // Set before placeActions(), which reads it to decide whether a title-only card gets a row.
    m_hovered = hovered;
    runTowards(m_hover, hovered);
    // An unselected title-only card gains or loses its whole row with the hover. In the other
    // cases the row stays and is just told, and a selected card keeps its row when the pointer
    // leaves.
    if (m_title && !m_selected)
        placeActions();
    else if (m_actions)
        m_actions->setCardHovered(hovered);
}

void TaskCard::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    runTowards(m_press, pressed);
}

void TaskCard::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void TaskCard::leaveEvent(QEvent*)
{
    setHovered(false);
    setPressed(false);
}

void TaskCard::mousePressEvent(QMouseEvent* event)
{
    // The event isn't passed to the base class, which would ignore it; accepted here, it makes the
    // card the receiver of the matching release.
    if (event->button() == Qt::LeftButton)
        setPressed(true);
}

void TaskCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a left press that began on this card and wasn't dropped by
    // leaveEvent().
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    setPressed(false);
    // Qt sends the release to the pressed widget even when the pointer has been dragged off it,
    // and that is not a tap.
    if (!rect().contains(event->position().toPoint()))
        return;
    // Runs last, on a copy, since selecting a task can bring new inputs that change or retire this
    // very card.
    if (const auto call = m_callbacks.onTap)
        call();
}

void TaskCard::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    const TaskCardStyle& style = TaskCardStyle::of(m_size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = scale();
    QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QPointF centre = box.center();
    // Shrinks the box about its centre: 200 wide at a scale of 0.98 becomes 196, 2 less on each
    // side. Only the painted box shrinks; the child widgets keep their places.
    box = QRectF(centre.x() - box.width() * s / 2, centre.y() - box.height() * s / 2, box.width() * s, box.height() * s);
    const double hover = animationValue(m_hover);
    BoxDecoration decoration;
    decoration.fill = fillColour();
    decoration.radius = style.radius;
    if (m_selected) {
        decoration.borderColor = withAlpha(palette.accentBlue, palette.dark ? 0.5 : 0.3);
        decoration.borderWidth = 2;
    } else {
        // The outline's opacity goes from 0.1 at rest to 0.3 at full hover, 0.2 half way.
        decoration.borderColor = withAlpha(palette.outlineGrey, 0.1 + 0.2 * hover);
        decoration.borderWidth = 1;
    }
    // The shadow fades in with the hover and is at full strength on a selected card; an unselected
    // card at rest has none.
    if (m_selected || hover > 0) {
        decoration.shadow = withAlpha(palette.shadow, m_selected ? 1.0 : hover);
        decoration.blur = 6;
    }
    paintBoxDecoration(painter, box, decoration);
}

TaskListView::TaskListView(QWidget* parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)), m_empty(emptyTaskList(this))
{
    // The scroll area and the empty state share this layout, and showEmptyStateWhenDue() shows one
    // of them at a time.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    layout->addWidget(m_empty);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    m_scroll->viewport()->setAutoFillBackground(false);
    m_contentLayout = new QVBoxLayout(content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(16);
    // The stretch stays last and holds the content at the top. The card area is inserted before it
    // at index 0 and the footer at index 1.
    m_contentLayout->addStretch(1);
    m_scroll->setWidget(content);
    // setWidget turns the content's own fill on; the host's background shows behind the cards.
    content->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    // rebuild() reads the columns, spacing and card size from m_layout. The view may not be in its
    // final window yet, so showEvent() checks the layout again.
    m_layout = taskListLayout(windowWidth());
    rebuild();
    // The cards follow the palette on their own, so only the empty state and the footer are left
    // to refresh here.
    onStudioPaletteChanged(this, [this] {
        m_empty->update();
        rebuildFooter();
    });
}

int TaskListView::windowWidth() const
{
    // The layout goes by the width of the top-level window, not by the view's own, which is
    // smaller when other columns stand beside it.
    return window()->width();
}

// Moves the event filter to the window the view is in now. Called on show and on new inputs,
// because the view can be placed in another window after it is made.
void TaskListView::watchWindow()
{
    QWidget* top = window();
    if (top == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    // A view that is its own window needs no filter, as resizeEvent() handles that case.
    if (top != this)
        top->installEventFilter(this);
}

bool TaskListView::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport's width also changes without the window's, for instance when the vertical
    // scroll bar appears, and the grid's cell heights depend on it.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        sizeGridCells();
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        const TaskListLayout next = taskListLayout(windowWidth());
        if (!(next == m_layout)) {
            m_layout = next;
            rebuild();
        } else {
            // Within the same layout the cards still need the new window width. Indexing both
            // lists together relies on m_cards matching m_inputs.tasks one to one.
            for (std::size_t i = 0; i < m_cards.size(); ++i)
                m_cards[i]->setTask(m_inputs.tasks[i], m_inputs.selectedIndex == int(i), windowWidth(),
                                    callbacksFor(int(i)));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TaskListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (window() == this) {
        const TaskListLayout next = taskListLayout(windowWidth());
        if (!(next == m_layout)) {
            m_layout = next;
            rebuild();
            // rebuild() has already sized the grid cells.
            return;
        }
    }
    sizeGridCells();
}

void TaskListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchWindow();
    const TaskListLayout next = taskListLayout(windowWidth());
    if (!(next == m_layout)) {
        m_layout = next;
        rebuild();
    }
}

// Makes the callbacks for the task at this index, which must be in range. They hold copies of the
// index, the task and the inputs' functions, so cards need new ones after each change of the
// inputs.
TaskCard::Callbacks TaskListView::callbacksFor(int index) const
{
    const GlobalTask& task = m_inputs.tasks[std::size_t(index)];
    TaskCard::Callbacks callbacks;
    // Selection is reported by position, actions by task id. A card that moves from index 3 to 2
    // would select the wrong task if it kept its old callback.
    callbacks.onTap = [select = m_inputs.onSelect, index] {
        if (select)
            select(index);
    };
    callbacks.onAction = [act = m_inputs.onAction, id = task.id](TaskAction action) {
        if (act)
            act(id, action);
    };
    // Left unset for a task without results; the card goes by that when it hands out its results
    // relay.
    if (task.hasResults()) {
        // The guarded pointer keeps a late call from navigating with a view that is gone as its
        // context.
        callbacks.onResults = [self = QPointer<const TaskListView>(this), task, source = m_inputs.returnSource,
                               studio = m_inputs.studioId] {
            if (self)
                openTaskResults(self, task, source, studio);
        };
    }
    return callbacks;
}

void TaskListView::setInputs(TaskListInputs inputs)
{
    // Stored first, since the steps below read the inputs from the member.
    m_inputs = std::move(inputs);
    watchWindow();
    const TaskListLayout next = taskListLayout(windowWidth());
    // Card size and grid form are fixed when a card is made, so a changed layout needs new cards;
    // otherwise the held ones are updated in place.
    if (!m_cardsArea || !(next == m_layout)) {
        m_layout = next;
        rebuild();
        return;
    }
    showEmptyStateWhenDue();
    updateCards();
    updateFooter();
}

void TaskListView::updateCards()
{
    if (m_inputs.tasks.empty() && m_cards.empty())
        return;
    QHash<QString, TaskCard*> held;
    std::vector<TaskCard*> gone;
    for (TaskCard* card : m_cards) {
        // Only the first card of an id can be matched again; a further one with the same id is
        // retired.
        if (held.contains(card->task().id))
            gone.push_back(card);
        else
            held.insert(card->task().id, card);
    }
    // Each card shown in a shown area lays out the window again, so a list of none but new cards
    // (the first page, another filter) is made in a fresh area that is shown once.
    if (std::none_of(m_inputs.tasks.begin(), m_inputs.tasks.end(),
                     [&](const GlobalTask& task) { return held.contains(task.id); })) {
        // none_of is also true for an empty list, so a list that has lost all its tasks comes here
        // too and ends with an empty area.
        rebuild();
        return;
    }
    const bool grid = m_layout.columns > 1;
    const int width = windowWidth();
    std::vector<TaskCard*> kept;
    std::vector<TaskCard*> next;
    next.reserve(m_inputs.tasks.size());
    for (std::size_t i = 0; i < m_inputs.tasks.size(); ++i) {
        const GlobalTask& task = m_inputs.tasks[i];
        const bool selected = m_inputs.selectedIndex == int(i);
        // take() removes the match and gives null when there is none, so a second task with the
        // same id gets a card of its own.
        if (TaskCard* card = held.take(task.id)) {
            card->setTask(task, selected, width, callbacksFor(int(i)));
            kept.push_back(card);
            next.push_back(card);
        } else {
            next.push_back(
                new TaskCard(task, selected, m_layout.cardSize, grid, width, callbacksFor(int(i)), m_cardsArea));
        }
    }
    // What is still in held has no task in the new list.
    for (TaskCard* card : held)
        gone.push_back(card);
    for (TaskCard* card : gone)
        retireWidget(card);

    // The kept cards in their old order: when the new list only adds cards after them, they stay
    // where the layout has them (a removed card leaves no hole in a column, but does in a grid).
    std::vector<TaskCard*> keptBefore;
    // Goes by the old order, so m_cards may be replaced only after this loop.
    for (TaskCard* card : m_cards) {
        if (std::find(kept.begin(), kept.end(), card) != kept.end())
            keptBefore.push_back(card);
    }
    // With A B C held and A B C D new, the first three match and only D is placed. With B A C, or
    // A X B C, the comparison fails and all are placed again. Each kept card is also in next, so
    // next is never the shorter one.
    const bool inPlace = std::equal(keptBefore.begin(), keptBefore.end(), next.begin()) && (!grid || gone.empty());
    m_cards = std::move(next);
    placeCards(inPlace ? keptBefore.size() : 0);
    sizeGridCells();
}

void TaskListView::placeCards(std::size_t from)
{
    QLayout* layout = m_cardsArea->layout();
    // All are taken out before the first is added back: a column appends at its end, so a card
    // left in would end up ahead of its turn. Taking out a new card that isn't in the layout yet
    // does nothing.
    for (std::size_t i = from; i < m_cards.size(); ++i)
        layout->removeWidget(m_cards[i]);
    for (std::size_t i = from; i < m_cards.size(); ++i) {
        TaskCard* card = m_cards[i];
        // Fills the grid row by row: with 3 columns, card 7 goes to row 2, column 1, both counted
        // from 0.
        if (m_layout.columns > 1)
            static_cast<QGridLayout*>(layout)->addWidget(card, int(i) / m_layout.columns, int(i) % m_layout.columns);
        else
            layout->addWidget(card);
    }
}

void TaskListView::showEmptyStateWhenDue()
{
    // While the first page loads there are no tasks yet, but the scroll area stays visible because
    // the footer's spinner is in it.
    const bool empty = m_inputs.tasks.empty() && !m_inputs.loading;
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
}

// Makes the card area and all its cards anew from m_inputs and m_layout, which must both be set
// before the call.
void TaskListView::rebuild()
{
    showEmptyStateWhenDue();
    // The cards are children of the area and go with it, so m_cards is cleared before anything can
    // use the old pointers.
    retireWidget(m_cardsArea);
    m_cardsArea = nullptr;
    m_cards.clear();
    m_cardsArea = new QWidget(m_scroll->widget());
    const bool grid = m_layout.columns > 1;
    const int width = windowWidth();
    if (grid) {
        auto* gridLayout = new QGridLayout(m_cardsArea);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        gridLayout->setHorizontalSpacing(m_layout.spacing);
        gridLayout->setVerticalSpacing(m_layout.spacing);
        // Equal stretches share out the width evenly, as sizeGridCells() assumes.
        for (int c = 0; c < m_layout.columns; ++c)
            gridLayout->setColumnStretch(c, 1);
    } else {
        auto* column = new QVBoxLayout(m_cardsArea);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(m_layout.spacing);
    }
    for (std::size_t i = 0; i < m_inputs.tasks.size(); ++i) {
        m_cards.push_back(new TaskCard(m_inputs.tasks[i], m_inputs.selectedIndex == int(i), m_layout.cardSize, grid,
                                       width, callbacksFor(int(i)), m_cardsArea));
    }
    placeCards(0);
    m_contentLayout->insertWidget(0, m_cardsArea);
    // Comes after the card area is inserted, as the footer takes index 1, right below it.
    rebuildFooter();
    sizeGridCells();
}

TaskListView::FooterFigures TaskListView::footerFigures() const
{
    return {m_inputs.loading, m_inputs.hasMore, m_inputs.page, m_inputs.total, m_inputs.tasks.size()};
}

void TaskListView::updateFooter()
{
    // With unchanged figures the footer keeps its widgets, so a running spinner isn't replaced by
    // a new one.
    if (!(footerFigures() == m_footerShows))
        rebuildFooter();
}

void TaskListView::rebuildFooter()
{
    retireWidget(m_footer);
    m_footer = nullptr;
    // Recorded before the early return, so that a list without a footer also compares as up to
    // date next time.
    m_footerShows = footerFigures();
    if (!m_inputs.hasMore && !m_inputs.loading)
        return;
    const StudioPalette& palette = studioPalette();
    m_footer = new QWidget(m_scroll->widget());
    m_footer->setObjectName(QStringLiteral("taskListFooter"));
    auto* column = new QVBoxLayout(m_footer);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(12);
    auto* texts = new QHBoxLayout;
    texts->setSpacing(kFooterTextGap);
    texts->addStretch(1);
    // The back end counts pages from 0; the user counts the first page as 1.
    const QStringList parts {QStringLiteral("第 ") + QString::number(m_inputs.page + 1) + QStringLiteral(" 页"),
                             QStringLiteral("共 ") + QString::number(m_inputs.total) + QStringLiteral(" 个任务"),
                             QStringLiteral("当前显示 ") + QString::number(m_inputs.tasks.size()) + QStringLiteral(" 个")};
    // The page text stands out in weight and colour. Page 0 with 45 tasks in all and 20 held reads
    // 第 1 页, 共 45 个任务, 当前显示 20 个.
    for (int i = 0; i < parts.size(); ++i) {
        AppTextOptions options;
        options.fontSize = 13;
        options.fontWeight = i == 0 ? 600 : 400;
        options.color = i == 0 ? palette.text : palette.secondaryText;
        auto* text = new AppText(parts[i], options, m_footer);
        text->setObjectName(QStringLiteral("footerText"));
        texts->addWidget(text);
    }
    texts->addStretch(1);
    column->addLayout(texts);
    // The spinner takes the button's place, so no further page can be asked for here while one is
    // loading.
    if (m_inputs.loading) {
        auto* spinner = new Spinner(24, 2, palette.accentBlue, m_footer);
        spinner->setObjectName(QStringLiteral("footerSpinner"));
        spinner->setFixedSize(24, 24);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    } else {
        AppButtonOptions options;
        options.text = QStringLiteral("加载更多");
        options.backgroundColor = palette.accentBlue;
        options.textColor = Qt::white;
        options.radius = 8;
        auto* more = new AppButton(ButtonSize::small, ButtonType::primary, options, m_footer);
        more->setObjectName(QStringLiteral("loadMore"));
        // The button outlives the inputs it was made with.
        more->setOnTap([this] {
            // Calls a copy, because loading can bring new inputs that replace the stored function
            // while it runs.
            if (const auto load = m_inputs.onLoadMore)
                load();
        });
        column->addWidget(more, 0, Qt::AlignHCenter);
    }
    m_contentLayout->insertWidget(1, m_footer);
}

// Gives all grid cards the height that belongs to their column's width. List cards keep their
// natural height; a change between the two forms makes new cards, so no fixed height is carried
// over.
void TaskListView::sizeGridCells()
{
    if (m_layout.columns <= 1 || m_cards.empty())
        return;
    const int available = m_scroll->viewport()->width();
    // With 3 columns, a spacing of 16 and a viewport of 1000 this is (1000 - 32) / 3, about 322.7;
    // dividing by the width-to-height ratio gives the height.
    const double cell = (available - (m_layout.columns - 1) * m_layout.spacing) / double(m_layout.columns);
    // At least 1, as a very narrow viewport can make the cell width zero or negative.
    const int height = std::max(1, int(cell / kGridAspectRatio));
    for (TaskCard* card : m_cards)
        card->setFixedHeight(height);
}

bool TaskListView::showsEmptyState() const
{
    // Asks for the view's own choice: isVisible() would also be false while the window isn't shown
    // yet.
    return !m_empty->isHidden();
}

bool TaskListView::showsFooter() const
{
    return m_footer != nullptr;
}

QStringList TaskListView::footerTexts() const
{
    QStringList texts;
    if (!m_footer)
        return texts;
    for (AppText* text : m_footer->findChildren<AppText*>(QStringLiteral("footerText")))
        texts << text->text();
    return texts;
}

bool TaskListView::footerShowsSpinner() const
{
    return m_footer && m_footer->findChild<Spinner*>(QStringLiteral("footerSpinner"));
}

} // namespace ltt::studio::tasks
#include "moc_task_list_view.cpp"
