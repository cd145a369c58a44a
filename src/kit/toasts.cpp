/*
 * Shows brief notices as cards stacked in one layer per window, and modal spinners over a dimmed
 * window. A toast request first reaches the observer, then the window's ToastLayer, made on first
 * use, which takes a new ToastCard. From there the card runs itself: its timer starts the
 * fade-out, the end of the fade deletes it, and its destructor calls back into the layer, which
 * drops it and closes the gap. The observer and the list of open loading dialogs are process-wide,
 * while toasts are found through the widget tree of their window.
 */
#include "kit/toasts.h"
#include "kit/toast_observer.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/overlay.h"
#include "kit/painting.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace ltt {

namespace {

// Written by setToastArea and read back by ToastLayer::areaCentre as a dynamic property, so a
// plain QWidget can be marked without a type of its own.
constexpr const char* kToastAreaProperty = "lttToastArea";

struct ToastMetrics {
    // Transparent room on each side of a card in which its shadow is painted. Card margins,
    // painting and stacking all count with it, so they must share this one value.
    static constexpr int kShadow = 14;
    static constexpr int kRadius = 8;
    static constexpr int kMaxWidth = 460;
    static constexpr int kBottomMargin = 48;
    static constexpr int kFadeMs = 160;
};

QString toastIcon(ToastKind kind)
{
    switch (kind) {
    case ToastKind::success: return QStringLiteral("assets/icons/kit/toast_success.svg");
    case ToastKind::error: return QStringLiteral("assets/icons/kit/toast_error.svg");
    case ToastKind::info: return QStringLiteral("assets/icons/kit/toast_info.svg");
    case ToastKind::warning: return QStringLiteral("assets/icons/kit/toast_warning.svg");
    }
    return {};
}

// One toast, which ends its own life: the timer or the layer calls dismiss(), and the fade that
// follows deletes it. Timer, effect and animations are its children, so none outlives it.
class ToastCard : public QWidget {
public:
    ToastCard(ToastKind kind, const QString& message, int durationMs, QWidget* parent)
        : QWidget(parent), m_kind(kind), m_message(message), m_durationMs(durationMs)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(this);
        const int s = ToastMetrics::kShadow;
        // Each margin holds the shadow room plus the visible padding: the left one is 14 + 14 =
        // 28, of which 14 lie inside the painted card.
        row->setContentsMargins(s + 14, s + 10, s + 16, s + 10);
        row->setSpacing(10);
        row->addWidget(new SvgIcon(toastIcon(kind), 18, std::nullopt, IconBlendMode::none, this), 0, Qt::AlignVCenter);
        AppText::Options options;
        options.maxLines = 3;
        options.overflow = TextOverflow::ellipsis;
        options.fontSize = 14;
        auto* text = new AppText(message, options, this);
        text->setMaximumWidth(ToastMetrics::kMaxWidth);
        // A short message keeps its natural width; one whose hint is 700 gets minimum and maximum
        // both at 460, so the layout cannot squeeze it narrower.
        text->setMinimumWidth(qMin(ToastMetrics::kMaxWidth, text->sizeHint().width()));
        row->addWidget(text, 1, Qt::AlignVCenter);
        setObjectName(QStringLiteral("toast"));

        m_effect = new QGraphicsOpacityEffect(this);
        m_effect->setOpacity(0);
        setGraphicsEffect(m_effect);
        // Once fully opaque the effect is switched off, so the card paints directly instead of
        // through an offscreen image; dismiss() switches it on again.
        fade(1.0, [this] { m_effect->setEnabled(false); });
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] { dismiss(); });
        // The time counts from construction, fade-in included; the 160 ms fade-out comes on top,
        // so a 3000 ms toast is gone after about 3160 ms.
        timer->start(durationMs);
    }

    // Called while the card is still a card: QWidget's own destroyed signal comes when only its
    // QWidget part is left, too late for the layer's guarded pointers to the card to be compared.
    ~ToastCard() override
    {
        if (onGone)
            onGone();
    }

    // Set by ToastLayer::add and run from the destructor; the layer clears it when it is destroyed
    // first.
    std::function<void()> onGone;

    ShownToast record() const { return {m_kind, m_message, m_durationMs}; }
    bool leaving() const { return m_leaving; }

    void dismiss()
    {
        // The timer and ToastLayer::dismiss can both get here; only the first call starts a fade
        // and a deletion.
        if (m_leaving)
            return;
        m_leaving = true;
        // The fade-in left the effect disabled, and changing the opacity of a disabled effect
        // would show nothing.
        m_effect->setEnabled(true);
        // Deletion waits for the event loop, because this runs inside a signal of an animation the
        // card owns.
        fade(0.0, [this] { deleteLater(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const auto& theme = applicationTheme();
        BoxDecoration decoration;
        decoration.fill = theme.cardColor;
        decoration.radius = ToastMetrics::kRadius;
        decoration.shadow = theme.colorScheme.shadow;
        decoration.blur = ToastMetrics::kShadow;
        decoration.borderColor = withAlpha(appColors().border, theme.isDark() ? 0.9 : 0.45);
        decoration.borderWidth = 1;
        const int s = ToastMetrics::kShadow;
        // The card fills the widget less the shadow room: a widget of 200 × 66 paints a card of
        // 172 × 38.
        paintBoxDecoration(p, QRectF(rect()).adjusted(s, s, -s, -s), decoration);
    }

private:
    void fade(double to, std::function<void()> done)
    {
        auto* animation = new QPropertyAnimation(m_effect, "opacity", this);
        animation->setDuration(ToastMetrics::kFadeMs);
        // With no start value set, the animation begins at the current opacity, so a card
        // dismissed halfway through its fade-in fades from there without a jump.
        animation->setEndValue(to);
        connect(animation, &QPropertyAnimation::finished, this, std::move(done));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    ToastKind m_kind;
    QString m_message;
    int m_durationMs;
    bool m_leaving = false;
    QGraphicsOpacityEffect* m_effect;
};

// The column of toasts at the bottom centre of one window; it takes no pointer events. The
// cards are stacked by hand so that their shadow rooms overlap and 8 px of air stays between them.
class ToastLayer : public QWidget {
public:
    static constexpr int kGap = 8;

    explicit ToastLayer(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("toastLayer"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        // The layer does not resize with its window by itself; the filter lets it move when the
        // window changes size.
        window->installEventFilter(this);
    }
    // The cards go with the layer; their last signals must not lay out a layer being destroyed.
    ~ToastLayer() override
    {
        m_dying = true;
        for (const auto& card : m_cards) {
            if (card)
                card->onGone = nullptr;
        }
    }

    static ToastLayer* of(QWidget* window)
    {
        if (auto* layer = window->findChild<ToastLayer*>(QStringLiteral("toastLayer"), Qt::FindDirectChildrenOnly))
            return layer;
        auto* layer = new ToastLayer(window);
        Overlay::of(window)->insert(layer, false, OverlayLevel::top);
        return layer;
    }

    void add(ToastCard* card)
    {
        m_cards.insert(m_cards.begin(), card); // newest on top
        card->onGone = [this, card] {
            // The destructor of the card runs this, so the guarded pointer is not null yet and is
            // matched by address. The entry must go before place(), which would otherwise still
            // give the dying card a slot.
            std::erase_if(m_cards, [card](const QPointer<ToastCard>& c) { return c.isNull() || c == card; });
            place();
        };
        // A child added to an already visible parent stays hidden until it is shown itself.
        card->show();
        show();
        place();
    }

    void dismiss(const QString& message)
    {
        // Cards leave m_cards only when destroyed, and dismiss() merely starts the fade, so the
        // list does not change under this loop. Duplicates of the message all go.
        for (const auto& card : m_cards) {
            if (card && card->record().message == message)
                card->dismiss();
        }
    }

    std::vector<ShownToast> shown() const
    {
        std::vector<ShownToast> out;
        for (const auto& card : m_cards) {
            // A card fading out still takes up room in the column but no longer counts as shown.
            if (card && !card->leaving())
                out.push_back(card->record());
        }
        return out;
    }

    // Sizes the layer to its cards, then stacks them. Cards of 68 and 88 px show 40 and 60 px
    // between their shadow rooms: they land at y = 0 and y = 48, the layer is 136 px high, and the
    // visible edges at 54 and 62 leave the 8 px gap.
    void place()
    {
        if (m_dying)
            return;
        QWidget* window = parentWidget();
        const int s = ToastMetrics::kShadow;
        int width = 0, height = 0;
        for (const auto& card : m_cards) {
            if (!card)
                continue;
            card->adjustSize();
            width = qMax(width, card->width());
            height += card->height() - 2 * s + kGap;
        }
        // Takes off the gap after the last card and adds the outer shadow rooms; without cards the
        // height stays 0 and the layer shrinks to 1 × 1.
        height = height > 0 ? height - kGap + 2 * s : 0;
        resize(qMax(width, 1), qMax(height, 1));
        int y = 0;
        for (const auto& card : m_cards) {
            if (!card)
                continue;
            card->move((width - card->width()) / 2, y);
            y += card->height() - 2 * s + kGap;
        }
        const int centre = areaCentre(window);
        // Keeps the layer inside the window; if it is wider than the window the upper bound
        // becomes 0 and it starts at the left edge.
        const int left = qBound(0, centre - this->width() / 2, qMax(0, window->width() - this->width()));
        // Adding the shadow room puts the visible edge of the lowest card, not its shadow, 48 px
        // above the window's bottom.
        move(left, window->height() - this->height() - ToastMetrics::kBottomMargin + s);
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        // The event is only observed; returning true would keep the window from handling it.
        return false;
    }

private:
    // The horizontal centre in window coordinates of the first marked area that is visible, or of
    // the window when there is none. It is looked up at each layout, so hidden panes drop out.
    static int areaCentre(QWidget* window)
    {
        const auto candidates = window->findChildren<QWidget*>();
        for (QWidget* area : candidates) {
            if (area->property(kToastAreaProperty).toBool() && area->isVisible())
                return area->mapTo(window, area->rect().center()).x();
        }
        return window->width() / 2;
    }

    // Newest first. The cards are owned as child widgets; these pointers only follow them.
    std::vector<QPointer<ToastCard>> m_cards;
    bool m_dying = false;
};

// A modal spinner over a barrier that taps do not pass and do not dismiss.
class LoadingDialog : public QWidget {
public:
    explicit LoadingDialog(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("loadingDialog"));
        setAttribute(Qt::WA_TranslucentBackground);
        m_spinner = new Spinner(30, 2.5, std::nullopt, this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 102));
        const QRectF card(width() / 2.0 - 44, height() / 2.0 - 44, 88, 88);
        BoxDecoration decoration = shadowBoxDecoration(applicationTheme().cardColor, applicationTheme().colorScheme.shadow);
        decoration.radius = 12;
        paintBoxDecoration(p, card, decoration);
    }
    void resizeEvent(QResizeEvent*) override
    {
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    }
    // An ignored mouse event would travel on to the parent widget; accepting it ends it here.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    Spinner* m_spinner;
};

ToastObserver& toastObserver()
{
    static ToastObserver observer;
    return observer;
}

// Oldest first, across all windows. A dialog destroyed along with its window leaves a null entry,
// which readers must skip or remove.
std::vector<QPointer<LoadingDialog>>& loadingDialogs()
{
    static std::vector<QPointer<LoadingDialog>> open;
    return open;
}

} // namespace

void setToastObserver(ToastObserver observer)
{
    toastObserver() = std::move(observer);
}

void showToast(const QWidget* context, ToastKind kind, const QString& message, int seconds)
{
    // Works on a copy, so the observer may replace or remove itself while it runs.
    if (const ToastObserver observer = toastObserver())
        observer(kind, message);
    Overlay* overlay = Overlay::forContext(context);
    if (!overlay) {
        logInfo(QStringLiteral("[Toast] %1").arg(message));
        return;
    }
    ToastLayer* layer = ToastLayer::of(overlay->window());
    // Zero or negative seconds still give a toast of 1000 ms.
    layer->add(new ToastCard(kind, message, qMax(1, seconds) * 1000, layer));
}

void showSuccessToast(const QWidget* context, const QString& message) { showToast(context, ToastKind::success, message); }
void showSuccessToast(const QString& message) { showToast(nullptr, ToastKind::success, message); }
void showErrorToast(const QWidget* context, const QString& message, int seconds)
{
    showToast(context, ToastKind::error, message, seconds);
}
void showErrorToast(const QString& message, int seconds) { showToast(nullptr, ToastKind::error, message, seconds); }
void showInfoToast(const QWidget* context, const QString& message) { showToast(context, ToastKind::info, message); }
void showInfoToast(const QString& message) { showToast(nullptr, ToastKind::info, message); }
void showWarningToast(const QWidget* context, const QString& message) { showToast(context, ToastKind::warning, message); }
void showWarningToast(const QString& message) { showToast(nullptr, ToastKind::warning, message); }

void setToastArea(QWidget* area)
{
    area->setProperty(kToastAreaProperty, true);
}

void dismissToasts(const QWidget* context, const QString& message)
{
    Overlay* overlay = Overlay::forContext(context);
    if (!overlay)
        return;
    // Searches instead of calling ToastLayer::of, so that a window without toasts does not get a
    // layer just for being asked.
    if (auto* layer = overlay->window()->findChild<ToastLayer*>(QStringLiteral("toastLayer"), Qt::FindDirectChildrenOnly))
        layer->dismiss(message);
}

std::vector<ShownToast> shownToasts(const QWidget* window)
{
    Overlay* overlay = Overlay::forContext(window);
    if (!overlay)
        return {};
    auto* layer = overlay->window()->findChild<ToastLayer*>(QStringLiteral("toastLayer"), Qt::FindDirectChildrenOnly);
    return layer ? layer->shown() : std::vector<ShownToast> {};
}

// Calls add up: two of them stack two dialogs, and each needs its own hideLoadingDialog.
void showLoadingDialog(const QWidget* context)
{
    Overlay* overlay = Overlay::forContext(context);
    if (!overlay)
        return;
    auto* dialog = new LoadingDialog(overlay->window());
    overlay->insert(dialog, true);
    loadingDialogs().push_back(dialog);
}

void hideLoadingDialog(const QWidget* context)
{
    Overlay* overlay = Overlay::forContext(context);
    auto& open = loadingDialogs();
    // Null entries go first, since the loop below dereferences each one it visits.
    std::erase_if(open, [](const QPointer<LoadingDialog>& d) { return d.isNull(); });
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (!overlay || (*it)->parentWidget() == overlay->window()) {
            LoadingDialog* dialog = *it;
            // A reverse iterator's base lies one element past it, hence the step: with two entries
            // and `it` on the second, std::next(it).base() points at the second.
            open.erase(std::next(it).base());
            // Hidden at once, as the deletion waits for the event loop.
            dialog->hide();
            dialog->deleteLater();
            return;
        }
    }
}

int openLoadingDialogCount(const QWidget* context)
{
    Overlay* overlay = Overlay::forContext(context);
    int count = 0;
    for (const auto& d : loadingDialogs()) {
        // With no overlay found, the dialogs of all windows count.
        if (d && (!overlay || d->parentWidget() == overlay->window()))
            ++count;
    }
    return count;
}

} // namespace ltt
