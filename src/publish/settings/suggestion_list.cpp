/*
 * Puts a strip one pixel high into the layout and opens a card of suggestion rows beneath it, on a
 * layer in the window's Overlay. The first show opens the card one event loop turn later; a click
 * beside the card or on a row closes it, and a click on the strip opens it again. The layer is the
 * parent of the card and its rows, so they go together, and m_layer is set while it is open, which
 * keeps a second one from being made.
 */
#include "publish/settings/suggestion_list.h"

#include "kit/avatars.h"
#include "kit/kit_widget.h"
#include "kit/overlay.h"
#include "kit/painting.h"
#include "kit/scroll_frame.h"
#include "kit/theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

struct SuggestionRowMetrics {
    static constexpr int kHeight = 52;
    static constexpr int kAvatar = 32;
    static constexpr int kPadding = 12;
    static constexpr int kGap = 10;
    static constexpr double kTitleSize = 14;
    static constexpr double kSubtitleSize = 12;
    static constexpr double kCardRadius = 6;
};

// Strings are taken as they are, since dump would put quotes around them. Other values are shown
// as their JSON text, so the number 1200 reads 1200, and null gives an empty text.
QString suggestionValueText(const Json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return toQString(value.get<std::string>());
    return toQString(value.dump());
}

// One suggestion: the avatar, the title over the subtitle, each one clipped line.
class SuggestionRow : public QWidget {
public:
    SuggestionRow(QString title, QString subtitle, const QString& avatarUrl, bool withAvatar, std::function<void()> onTap,
                  QWidget* parent)
        : QWidget(parent), m_title(std::move(title)), m_subtitle(std::move(subtitle)), m_onTap(std::move(onTap))
    {
        setFixedHeight(SuggestionRowMetrics::kHeight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        if (withAvatar) {
            m_avatar = new NetworkAvatar(avatarUrl, this);
            m_avatar->setFixedSize(SuggestionRowMetrics::kAvatar, SuggestionRowMetrics::kAvatar);
            m_avatar->move(SuggestionRowMetrics::kPadding, (SuggestionRowMetrics::kHeight - SuggestionRowMetrics::kAvatar) / 2);
            // Clicks on the picture fall through to the row, so the whole row picks.
            m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const AppColors& colors = appColors();
        if (underMouse())
            p.fillRect(rect(), colors.hover);
        int left = SuggestionRowMetrics::kPadding;
        // With a picture the text starts at 12 + 32 + 10 = 54, without one at 12. A row 300 wide
        // then leaves 300 - 54 - 12 = 234 pixels for the text.
        if (m_avatar)
            left += SuggestionRowMetrics::kAvatar + SuggestionRowMetrics::kGap;
        const int width = std::max(0, this->width() - left - SuggestionRowMetrics::kPadding);
        const QFont titleFont = uiFont(SuggestionRowMetrics::kTitleSize, 500);
        const QFont subtitleFont = uiFont(SuggestionRowMetrics::kSubtitleSize);
        const int titleHeight = QFontMetrics(titleFont).height();
        const int subtitleHeight = QFontMetrics(subtitleFont).height();
        const bool twoLines = !m_subtitle.isEmpty();
        // Centres the lines as a block with 2 pixels between them. With heights of 20 and 16 the
        // title starts at (52 - 20 - 16 - 2) / 2 = 7; a title alone starts at (52 - 20) / 2 = 16.
        const int top = twoLines ? (height() - titleHeight - subtitleHeight - 2) / 2 : (height() - titleHeight) / 2;
        // The text is drawn into a far wider rectangle, and this clip is what cuts a long line at
        // the right padding.
        p.setClipRect(QRect(left, 0, width, height()));
        p.setFont(titleFont);
        p.setPen(colors.text);
        p.drawText(QRect(left, top, 10000, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        if (!twoLines)
            return;
        p.setFont(subtitleFont);
        p.setPen(colors.secondaryText);
        p.drawText(QRect(left, top + titleHeight + 2, 10000, subtitleHeight), Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
    }
    // An ignored press would travel up to SuggestionLayer, which closes the list on a press, and
    // the row would be gone before its release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    // The row keeps the mouse while the button is down, so a release elsewhere also arrives here;
    // dragging off the row before letting go picks nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    QString m_title;
    QString m_subtitle;
    std::function<void()> m_onTap;
    NetworkAvatar* m_avatar = nullptr;
};

// The card with its shadow; the shadow needs room around the rows.
class SuggestionCard : public QWidget {
public:
    explicit SuggestionCard(QWidget* parent) : QWidget(parent) {}
    // Static because showSuggestionOverlay needs the shadow margin before there is a card. It is
    // worked out anew at each call and so follows the current theme.
    static BoxDecoration decoration()
    {
        BoxDecoration look = shadowBoxDecoration(appColors().card, applicationTheme().colorScheme.shadow);
        look.radius = SuggestionRowMetrics::kCardRadius;
        look.blur = 8; // elevation 4
        look.borderColor = appColors().border;
        look.borderWidth = isDarkTheme() ? 1 : 0;
        return look;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int margin = shadowMargin(decoration());
        paintBoxDecoration(p, QRectF(rect()).adjusted(margin, margin, -margin, -margin), decoration());
    }
};

// The transparent layer over the window: a click beside the card closes the list.
class SuggestionLayer : public QWidget {
public:
    SuggestionLayer(std::function<void()> onDismiss) : m_onDismiss(std::move(onDismiss))
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_onDismiss)
            m_onDismiss();
    }

private:
    std::function<void()> m_onDismiss;
};

} // namespace

// The strip takes almost no height but the full width, because the card copies its width and hangs
// from its lower edge.
SuggestionList::SuggestionList(SuggestionListSettings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings))
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The layer is not a child of this list and its callbacks point back here, so it must not outlive
// the list.
SuggestionList::~SuggestionList()
{
    removeSuggestionOverlay();
}

QWidget* SuggestionList::card() const
{
    return m_layer ? m_layer->findChild<QWidget*>(QStringLiteral("suggestionCard")) : nullptr;
}

QList<QWidget*> SuggestionList::rows() const
{
    QList<QWidget*> found;
    if (QWidget* shown = card()) {
        for (QWidget* row : shown->findChildren<QWidget*>(QStringLiteral("suggestionRow")))
            found << row;
    }
    return found;
}

QString SuggestionList::titleOf(const Json& item) const
{
    return suggestionValueText(jsonMember(item, toStd(m_settings.titleKey)));
}

// Without a subtitle key just the trailing text is left. If that is empty too, the row draws its
// title alone, centred.
QString SuggestionList::subtitleOf(const Json& item) const
{
    const QString value = m_settings.subtitleKey.isEmpty() ? QString() : suggestionValueText(jsonMember(item, toStd(m_settings.subtitleKey)));
    return value + m_settings.trailingText;
}

void SuggestionList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only after the first frame, when the strip has its place in the window: a list the user
    // closed does not come back by itself when its page is shown again.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The list is the timer's context object, so one deleted before the timer fires opens nothing.
    // The visibility check covers a list that has been hidden in the meantime but not yet deleted.
    QTimer::singleShot(0, this, [this] {
            if (isVisible())
                showSuggestionOverlay();
        });
}

void SuggestionList::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    showSuggestionOverlay();
}

// Returns quietly when a layer is already open or the window has no overlay. The rows are built
// from the settings at each opening.
void SuggestionList::showSuggestionOverlay()
{
    if (m_layer)
        return;
    Overlay* overlay = Overlay::of(this);
    if (!overlay || !overlay->window())
        return;
    QWidget* window = overlay->window();
    auto* layer = new SuggestionLayer([this] { removeSuggestionOverlay(); });
    // A click in the list leaves the focus where the user is typing: the text box sends its
    // text when it loses the focus, and a pick goes on writing into it.
    if (QWidget* typing = QApplication::focusWidget(); typing && typing->window() == window) {
        // On a click Qt walks up the parents to the first widget that accepts click focus. That
        // search now ends at the layer, whose proxy is the box that already has the focus.
        layer->setFocusPolicy(Qt::ClickFocus);
        layer->setFocusProxy(typing);
    }
    m_layer = layer;
    overlay->insert(layer, true);

    const int margin = shadowMargin(SuggestionCard::decoration());
    auto* card = new SuggestionCard(layer);
    card->setObjectName(QStringLiteral("suggestionCard"));
    const QPoint anchor = mapTo(window, QPoint(0, height()));
    // The card is larger than the box it paints by the shadow margin on each side. With a margin
    // of 10, an anchor at 100, 200, a width of 300 and a list height of 240, the widget is 320 by
    // 260 at 90, 190, and the painted box is 300 by 240 exactly at the anchor.
    card->setGeometry(anchor.x() - margin, anchor.y() - margin, width() + 2 * margin, m_settings.listHeight + 2 * margin);
    auto* frame = new QVBoxLayout(card);
    frame->setContentsMargins(margin, margin + 4, margin, margin + 4);
    auto* scroll = makeTransparentScrollArea(card);
    // A click in the list must leave the focus in the text box, which sends its text when it
    // loses it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool withAvatar = !m_settings.avatarKey.isEmpty();
    // Items that are not an array give an empty card.
    if (m_settings.items.is_array()) {
        for (const Json& item : m_settings.items) {
            const QString title = titleOf(item);
            const QString avatar = withAvatar ? jsonString(item, toStd(m_settings.avatarKey)) : QString();
            auto* row = new SuggestionRow(title, subtitleOf(item), avatar, withAvatar,
                                          [this, item] {
                                              // The pick may rebuild the field and delete this list.
                                              const auto pick = m_settings.onPick;
                                              // The layer is closed before the pick runs, since
                                              // the list may not be usable afterwards. Closing
                                              // only schedules the deletion, so this row and the
                                              // item it captured last until the click has been
                                              // handled.
                                              removeSuggestionOverlay();
                                              if (pick)
                                                  pick(item);
                                          },
                                          body);
            row->setObjectName(QStringLiteral("suggestionRow"));
            column->addWidget(row);
        }
    }
    // Takes up the spare height, so a few rows stay at the top of the card.
    column->addStretch();
    scroll->setWidget(body);
    scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    frame->addWidget(scroll);
    card->show();
}

void SuggestionList::removeSuggestionOverlay()
{
    if (!m_layer)
        return;
    // The overlay forgets an entry when it is destroyed; asking for the overlay here could make
    // one for a window that is being torn down.
    QWidget* layer = m_layer;
    // Cleared first, so the list counts as closed at once and can open a new layer while the old
    // one waits for deletion. That deletion is deferred because the call can come from a mouse
    // handler of the layer or of one of its rows.
    m_layer = nullptr;
    layer->hide();
    layer->deleteLater();
}

} // namespace ltt::publish

#include "moc_suggestion_list.cpp"
