/*
 * Shows content widgets on a dimmed layer over their window and closes them by a barrier click,
 * Escape, a corner button or a call from inside; these ways all end in ModalPanel::close(), whose
 * signal completes the awaiting coroutines. openModalPanel() wraps the content in a panel and puts
 * it into the window's overlay, and the panel places the content again when its own size or the
 * content's layout changes. A process-wide list in opening order tells which panel is topmost, and
 * an application event filter uses it for Escape. The dialog bodies close themselves by searching
 * upward for the panel that holds them.
 */
#include "kit/modal_panel.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/hover_box.h"
#include "kit/overlay.h"
#include "kit/painting.h"
#include "kit/theme.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <memory>

#include <qcoro/qcorosignal.h>

namespace ltt {

namespace {

constexpr int kCloseButton = 28;
constexpr int kCloseInset = 8;
constexpr int kWindowMargin = 12;
// How near to the top and right edges, in pixels, a close icon must lie to count as the corner
// one.
constexpr int kCornerReach = 72;

// Open panels in opening order, newest last. A panel deleted without close() leaves a null entry,
// which readers must skip; the next close() of another panel sweeps it out.
std::vector<QPointer<ModalPanel>>& panels()
{
    static std::vector<QPointer<ModalPanel>> open;
    return open;
}

// An icon button drawing a close icon in the content's top-right corner, where the kit's button
// would cover it: a dialog's header shows its close control there without naming it. The same icon
// elsewhere removes an item of a list and leaves the kit's button in place.
bool isCornerCloseIcon(const AppIconButton* button, const QWidget* content)
{
    // baseName() drops the folder and everything from the first dot: "a/close.svg" gives "close".
    if (QFileInfo(button->icon()).baseName() != QStringLiteral("close"))
        return false;
    QRect box = content->rect();
    // A dialog's visible corner is that of its card, which lies inside a transparent margin.
    if (auto* dialog = qobject_cast<const DialogPanel*>(content))
        box = dialog->cardGeometry();
    const QRect at(button->mapTo(content, QPoint(0, 0)), button->size());
    // With a box whose right() is 399, a button ending at 380 is 19 away and passes; one ending at
    // 300 is 99 away and does not.
    return at.top() - box.top() < kCornerReach && box.right() - at.right() < kCornerReach;
}

// A content that brings its own close control keeps it alone.
bool showsOwnClose(const QWidget* content)
{
    // Matches names that begin with "close" or end in "Close", such as "closeButton" or
    // "dialogClose". The kit's own "modalPanelClose" would match too, but it is a child of the
    // panel, not of the content searched here.
    static const QRegularExpression closeName(QStringLiteral("^close|Close$"));
    const QString closeText = QStringLiteral("关闭");
    // The search covers every depth and includes hidden widgets.
    for (const QWidget* w : content->findChildren<QWidget*>()) {
        if (closeName.match(w->objectName()).hasMatch() || w->toolTip() == closeText || w->accessibleName() == closeText)
            return true;
        if (auto* button = qobject_cast<const AppIconButton*>(w);
            button && (button->tooltipText() == closeText || isCornerCloseIcon(button, content)))
            return true;
    }
    return false;
}

ModalPanel* topPanelOf(const QWidget* window)
{
    const auto& open = panels();
    // Newest first. Other windows' panels are passed over, since each window has its own topmost
    // panel.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (*it && !(*it)->isClosed() && (*it)->window() == window)
            return *it;
    }
    return nullptr;
}

// Also true when `widget` is the ancestor itself.
bool isInside(const QWidget* widget, const QWidget* ancestor)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

// An embedded browser takes every key for its page, so an Escape inside it never travels up.
bool isInsideBrowserView(const QWidget* widget, const QWidget* panel)
{
    for (const QWidget* w = widget; w && w != panel; w = w->parentWidget()) {
        // Tested by class name, which needs no Qt WebEngine header here.
        if (w->inherits("QWebEngineView"))
            return true;
    }
    return false;
}

} // namespace

// Escape closes the topmost panel of its window also where the key would not reach the panel:
// the focus left behind in the page under it, or an embedded browser inside it. Inside the
// content the key first goes to the focused field, so a field that uses Escape keeps it.
class ModalPanelEscapeFilter : public QObject {
public:
    static void install()
    {
        // The filter belongs to qApp and the QPointer clears when it goes, so one filter serves
        // each application object however many panels open.
        static QPointer<ModalPanelEscapeFilter> filter;
        if (!filter && qApp) {
            filter = new ModalPanelEscapeFilter(qApp);
            qApp->installEventFilter(filter);
        }
    }

protected:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application filter sees the events of other objects as well, such as native windows;
        // only a widget may be cast below.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        ModalPanel* top = topPanelOf(widget->window());
        if (!top)
            return false;
        // Left to normal delivery: the focused widget gets the key first, and if it ignores it,
        // the key climbs to the panel's keyPressEvent().
        if (isInside(widget, top) && !isInsideBrowserView(widget, top))
            return false;
        // The key is swallowed even when the panel refuses Escape, so the page underneath does not
        // react to it.
        top->dismissByEscape();
        return true;
    }
};

// Takes the content over as a child, so it must not be null, and registers the panel as the
// newest. `settings` is moved from in the initialiser list; the body has to read m_settings.
ModalPanel::ModalPanel(QWidget* content, ModalPanelSettings settings, QWidget* window)
    : QWidget(window), m_content(content), m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("modalPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_settings.barrierLabel);
    m_content->setParent(this);
    m_content->installEventFilter(this);
    panels().push_back(this);
    ModalPanelEscapeFilter::install();

    // Checked here for the content as built. placeCloseButton() checks again at each placement,
    // because an icon has no settled position before the content is laid out.
    if (m_settings.closeButton && m_settings.escapeDismissible && !showsOwnClose(m_content)) {
        AppIconButtonOptions options;
        options.iconSize = 18;
        options.tooltip = QStringLiteral("关闭");
        // `this->` is needed in the callback: the bare name would mean the local button.
        auto* close = new AppIconButton(kCloseButton, QStringLiteral("assets/icons/16x/close.svg"),
                                        [this] { this->close(); }, options, this);
        close->setObjectName(QStringLiteral("modalPanelClose"));
        close->setAccessibleName(QStringLiteral("关闭"));
        m_closeButton = close;
    }

    auto* fade = new QVariantAnimation(this);
    // A transition of 0 or less becomes 1 ms, so m_fade still runs to 1.
    fade->setDuration(qMax(1, m_settings.transitionMs));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_fade = v.toDouble();
        update();
    });
    fade->start();
}

// The search starts at the widget itself, so a panel is found from its own pointer; null finds
// nothing.
ModalPanel* ModalPanel::containing(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* panel = qobject_cast<const ModalPanel*>(w))
            return const_cast<ModalPanel*>(panel);
    }
    return nullptr;
}

// A snapshot, oldest first: a caller that closes panels while walking it changes the list, not
// this copy.
std::vector<ModalPanel*> ModalPanel::openPanels()
{
    std::vector<ModalPanel*> out;
    for (const auto& p : panels()) {
        if (p && !p->isClosed())
            out.push_back(p);
    }
    return out;
}

void ModalPanel::close()
{
    if (m_closed)
        return;
    // Set before the signal, so a slot that calls close() again returns at once.
    m_closed = true;
    // Off the list before the signal, so a slot that asks for the open panels no longer finds this
    // one.
    std::erase_if(panels(), [this](const QPointer<ModalPanel>& p) { return p.isNull() || p == this; });
    hide();
    Q_EMIT closed();
    // Deferred because close() is often called from a handler of this panel or of a button inside
    // it, which must still be able to return.
    deleteLater();
}

void ModalPanel::place()
{
    if (!m_content)
        return;
    // Keeps 12 px free on each side when sizing by hint: a panel of 800x600 leaves 776x576.
    const QSize room = size() - QSize(2 * kWindowMargin, 2 * kWindowMargin);
    QSize hint = m_content->sizeHint().boundedTo(room).expandedTo(m_content->minimumSizeHint().boundedTo(room));
    // Has to follow the line above, since the height depends on the width settled there.
    if (m_content->hasHeightForWidth())
        hint.setHeight(qMin(room.height(), m_content->heightForWidth(hint.width())));
    // The size the content will take: a content of fixed size takes its own, whatever its hint.
    hint = hint.expandedTo(m_content->minimumSize()).boundedTo(m_content->maximumSize());
    // The limits below work like this in an 800 wide panel: a content of 400 asked to stand at x
    // 500 moves to 400; one of 900 is centred at -50, gets qMin(-50, -100) and ends at 0.
    QPoint topLeft = m_settings.position ? m_settings.position(size(), hint)
                                         : QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2);
    // Inside the window; a content larger than the window keeps its top-left corner in sight.
    topLeft.setX(qMax(0, qMin(topLeft.x(), width() - hint.width())));
    topLeft.setY(qMax(0, qMin(topLeft.y(), height() - hint.height())));
    m_content->setGeometry(QRect(topLeft, hint));
    // Reads the geometry set just above, so it comes last.
    placeCloseButton();
}

void ModalPanel::placeCloseButton()
{
    if (!m_closeButton || !m_content)
        return;
    // Hidden, not deleted: it returns at a later placement if the content no longer has its own
    // control.
    if (showsOwnClose(m_content)) {
        m_closeButton->hide();
        return;
    }
    QRect box = m_content->geometry();
    // The card's rectangle is in the dialog's coordinates and has to be moved into the panel's.
    if (auto* dialog = qobject_cast<DialogPanel*>(m_content.data()))
        box = dialog->cardGeometry().translated(box.topLeft());
    // Cut to the panel, so the button stays in sight when the content is larger.
    box &= rect();
    // right() is the last pixel inside, hence the + 1: a box from 200 to 599 gives x = 600 - 8 -
    // 28 = 564.
    m_closeButton->setGeometry(box.right() + 1 - kCloseInset - kCloseButton, box.top() + kCloseInset, kCloseButton,
                               kCloseButton);
    m_closeButton->show();
    // The content is a sibling in the same place and could otherwise cover the button.
    m_closeButton->raise();
}

// Shared by the application filter and keyPressEvent(), so both obey the setting.
void ModalPanel::dismissByEscape()
{
    if (m_settings.escapeDismissible)
        close();
}

void ModalPanel::resizeEvent(QResizeEvent*)
{
    place();
}

void ModalPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), withAlpha(m_settings.barrierColor, m_fade));
}

bool ModalPanel::isOnBarrier(const QPointF& point) const
{
    return !m_content || !m_content->geometry().contains(point.toPoint());
}

void ModalPanel::mousePressEvent(QMouseEvent* e)
{
    // Presses that the content ignored arrive here too, in the panel's coordinates, and do not
    // count as barrier presses. Accepting them keeps them from travelling on to the window.
    m_pressedOnBarrier = isOnBarrier(e->position());
    e->accept();
}

void ModalPanel::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // Press and release must both hit the barrier, so dragging a text selection out of the content
    // does not close the panel. The flag is cleared whatever the outcome.
    if (std::exchange(m_pressedOnBarrier, false) && m_settings.barrierDismissible
        && isOnBarrier(e->position()))
        close();
}

void ModalPanel::keyPressEvent(QKeyEvent* e)
{
    // A key that nothing inside the panel took travels up to it.
    if (e->key() == Qt::Key_Escape) {
        // Accepted even when Escape may not close this panel, or the key would go on to its
        // parents. Unlike the filter, this path does not look at modifiers.
        e->accept();
        dismissByEscape();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool ModalPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Sent when something inside the content changes its size needs, such as a text that grew; the
    // content is then measured and placed again.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::eventFilter(watched, event);
}

ModalPanel* openModalPanel(QWidget* content, const QWidget* context, ModalPanelSettings settings)
{
    // The content is taken over either way: without an overlay it is deleted and the result is
    // null, so the caller must not use it afterwards.
    Overlay* overlay = Overlay::forContext(context);
    if (!overlay) {
        content->deleteLater();
        return nullptr;
    }
    auto* panel = new ModalPanel(content, std::move(settings), overlay->window());
    overlay->insert(panel, true);
    // Moves the focus off the page underneath, so that keys go to the panel.
    panel->setFocus(Qt::OtherFocusReason);
    QMetaObject::invokeMethod(panel, [panel] { panel->resize(panel->size()); }, Qt::QueuedConnection);
    return panel;
}

QCoro::Task<void> showModalPanel(QWidget* content, const QWidget* context, ModalPanelSettings settings)
{
    QPointer<ModalPanel> panel = openModalPanel(content, context, std::move(settings));
    // closed() is emitted once. Waiting for it after the panel has closed would never end, so this
    // case returns at once.
    if (!panel || panel->isClosed())
        co_return;
    co_await qCoro(panel.data(), &ModalPanel::closed);
}

// Closes the innermost panel around `inside`; a widget outside any panel changes nothing.
void closeModalPanel(const QWidget* inside)
{
    if (ModalPanel* panel = ModalPanel::containing(inside))
        panel->close();
}

DialogPanel::DialogPanel(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    // Leaves room around the card for its shadow, whose blur is also 12.
    outer->setContentsMargins(12, 12, 12, 12);
    m_card = new QWidget(this);
    // Includes the 64 px of padding on both sides, so the child gets at least 272.
    m_card->setMinimumWidth(400);
    m_card->setAttribute(Qt::WA_TranslucentBackground);
    auto* inner = new QVBoxLayout(m_card);
    inner->setContentsMargins(64, 36, 64, 36);
    inner->setSpacing(0);
    if (m_child)
        inner->addWidget(m_child);
    // The alignment lets the card keep its own size instead of stretching with the dialog.
    outer->addWidget(m_card, 0, Qt::AlignCenter);
}

// In this widget's coordinates. The panel uses it to place its close button and to judge what lies
// in the corner.
QRect DialogPanel::cardGeometry() const
{
    return m_card->geometry();
}

void DialogPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    BoxDecoration decoration;
    decoration.fill = applicationTheme().colorScheme.surface;
    decoration.radius = 6;
    decoration.shadow = withAlpha(applicationTheme().colorScheme.shadow, 1.2);
    decoration.blur = 12;
    // Painted by the dialog, not by the card: the card's painting would be clipped to its own
    // rectangle and lose the shadow.
    paintBoxDecoration(p, m_card->geometry(), decoration);
}

ConfirmActions::ConfirmActions(std::function<void()> onOk, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(48);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_cancel = SizedSecondaryButton(translate(QStringLiteral("button.cancel")), std::move(onCancel), this);
    m_ok = SizedPrimaryButton(translate(QStringLiteral("button.ok")), std::move(onOk), this);
    // Equal stretches at both ends keep the pair centred.
    row->addStretch(1);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addWidget(m_ok, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

ConfirmPrompt::ConfirmPrompt(const QString& message, std::function<void()> onConfirm, QWidget* parent)
    : DialogPanel(new QWidget(), parent)
{
    QWidget* body = child();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppText::Options options;
    options.fontSize = 16;
    options.fontWeight = 500;
    options.maxLines = 10;
    options.overflow = TextOverflow::ellipsis;
    options.textAlign = Qt::AlignHCenter | Qt::AlignTop;
    // The tertiary colour is used only when the scheme sets one.
    options.color = applicationTheme().colorScheme.tertiary.isValid() ? applicationTheme().colorScheme.tertiary
                                                                      : applicationTheme().colorScheme.secondary;
    auto* text = new AppText(message, options, body);
    text->setMaximumSize(400, 260);
    // Gives a message its preferred width up to the limit: a hint of 180 stays 180, one of 900
    // becomes 400.
    text->setMinimumWidth(qMin(400, text->sizeHint().width()));
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    m_actions = new ConfirmActions(
        [this, onConfirm = std::move(onConfirm)] {
            // The action runs while the prompt is still open. If it closes the panel itself, the
            // prompt lives on until control returns to the event loop, and the second close does
            // nothing.
            if (onConfirm)
                onConfirm();
            closeModalPanel(this);
        },
        [this] { closeModalPanel(this); }, body);
    column->addWidget(m_actions);
}

QCoro::Task<void> showConfirmPrompt(const QWidget* context, const QString& message, std::function<void()> onConfirm)
{
    // QCoro runs a task up to its first suspension at once, so `message` is read before the call
    // returns.
    co_await showModalPanel(new ConfirmPrompt(message, std::move(onConfirm)), context);
}

DangerConfirmPrompt::DangerConfirmPrompt(const QString& title, const QString& message, const QString& cancelText,
                                         const QString& confirmText, QWidget* parent)
    : DialogPanel(new QWidget(), parent)
{
    QWidget* body = child();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppText::Options heading;
    heading.fontSize = 18;
    heading.fontWeight = 600;
    column->addWidget(new AppText(title, heading, body));
    column->addSpacing(16);
    AppText::Options lines;
    lines.fontSize = 14;
    lines.maxLines = 12;
    lines.overflow = TextOverflow::ellipsis;
    lines.textAlign = Qt::AlignLeft | Qt::AlignTop;
    auto* text = new AppText(message, lines, body);
    text->setMaximumWidth(480);
    column->addWidget(text);
    column->addSpacing(24);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    auto* cancel = new AppButton(ButtonSize::medium, ButtonType::outline, cancelText, [this] { closeModalPanel(this); }, body);
    cancel->setObjectName(QStringLiteral("dangerConfirmCancel"));
    auto* confirm = new AppButton(ButtonSize::medium, ButtonType::danger, confirmText,
                                  [this] {
                                      // The order matters: the flag and the signal must come
                                      // before closing, because closing completes the wait after
                                      // which the answer is read.
                                      m_confirmed = true;
                                      Q_EMIT confirmTapped();
                                      closeModalPanel(this);
                                  },
                                  body);
    confirm->setObjectName(QStringLiteral("dangerConfirmOk"));
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    m_cancel = cancel;
    m_confirm = confirm;
}

QCoro::Task<bool> askDangerConfirm(const QWidget* context, const QString& title, const QString& message,
                                   const QString& cancelText, const QString& confirmText)
{
    // Not a coroutine itself: the prompt is built during the call and only the task is passed on,
    // so the string references are not kept.
    return showDangerConfirm(new DangerConfirmPrompt(title, message, cancelText, confirmText), context);
}

QCoro::Task<bool> showDangerConfirm(DangerConfirmPrompt* prompt, const QWidget* context, ModalPanelSettings settings)
{
    // The prompt is gone once its panel has closed: the answer lives beside it.
    auto answer = std::make_shared<bool>(false);
    // The lambda shares ownership of the flag. If no panel could be opened, the signal never comes
    // and the answer stays false.
    QObject::connect(prompt, &DangerConfirmPrompt::confirmTapped, prompt, [answer] { *answer = true; });
    co_await showModalPanel(prompt, context, std::move(settings));
    co_return *answer;
}

IconLabelMenuItem::IconLabelMenuItem(QWidget* icon, const QString& label, std::function<void()> onTap, QWidget* parent)
    : HoverBox(new QWidget(), HoverStyle {}, parent), m_onTap(std::move(onTap))
{
    auto* row = new QHBoxLayout(child());
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(0);
    if (icon) {
        row->addWidget(icon, 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }
    AppText::Options options;
    options.fontWeight = 400;
    options.overflow = TextOverflow::visible;
    row->addWidget(new AppText(label, options), 1, Qt::AlignVCenter);
    // Less the 6 px above and below, 20 px remain for the icon and the label.
    child()->setFixedHeight(32);
    setCursor(Qt::PointingHandCursor);
}

void IconLabelMenuItem::mousePressEvent(QMouseEvent* e)
{
    m_pressed = true;
    e->accept();
}

void IconLabelMenuItem::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // A tap needs a press that began here and a release still inside the item; the flag is cleared
    // either way.
    if (!std::exchange(m_pressed, false) || !rect().contains(e->position().toPoint()))
        return;
    // The signal follows the callback, so the item must outlive it: a callback that removes the
    // item has to use deleteLater().
    if (m_onTap)
        m_onTap();
    Q_EMIT tapped();
}

} // namespace ltt

#include "moc_modal_panel.cpp"
