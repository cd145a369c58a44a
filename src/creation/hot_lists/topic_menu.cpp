/*
 * Builds the drop-down that hands a hot topic's title to a creation mode, and the button that
 * opens it. The popover's builder makes one row per entry of topicHandOffMenu(), a click on a row
 * sends the entry's type through the pick callback, and AICreationButton passes that type on to
 * handOffTopic with the title. The row callbacks hold guarded pointers to the popover and the
 * anchor, because either may be gone by the time they are used.
 */
#include "creation/hot_lists/topic_menu.h"

#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/popover.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::hotlists {

namespace {

// The column is returned without a parent, so the receiver has to take it over. The rows copy
// `pick` rather than refer to it, as they are clicked long after this function has returned.
QWidget* topicMenuContent(int entryHeight, const std::function<void(AICreationType)>& pick)
{
    using MenuM = TopicMenuMetrics;
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("topicHandOffMenu"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const TopicHandOffEntry& entry : topicHandOffMenu()) {
        auto* iconBox = new QWidget;
        iconBox->setFixedSize(MenuM::kIconBox, MenuM::kIconBox);
        auto* icon = new SvgIcon(entry.icon, MenuM::kIcon, std::nullopt, IconBlendMode::srcIn, iconBox);
        // There is no layout in the box, so the icon is centred by hand: (16 - 12) / 2 leaves 2
        // pixels on each side.
        icon->setGeometry((MenuM::kIconBox - MenuM::kIcon) / 2, (MenuM::kIconBox - MenuM::kIcon) / 2, MenuM::kIcon, MenuM::kIcon);
        HoverMenuRow::Options row;
        row.height = entryHeight;
        row.radius = 8;
        row.leading = iconBox;
        row.padding = QMargins(8, 8, 8, 8);
        auto* item = new HoverMenuRow(entry.text, [pick, type = entry.type] { pick(type); }, row, column);
        item->setObjectName(QStringLiteral("topicHandOff_") + enumName(entry.type));
        item->label()->setFontSize(MenuM::kTextSize);
        item->label()->setColor(applicationTheme().bodyMedium.color);
        layout->addWidget(item);
    }
    return column;
}

} // namespace

AppPopover* attachTopicMenu(QWidget* anchor, int entryHeight, std::function<void(AICreationType)> pick)
{
    AppPopover::Options options;
    options.direction = PopoverDirection::bottomWithLeftAligned;
    // The size hint is read once, when the menu is attached. A hint 32 pixels high gives 24 - 32 =
    // -8, a shift of 8 pixels upwards; a later change of the anchor's height is not followed.
    options.offset = QPoint(0, TopicMenuMetrics::kMenuBelow - anchor->sizeHint().height());
    options.constraints = {220, 300, 0, 600};
    options.clickHandler = PopoverClickHandler::gestureDetector;
    options.margin = QMargins(4, 4, 4, 4);
    // The popover is named to its own builder once it exists, so that a pick can close it.
    auto self = std::make_shared<QPointer<AppPopover>>();
    QPointer<QWidget> anchorGuard = anchor;
    auto* popover = new AppPopover(anchor, [self, anchorGuard, entryHeight, pick] {
        return topicMenuContent(entryHeight, [self, anchorGuard, pick](AICreationType type) {
            // Closed on the next turn: the tap that picked is still being delivered to the menu.
            QTimer::singleShot(0, [self] {
                if (*self)
                    (*self)->dismiss();
            });
            // This runs within the click itself, while the dismissal still waits for the event
            // loop. A destroyed anchor drops the pick, because the callback may refer to the
            // anchor's owner, as the one of AICreationButton does.
            if (anchorGuard)
                pick(type);
        });
    }, options, anchor);
    *self = popover;
    return popover;
}

AICreationButton::AICreationButton(std::function<QString()> title, std::function<QColor()> textColor, QWidget* parent)
    : QWidget(parent)
{
    using MenuM = TopicMenuMetrics;
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    AppText::Options textOptions;
    textOptions.fontSize = 13;
    textOptions.fontWeight = 500;
    auto* text = new AppText(QStringLiteral("AI 创作"), textOptions, content);
    auto* mark = new SvgIcon(QStringLiteral("assets/icons/kit/chevron_down.svg"), 16, std::nullopt, IconBlendMode::srcIn, content);
    row->addWidget(text);
    row->addWidget(mark);
    RoundedTextButton::Options look;
    look.height = MenuM::kButtonHeight;
    look.padding = QMargins(14, 0, 14, 0);
    look.radius = 8;
    m_button = new RoundedTextButton(content, {}, look, this);
    m_button->setObjectName(QStringLiteral("aiCreationButton"));
    setClickCursor(m_button);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    // Starts from the button's present options and changes only the two colours, so that height,
    // padding and radius survive a theme change. It reads m_button, which therefore has to be
    // created first.
    const auto applyLook = [this, text, mark, textColor] {
        const QColor colour = textColor ? textColor() : applicationTheme().primaryColor;
        text->setColor(colour);
        mark->setColor(colour);
        RoundedTextButton::Options o = m_button->options();
        o.borderColor = appColors().border;
        o.hoverColor = appColors().hover;
        m_button->setOptions(o);
    };
    applyLook();
    onThemeChanged(this, applyLook);
    // The title function is asked at the moment of the pick, so the hand-off carries the title as
    // it is then, not as it was at construction. Without a function the title is empty.
    m_menu = attachTopicMenu(m_button, MenuM::kListEntryHeight, [this, title = std::move(title)](AICreationType type) {
        handOffTopic(this, type, title ? title() : QString());
    });
}

QWidget* AICreationButton::button() const
{
    return m_button;
}

} // namespace ltt::hotlists

#include "moc_topic_menu.cpp"
