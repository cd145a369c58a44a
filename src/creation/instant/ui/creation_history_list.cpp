/*
 * Paints the history column and turns taps, menu choices and the first show into events for the
 * agent. Nothing here edits the list directly: an event goes out, the agent's state changes, and
 * the subscription calls rebuild(), which discards all the rows and makes new ones from that
 * state. A row can therefore fix its creation and selection when it is constructed. The agent is
 * held through guarded pointers and checked before use, so the widgets may outlive it.
 */
#include "creation/instant/ui/creation_history_list.h"

#include "creation/instant/creation_history.h"
#include "creation/instant/ui/creation_view_parts.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QScrollArea>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::creation {

namespace {

using M = HistoryListMetrics;

// The mark of an edited creation; the product fixes it as orange in both themes.
QColor editedOrange()
{
    return QColor(0xFF, 0x98, 0x00);
}

// Takes the family from the theme's body font and sets the size in pixels, which matches the pixel
// arithmetic of the paint code.
QFont historyFont(int pixelSize, int weight = QFont::Normal)
{
    QFont font = appColors().body.font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// "加载更多" with its icon.
class LoadMoreButton : public PressableWidget {
public:
    // The callback must not be empty, because onTap() calls it unchecked.
    LoadMoreButton(std::function<void()> tap, QWidget* parent) : PressableWidget(parent), m_tap(std::move(tap))
    {
        setClickCursor(this);
        setFixedHeight(36);
    }

protected:
    void onTap() override { m_tap(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = isHovered() ? appColors().primary : appColors().secondaryText;
        const QString text = QString::fromUtf8("加载更多");
        const QFont font = historyFont(13);
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        // Icon, gap and text are centred as one group: with a text 52 wide the total is 20 + 6 +
        // 52 = 78, so in a button 200 wide it starts at 61.
        const int total = M::kFooterIcon + 6 + textWidth;
        const int left = (width() - total) / 2;
        // Rendered on each paint because the colour follows the hover state.
        const QPixmap icon = renderSvgIcon(QStringLiteral("assets/icons/24x/ai_find_more.svg"),
                                           QSize(M::kFooterIcon, M::kFooterIcon), colour, IconBlendMode::srcIn,
                                           devicePixelRatioF());
        p.drawPixmap(left, (height() - M::kFooterIcon) / 2, icon);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRect(left + M::kFooterIcon + 6, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }

private:
    std::function<void()> m_tap;
};

} // namespace

NewCreationButton::NewCreationButton(AIAgentBloc* agent, QWidget* parent) : PressableWidget(parent), m_agent(agent)
{
    setClickCursor(this);
    setFixedHeight(36);
    // The colours are read while painting, so a repaint is enough to take on a new theme.
    onThemeChanged(this, [this] { update(); });
}

QSize NewCreationButton::sizeHint() const
{
    return QSize(150, 36);
}

void NewCreationButton::onTap()
{
    if (m_agent)
        m_agent->add(ai_agent_event::ClearOpenRagCreation {});
}

void NewCreationButton::paintEvent(QPaintEvent*)
{
    const AppColors& colors = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(isHovered() ? colors.primary : colors.border, 1));
    p.setBrush(Qt::NoBrush);
    // A pen 1 wide is centred on its path; the inset of half a pixel keeps the border inside the
    // widget and on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const QFont label = historyFont(13, QFont::Medium);
    const QFont cap = historyFont(10);
    const QString text = QString::fromUtf8("创作内容");
    const QFontMetrics labelMetrics(label);
    const QFontMetrics capMetrics(cap);
    const auto capWidth = [&](const QString& key) { return capMetrics.horizontalAdvance(key) + 8; };
    // These gaps must match the steps of x below. With a label 52 wide and key texts 20 and 7
    // wide, the total is 52 + 8 + 28 + 4 + 15 = 107, so at a width of 160 the label starts at 26.
    const int total = labelMetrics.horizontalAdvance(text) + 8 + capWidth(QStringLiteral("Ctrl")) + 4 + capWidth(QStringLiteral("K"));
    int x = (width() - total) / 2;
    p.setFont(label);
    p.setPen(colors.text);
    p.drawText(QRect(x, 0, labelMetrics.horizontalAdvance(text) + 1, height()), Qt::AlignVCenter, text);
    x += labelMetrics.horizontalAdvance(text) + 8;
    for (const QString& key : {QStringLiteral("Ctrl"), QStringLiteral("K")}) {
        const QRect box(x, (height() - 18) / 2, capWidth(key), 18);
        p.setPen(QPen(colors.divider, 1));
        p.setBrush(colors.hover);
        p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setFont(cap);
        p.setPen(colors.secondaryText);
        p.drawText(box, Qt::AlignCenter, key);
        x += box.width() + 4;
    }
}

CreationHistoryRow::CreationHistoryRow(AIAgentBloc* agent, QdwIMAiRagCreation creation, bool selected, QWidget* parent)
    : PressableWidget(parent), m_agent(agent), m_creation(std::move(creation)), m_selected(selected)
{
    setClickCursor(this);
    setFixedHeight(M::kRowHeight);
    // Decided once, here: an edit shows up when the list is rebuilt with a new row.
    if (isEdited())
        setToolTip(QString::fromUtf8("内容已被编辑"));
    onThemeChanged(this, [this] { update(); });
}

// A missing text and an empty one both count as not edited.
bool CreationHistoryRow::isEdited() const
{
    return m_creation.reEditorText && !m_creation.reEditorText->isEmpty();
}

// The row does not mark itself as selected; the mark comes with the rebuild that follows the new
// state.
void CreationHistoryRow::onTap()
{
    if (m_agent)
        m_agent->add(ai_agent_event::OpenRagCreation {m_creation.id});
}

void CreationHistoryRow::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing, which
    // also resets m_menu to null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: %1px; padding: 0 16px; }").arg(M::kMenuEntryHeight - 8));
    QAction* remove = menu->addAction(QIcon(renderSvgIcon(QStringLiteral("assets/icons/16x/delete.svg"), QSize(16, 16),
                                                          appColors().secondaryText, IconBlendMode::srcIn, devicePixelRatioF())),
                                      QString::fromUtf8("删除"));
    // The handler works on copies, so it does not reach into the row, which a rebuild may be
    // discarding.
    const QPointer<AIAgentBloc> agent = m_agent;
    const QString id = m_creation.id;
    connect(remove, &QAction::triggered, menu, [menu, agent, id] {
        // Closed before the event goes out, because the resulting state change can schedule this
        // row, the menu's parent, for deletion.
        menu->close();
        if (agent)
            agent->add(ai_agent_event::DeleteRagCreation {id});
    });
    m_menu = menu;
    menu->popup(event->globalPos());
}

void CreationHistoryRow::paintEvent(QPaintEvent*)
{
    const AppColors& colors = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Selection takes precedence over hover. The black veil has an alpha of 77 of 255, about 30%,
    // in the dark theme and 26, about 10%, in the light one.
    if (m_selected)
        p.fillRect(rect(), QColor(0, 0, 0, colors.brightness == Brightness::dark ? 77 : 26));
    else if (isHovered())
        p.fillRect(rect(), colors.hover);
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(colors.primary);
        // With a row height of 54 and a bar of 24, the bar starts at 15.
        p.drawRoundedRect(QRectF(0, (height() - M::kSelectionBarHeight) / 2.0, M::kSelectionBarWidth, M::kSelectionBarHeight), 2, 2);
    }

    const bool pro = m_creation.creationMode == QStringLiteral("pro");
    const QFont badgeFont = historyFont(M::kBadgeTextSize, QFont::Bold);
    const QString badge = QStringLiteral("Pro");
    const int badgeWidth = pro ? QFontMetrics(badgeFont).horizontalAdvance(badge) + 8 : 0;
    const int left = M::kPadding;
    // The text gives way to the badge: in a row 200 wide it gets 200 - 24 = 176, and with a badge
    // 28 wide another 28 + 6 less, so 142.
    const int textWidth = width() - left - M::kPadding - (pro ? badgeWidth + 6 : 0);
    const QFont font = historyFont(13);
    const QStringList lines = elidedLines(m_creation.originalTheme.value_or(QString::fromUtf8("未知主题")), font, textWidth, 2);
    const QFontMetrics metrics(font);
    int y = (height() - int(lines.size()) * metrics.height()) / 2;
    p.setFont(font);
    p.setPen(colors.text);
    for (const QString& line : lines) {
        p.drawText(QRect(left, y, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.height();
    }
    // A "Pro" row shows an edit through the colour of its badge, so the dot is left to the other
    // rows.
    if (pro) {
        const QRectF box(width() - M::kPadding - badgeWidth, (height() - 16) / 2.0, badgeWidth, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(isEdited() ? editedOrange() : colors.primary);
        p.drawRoundedRect(box, 4, 4);
        p.setFont(badgeFont);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, badge);
    } else if (isEdited()) {
        // In a row 200 wide the dot covers 176 to 184 across and 38 to 46 down; the glow reaches 2
        // further on each side.
        const QRectF dot(width() - M::kEditedDotRight, height() - M::kEditedDotBottom - M::kEditedDot, M::kEditedDot, M::kEditedDot);
        QColor glow = editedOrange();
        glow.setAlphaF(0.3);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(dot.adjusted(-2, -2, 2, 2));
        p.setBrush(editedOrange());
        p.drawEllipse(dot);
    }
}

CreationHistoryList::CreationHistoryList(AIAgentBloc* agent, int width, QWidget* parent, std::function<QDateTime()> clock)
    : QWidget(parent), m_agent(agent), m_clock(std::move(clock))
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(12);
    m_newButton = new NewCreationButton(agent, this);
    // A column of 200 would allow 176, so the cap of 160 applies; narrower columns shrink the
    // button.
    m_newButton->setFixedWidth(std::min(width - 2 * M::kPadding, 160));
    column->addWidget(m_newButton, 0, Qt::AlignHCenter);

    m_empty = new QLabel(QString::fromUtf8("尝试开启你的第一个创作吧~"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(historyFont(M::kEmptyTextSize));
    // The text and the scroll area both stretch, but rebuild() shows just one of them, which then
    // takes the whole remaining height.
    column->addWidget(m_empty, 1);

    // Made without a parent because the scroll area takes ownership in setWidget().
    m_content = new QWidget;
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The list scrolls without showing a bar.
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_content);
    // Lets the content follow the width of the viewport and fill its height, which the closing
    // stretch in rebuild() relies on.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);

    onThemeChanged(this, [this] {
        QPalette palette = m_empty->palette();
        palette.setColor(QPalette::WindowText, appColors().hint);
        m_empty->setPalette(palette);
        // Restyles the labels in place; this is valid because rebuild() empties the list whenever
        // it discards them.
        for (QLabel* label : m_groupLabels) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, appColors().secondaryText);
            label->setPalette(p);
        }
    });
    if (m_agent)
        m_agent->subscribe(this, [this](const AIAgentState&) { rebuild(); });
    // Shows the state the agent already has; without an agent this leaves the text for an empty
    // list.
    rebuild();
}

// Loads on the first show instead of on construction. The flag is set before the event goes out,
// so showing the column again does not load another batch; without an agent it stays unset.
void CreationHistoryList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadSent && m_agent) {
        m_loadSent = true;
        m_agent->add(ai_agent_event::LoadRagCreations {});
    }
}

QStringList CreationHistoryList::groupLabels() const
{
    QStringList labels;
    for (const QLabel* label : m_groupLabels)
        labels.append(label->text());
    return labels;
}

std::vector<CreationHistoryRow*> CreationHistoryList::rows() const
{
    return m_rowWidgets;
}

void CreationHistoryList::rebuild()
{
    const AIAgentState state = m_agent ? m_agent->state() : AIAgentState {};
    // takeAt() hands over the layout item but not its widget, so both are released; the stretch
    // has no widget. deleteLater() lets a row or button whose own tap led here finish its handler
    // first.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Cleared before the early return below, so the accessors and the theme handler do not reach
    // discarded widgets.
    m_groupLabels.clear();
    m_rowWidgets.clear();
    m_loadMore = nullptr;

    const bool empty = state.ragCreations.empty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    if (empty)
        return;

    // Without an open creation no row is marked.
    const std::optional<QString> openId = state.openRagCreation ? std::optional<QString>(state.openRagCreation->id) : std::nullopt;
    // The clock is read once per rebuild, so all groups share one "now", and the day labels stay
    // as they are until the next rebuild.
    for (const CreationDayGroup& group : groupCreationsByDay(state.ragCreations, m_clock())) {
        auto* label = new QLabel(group.label, m_content);
        label->setFont(historyFont(12, QFont::Medium));
        label->setContentsMargins(M::kPadding, 10, M::kPadding, 4);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, appColors().secondaryText);
        label->setPalette(palette);
        m_rows->addWidget(label);
        m_groupLabels.push_back(label);
        auto* divider = new QWidget(m_content);
        divider->setFixedHeight(1);
        // A plain widget paints no background of its own; this fills it with the Window colour set
        // below.
        divider->setAutoFillBackground(true);
        QPalette line = divider->palette();
        line.setColor(QPalette::Window, appColors().divider);
        divider->setPalette(line);
        m_rows->addWidget(divider);
        for (const QdwIMAiRagCreation& creation : group.creations) {
            auto* row = new CreationHistoryRow(m_agent, creation, openId && *openId == creation.id, m_content);
            m_rows->addWidget(row);
            m_rowWidgets.push_back(row);
        }
    }
    // The button sends the same event as the first load, and goes away with the rebuild that finds
    // hasMore false.
    if (state.hasMore) {
        const QPointer<AIAgentBloc> agent = m_agent;
        m_loadMore = new LoadMoreButton([agent] {
            if (agent)
                agent->add(ai_agent_event::LoadRagCreations {});
        }, m_content);
        m_rows->addWidget(m_loadMore);
    }
    // Keeps a short list at the top instead of spreading its rows over the column.
    m_rows->addStretch(1);
}

} // namespace ltt::creation

#include "moc_creation_history_list.cpp"
