/*
 * Turns a Studio value into a scrollable tree of cards and labels. StudioOverviewPanel keeps the
 * studio and two callbacks, and rebuild() makes the whole tree from them again whenever
 * setStudio() brings a different studio or the palette changes. Widgets here can therefore read
 * their colours once, while being built. A tap on a figure ends in OverviewStatCard, which runs
 * the callback it was given, while StudioStatCard inside it only handles the hover tint. The
 * pointers kept for the accessors refer to the current tree, so each rebuild resets them before it
 * fills them again.
 */
#include "studio/studios/ui/studio_overview_panel.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/scroll_frame.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "studio/members/member_display.h"
#include "studio/studios/studio_format.h"
#include "studio/studios/ui/studio_views.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ltt::studio {

namespace {

// The colours with initial values are the same in both themes. The green and age colours start as
// invalid QColors and are filled in by current(), so take the set from there rather than
// default-constructing it.
struct OverviewColours {
    QColor blue {0, 122, 255};
    QColor teal {16, 185, 129};
    QColor green;
    QColor grey {142, 142, 147};
    QColor age;

    static OverviewColours current()
    {
        OverviewColours c;
        const bool dark = studioPalette().dark;
        c.green = dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
        c.age = dark ? QColor(90, 200, 250) : QColor(88, 86, 214);
        return c;
    }
};

// Makes a label that ends in an ellipsis once the text exceeds the given number of lines. It has
// no parent yet; the layout it is added to hands it to the card.
AppText* text(const QString& value, double size, int weight, QColor colour, int lines = 1)
{
    AppTextOptions options;
    options.fontSize = size;
    options.fontWeight = weight;
    options.color = colour;
    options.maxLines = lines;
    options.overflow = TextOverflow::ellipsis;
    return new AppText(value, options);
}

// The icon in a box of its colour at 10 %.
QWidget* iconBox(const QString& icon, const QColor& colour, int box, int iconSize)
{
    auto* frame = new QWidget;
    frame->setFixedSize(box, box);
    frame->setAttribute(Qt::WA_StyledBackground);
    // Alpha is written on the 0 to 255 scale, where 26 is about 10 %. The corner radius follows
    // the box: 9 px for a box of 36, 7 px for one of 28.
    frame->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,26); border-radius: %4px;")
                             .arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(box / 4));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SvgIcon(IconAsset(icon), iconSize, colour, IconBlendMode::srcIn), 0, Qt::AlignCenter);
    return frame;
}

// Appends the icon row and the three labels to a card's column. The plain and the hover card both
// use it, so they differ only in the arrow box.
void fillStatContent(QVBoxLayout* column, const OverviewStatCardData& data, bool withArrow)
{
    const StudioPalette& palette = studioPalette();
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(iconBox(data.icon, data.colour, 36, 20));
    top->addStretch(1);
    if (withArrow) {
        auto* arrow = iconBox(QStringLiteral("assets/icons/studio/arrow_up_right.svg"), data.colour, 28, 16);
        // setStyleSheet() replaces the whole sheet, so the border is appended to the one iconBox()
        // wrote. That works because the sheet is a bare list of declarations ending in a
        // semicolon. Alpha 51 of 255 is 20 %.
        arrow->setStyleSheet(arrow->styleSheet() + QStringLiteral("border: 1px solid rgba(%1,%2,%3,51);")
                                                       .arg(data.colour.red()).arg(data.colour.green()).arg(data.colour.blue()));
        // Beside the 36 px icon box the 28 px arrow box would otherwise be centred vertically.
        top->addWidget(arrow, 0, Qt::AlignTop);
    }
    column->addLayout(top);
    column->addWidget(text(data.title, 14, 500, palette.secondaryText));
    column->addWidget(text(data.value, 24, 700, palette.text));
    column->addWidget(text(data.subtitle, 12, 400, palette.secondaryText));
}

// The round avatar of a team row: the picture, the status dot at its lower right.
QWidget* teamAvatar(const StudioMember& member)
{
    auto* box = new QWidget;
    box->setFixedSize(44, 44);
    auto* picture = new MemberPicture(MemberPicture::Shape::circle, 0, box);
    picture->setGeometry(0, 0, 44, 44);
    picture->setMember(member);
    class Dot : public QWidget {
    public:
        Dot(QColor colour, QWidget* parent) : QWidget(parent), m_colour(std::move(colour)) {}

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(studioPalette().dark ? QColor(0x2C, 0x2C, 0x2E) : Qt::white, 2));
            p.setBrush(m_colour);
            // The 2 px pen is centred on the outline, so an inset of 1 keeps the whole ring inside
            // the widget.
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }

    private:
        QColor m_colour;
    };
    auto* dot = new Dot(memberStatusQColor(member.status), box);
    // Offset 32 plus 12 px reaches 44, the edge of the box. The dot is created after the picture
    // and so is stacked above it.
    dot->setGeometry(32, 32, 12, 12);
    return box;
}

} // namespace

OverviewStatCard::OverviewStatCard(OverviewStatCardData data, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_data(std::move(data)), m_onTap(std::move(onTap))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Tests the member, since the parameter has been moved from by now. StudioStatCard overrides
    // neither press nor release, which leaves the tap to this widget.
    if (m_onTap) {
        layout->addWidget(new StudioStatCard(m_data, studioPalette().dark));
        setClickCursor(this);
    } else {
        auto* card = new StudioCard;
        // The cast relies on the StudioCard constructor, which installs a QVBoxLayout.
        fillStatContent(static_cast<QVBoxLayout*>(card->layout()), m_data, false);
        layout->addWidget(card);
    }
}

void OverviewStatCard::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes this widget receive the matching release. Without a tap action the
    // press is ignored and goes on to the parent.
    event->setAccepted(bool(m_onTap));
}

void OverviewStatCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the card before the release does not count as a tap, nor does
    // another button.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}

StudioStatCard::StudioStatCard(const OverviewStatCardData& data, bool dark, QWidget* parent)
    : QWidget(parent), m_data(data), m_dark(dark), m_card(new StudioCard(this)), m_fade(new QVariantAnimation(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    fillStatContent(static_cast<QVBoxLayout*>(m_card->layout()), m_data, true);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_fade->setDuration(150);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(m_dark ? 0.12 : 0.06);
    // The animated value is the tint's alpha. Halfway through the fade, at 75 ms, it is 0.06 in
    // the dark theme and 0.03 in the light one.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_card->setTint(withAlpha(m_data.colour, v.toDouble()));
    });
}

void StudioStatCard::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    m_fade->setDirection(QAbstractAnimation::Forward);
    m_fade->start();
}

void StudioStatCard::leaveEvent(QEvent*)
{
    m_hovered = false;
    // start() does nothing on a running animation, so a pointer that leaves 50 ms into the fade
    // turns it round from a third of its strength instead of making it jump.
    m_fade->setDirection(QAbstractAnimation::Backward);
    m_fade->start();
}

StudioOverviewPanel::StudioOverviewPanel(Studio studio, std::function<void()> onViewMembers,
                                         std::function<void()> onViewTasks, QWidget* parent)
    : QWidget(parent),
      m_studio(std::move(studio)),
      m_onViewMembers(std::move(onViewMembers)),
      m_onViewTasks(std::move(onViewTasks))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // rebuild() adds its scroll area to layout(), so the panel's layout has to exist first.
    rebuild();
    // Labels and icons took their colours when they were built, so a repaint alone would keep the
    // old theme.
    onStudioPaletteChanged(this, [this] { rebuild(); });
}

void StudioOverviewPanel::setStudio(Studio studio)
{
    // A rebuild starts with a new scroll area at the top; skipping it for an equal studio keeps
    // the reader's scroll position.
    if (studio == m_studio)
        return;
    m_studio = std::move(studio);
    rebuild();
}

// Reads the labels recorded by buildTeam(), so it covers the rows on display, at most kTeamRows,
// and is empty for a studio without members.
QStringList StudioOverviewPanel::teamRowNames() const
{
    QStringList names;
    for (const AppText* t : m_teamNames)
        names << t->text();
    return names;
}

void StudioOverviewPanel::rebuild()
{
    // The old tree is hidden at once, so it takes no room in the layout beside the new one.
    // Deferred deletion keeps it alive until control is back in the event loop, which matters when
    // a callback of one of its own cards leads to this rebuild.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // These point into the old tree. They must be cleared before the cards are built, since
    // building appends to both lists, and m_more is set again only when there are members beyond
    // the rows shown.
    m_stats.clear();
    m_teamNames.clear();
    m_more = nullptr;

    auto* scroll = makeTransparentScrollArea();
    scroll->setWidgetResizable(true);
    applyListScrollBehaviour(scroll);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    column->addWidget(buildHeader());

    const OverviewColours c = OverviewColours::current();
    const bool active = m_studio.status == StudioStatus::active;
    // Records each card as it is made, so statCards() lists them in display order: the first row,
    // then the second. An empty action yields a plain card.
    const auto card = [this](OverviewStatCardData data, std::function<void()> onTap) {
        auto* made = new OverviewStatCard(std::move(data), std::move(onTap));
        m_stats.push_back(made);
        return made;
    };
    // Equal stretch factors split this row into thirds and the next one into halves.
    auto* first = new QHBoxLayout;
    first->setSpacing(16);
    first->addWidget(card({QStringLiteral("团队成员"), QString::number(m_studio.members.size()),
                           QString::number(m_studio.onlineMemberCount()) + QStringLiteral("人在线"),
                           QStringLiteral("assets/icons/studio/users.svg"), c.blue},
                          m_onViewMembers), 1);
    first->addWidget(card({QStringLiteral("完成任务"), QString::number(m_studio.completedTasksCount),
                           QStringLiteral("累计完成"), QStringLiteral("assets/icons/studio/trophy.svg"), c.green},
                          m_onViewTasks), 1);
    first->addWidget(card({QStringLiteral("协作模式"), QStringLiteral("智能协作"), QStringLiteral("智能协作"),
                           QStringLiteral("assets/icons/studio/sparkles.svg"), c.teal},
                          {}), 1);
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(16);
    second->addWidget(card({QStringLiteral("运行状态"), active ? QStringLiteral("在线") : QStringLiteral("离线"),
                            formatStudioActiveAgo(m_studio.updatedAt),
                            active ? QStringLiteral("assets/icons/studio/online.svg")
                                   : QStringLiteral("assets/icons/studio/offline.svg"),
                            active ? c.green : c.grey},
                           {}), 1);
    second->addWidget(card({QStringLiteral("创建时间"), formatStudioCreatedAge(m_studio.createdAt),
                            QStringLiteral("工作室历史"), QStringLiteral("assets/icons/studio/clock.svg"), c.age},
                           {}), 1);
    column->addLayout(second);

    // The team card gets two thirds of the width. Top alignment lets each card keep its own height
    // instead of stretching to the taller one.
    auto* lower = new QHBoxLayout;
    lower->setSpacing(20);
    lower->addWidget(buildTeam(), 2, Qt::AlignTop);
    lower->addWidget(buildSettings(), 1, Qt::AlignTop);
    column->addLayout(lower);
    column->addStretch(1);

    scroll->setWidget(body);
    // QScrollArea::setWidget() turns the body's automatic background fill on, whatever was set
    // before, so the transparent background is applied after that call.
    body->setStyleSheet(QStringLiteral("background: transparent;"));
    m_content = scroll;
    layout()->addWidget(scroll);
}

QWidget* StudioOverviewPanel::buildHeader()
{
    const StudioPalette& palette = studioPalette();
    auto* card = new StudioCard;
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(new StudioInitialsAvatar(m_studio.name, 60, 16), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(text(m_studio.name, 24, 700, palette.text, 2));
    // An empty label would still cost a line and its spacing, so it is left out.
    if (!m_studio.description.isEmpty())
        texts->addWidget(text(m_studio.description, 14, 400, palette.secondaryText, 3));
    auto* tags = new QHBoxLayout;
    tags->addWidget(new StudioInfoTag(QStringLiteral("智能协作"), OverviewColours::current().teal));
    tags->addStretch(1);
    texts->addLayout(tags);
    row->addLayout(texts, 1);
    static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
    return card;
}

QWidget* StudioOverviewPanel::buildTeam()
{
    const StudioPalette& palette = studioPalette();
    const OverviewColours c = OverviewColours::current();
    auto* card = new StudioCard;
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    auto* head = new QHBoxLayout;
    head->addWidget(text(QStringLiteral("团队成员概览"), 18, 700, palette.text));
    head->addStretch(1);
    head->addWidget(new StudioInfoTag(QString::number(m_studio.members.size()) + QStringLiteral(" 人"), c.blue));
    column->addLayout(head);

    // This branch returns early, leaving the list of names empty and m_more null.
    if (m_studio.members.empty()) {
        auto* empty = new QVBoxLayout;
        empty->setSpacing(8);
        empty->addWidget(new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/users.svg")), 40,
                                     withAlpha(palette.secondaryText, 0.6), IconBlendMode::srcIn), 0, Qt::AlignHCenter);
        empty->addWidget(text(QStringLiteral("还没有团队成员"), 15, 600, palette.text), 0, Qt::AlignHCenter);
        empty->addWidget(text(QStringLiteral("添加虚拟人开始协作"), 13, 400, palette.secondaryText), 0, Qt::AlignHCenter);
        column->addSpacing(16);
        column->addLayout(empty);
        column->addSpacing(16);
        return card;
    }
    // With 3 members there are 3 rows and no link; with 8 there are 5 rows and a link for the
    // other 3.
    const std::size_t shown = std::min<std::size_t>(m_studio.members.size(), kTeamRows);
    for (std::size_t i = 0; i < shown; ++i) {
        const StudioMember& member = m_studio.members[i];
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(teamAvatar(member));
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        AppText* name = text(memberTitle(member), 15, 600, palette.text);
        m_teamNames.push_back(name);
        lines->addWidget(name);
        lines->addWidget(text(memberRoleLine(member), 12, 400, palette.secondaryText));
        row->addLayout(lines, 1);
        row->addWidget(new StudioInfoTag(memberStatusLabel(member.status), memberStatusQColor(member.status)));
        column->addLayout(row);
    }
    if (m_studio.members.size() > std::size_t(kTeamRows)) {
        // Runs the same action as the members figure.
        auto* link = new TapArea(m_onViewMembers);
        auto* row = new QHBoxLayout(link);
        row->setContentsMargins(0, 8, 0, 0);
        // The subtraction is unsigned and cannot wrap, because this branch needs more than
        // kTeamRows members.
        const QString label = QStringLiteral("还有 %1 个成员").arg(m_studio.members.size() - kTeamRows);
        row->addWidget(text(label, 13, 500, c.blue));
        row->addWidget(new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/arrow_up_right.svg")), 14, c.blue, IconBlendMode::srcIn));
        row->addStretch(1);
        link->setAccessibleName(label);
        setClickCursor(link);
        m_more = link;
        column->addWidget(link);
    }
    return card;
}

QWidget* StudioOverviewPanel::buildSettings()
{
    const StudioPalette& palette = studioPalette();
    const OverviewColours c = OverviewColours::current();
    auto* card = new StudioCard;
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->addWidget(text(QStringLiteral("工作室设置"), 18, 700, palette.text));
    // Captures the column and the palette by reference, so it is only usable within this function.
    const auto row = [&](const QString& icon, const QString& title, const QString& value, const QColor& colour) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        line->addWidget(iconBox(icon, colour, 36, 18));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(text(title, 12, 400, palette.secondaryText));
        texts->addWidget(text(value, 15, 600, palette.text));
        line->addLayout(texts, 1);
        column->addLayout(line);
    };
    // The mode is fixed text, as in the figures above; of the two rows only the member limit comes
    // from the studio.
    row(QStringLiteral("assets/icons/studio/sparkles.svg"), QStringLiteral("协作模式"), QStringLiteral("智能协作"), c.teal);
    row(QStringLiteral("assets/icons/studio/users.svg"), QStringLiteral("最大成员数"),
        QString::number(m_studio.settings.maxMembers) + QStringLiteral(" 人"), c.age);
    return card;
}

} // namespace ltt::studio

#include "moc_studio_overview_panel.cpp"
