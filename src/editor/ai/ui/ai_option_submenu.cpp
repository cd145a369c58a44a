/*
 * Shows a floating list of options over the editor and reports the label of the chosen one. show
 * resolves the overlay from the anchor, creates the AIOptionSubmenu as a child of the block and
 * puts a separate AIOptionPanel into the overlay. The panel paints the rows and passes a click to
 * select, which closes the menu and runs the callback afterwards. Once a short timer has fired, an
 * application-wide event filter closes the menu on a press outside the panel. A menu serves once:
 * m_closed is never reset, so showing it again takes a new object.
 */
#include "editor/ai/ui/ai_option_submenu.h"

#include "editor/ai/ai_node_data.h"
#include "editor/ai/ui/ai_block_palette.h"
#include "kit/overlay.h"
#include "kit/painting.h"
#include "kit/svg_icon.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace ltt::editor::ai {

namespace {

constexpr int kSubmenuHeaderHeight = 30;
constexpr int kOptionRowHeight = 34; // 14 px at a line height of 1.6, 6 px above and below
constexpr int kPanelRadius = 8;

QString pointText(const QPoint& point)
{
    return QStringLiteral("Offset(%1, %2)").arg(point.x()).arg(point.y());
}

// Used both to paint the box and to measure its shadow in panelRect. Keeping one source means the
// margin left around the box fits the shadow that is drawn.
BoxDecoration submenuDecoration()
{
    const AIBlockPalette palette = AIBlockPalette::current();
    BoxDecoration decoration = shadowBoxDecoration(palette.background, palette.shadow);
    decoration.radius = kPanelRadius;
    decoration.borderColor = palette.divider;
    decoration.borderWidth = 0.5;
    return decoration;
}

} // namespace

// With fewer than six entries this list makes submenuPanelPosition place the panel below the
// anchor's top edge.
const std::vector<AIOption>& languageOptions()
{
    static const std::vector<AIOption> options {
        {QStringLiteral("中文"), QStringLiteral("chinese"), {}},
        {QStringLiteral("英文"), QStringLiteral("english"), {}},
    };
    return options;
}

// The first entry matters beyond its order, since submenuTitle recognises the style list by that
// label. The labels must stay distinct, because the label is all that the callback receives.
const std::vector<AIOption>& styleOptions()
{
    // The last three tags repeat "friendly" as the back end's vocabulary has it; only the
    // labels travel.
    static const std::vector<AIOption> options {
        {QStringLiteral("更有网感"), QStringLiteral("friendly"), {}}, {QStringLiteral("更专业"), QStringLiteral("professional"), {}},
        {QStringLiteral("更口语化"), QStringLiteral("casual"), {}},   {QStringLiteral("更直接"), QStringLiteral("direct"), {}},
        {QStringLiteral("更自信"), QStringLiteral("confident"), {}},  {QStringLiteral("更友好"), QStringLiteral("friendly"), {}},
        {QStringLiteral("更学术"), QStringLiteral("friendly"), {}},   {QStringLiteral("更有文采"), QStringLiteral("friendly"), {}},
    };
    return options;
}

// The kind of list is read from its first label alone. An empty list, or one that starts with
// anything else, gets the general title.
QString submenuTitle(const std::vector<AIOption>& options)
{
    if (!options.empty() && options.front().label.contains(QStringLiteral("网感")))
        return QStringLiteral("选择风格");
    return QStringLiteral("请选择");
}

// Returns the corner of the visible box, without its shadow. For an anchor at (100, 200) that is
// 400 px wide, left is 100 + 400 - 190 + 8 = 318, so a box of 180 px ends 2 px short of the
// anchor's right edge. Two options give a top of 240; eight give 40, which leaves the longer list
// room to extend downwards.
QPoint submenuPanelPosition(const QRect& anchor, std::size_t optionCount)
{
    const int left = anchor.left() + anchor.width() - AIBlockMetrics::kSubmenuAnchorInset + AIBlockMetrics::kSubmenuMargin;
    const int top = optionCount < 6 ? anchor.top() + AIBlockMetrics::kSubmenuBelow
                                    : anchor.top() - AIBlockMetrics::kSubmenuAbove;
    return {left, top};
}

// --- submenu ---------------------------------------------------------------------------------

AIOptionSubmenu::AIOptionSubmenu(QWidget* block, Callback callback, std::vector<AIOption> options)
    : QObject(block), m_block(block), m_callback(std::move(callback)), m_options(std::move(options))
{
}

AIOptionSubmenu* AIOptionSubmenu::open(QWidget* block, Callback callback, std::vector<AIOption> options,
                                       QWidget* anchor)
{
    return show(block, std::move(callback), std::move(options), anchor, false);
}

// Unlike open, this variant shows no title and aligns the panel with the anchor's left edge, just
// under it.
AIOptionSubmenu* AIOptionSubmenu::openBelow(QWidget* block, Callback callback, std::vector<AIOption> options,
                                            QWidget* anchor)
{
    return show(block, std::move(callback), std::move(options), anchor, true);
}

// Returns null, without creating anything, when the anchor, the block, the overlay or its window
// is missing, so callers have to test the result. In that case the callback is never run.
// Otherwise the menu belongs to the block and is destroyed with it.
AIOptionSubmenu* AIOptionSubmenu::show(QWidget* block, Callback callback, std::vector<AIOption> options,
                                       QWidget* anchor, bool below)
{
    aiConsole(QStringLiteral("🔍 开始显示子菜单: options=%1项, key=%2")
                  .arg(options.size())
                  .arg(anchor ? anchor->objectName() : QStringLiteral("null")));
    if (!anchor || !block) {
        aiConsole(QStringLiteral("❌ 无法获取菜单项RenderBox"));
        return nullptr;
    }
    Overlay* overlay = Overlay::of(anchor);
    if (!overlay) {
        aiConsole(QStringLiteral("❌ 无法获取Overlay对象"));
        return nullptr;
    }
    if (!overlay->window()) {
        aiConsole(QStringLiteral("❌ 无法获取Overlay RenderObject"));
        return nullptr;
    }
    // The overlay places its entries in the coordinates of its window, so the anchor's origin is
    // mapped there first.
    const QPoint position = anchor->mapTo(overlay->window(), QPoint(0, 0));
    aiConsole(QStringLiteral("🔍 菜单项位置: position=%1, size=Size(%2, %3)")
                  .arg(pointText(position))
                  .arg(anchor->width())
                  .arg(anchor->height()));

    auto* menu = new AIOptionSubmenu(block, std::move(callback), std::move(options));
    // The panel is not a child of the menu, and the menu goes away with its block. The guarded
    // pointer turns a click that arrives after that into a no-op.
    QPointer<AIOptionSubmenu> self(menu);
    aiConsole(QStringLiteral("🔍 构建Overlay内容"));
    // The options were moved into the menu above, so from here on they must be read from
    // m_options; the parameter no longer holds them.
    auto* panel = new AIOptionPanel(below ? QString() : submenuTitle(menu->m_options), menu->m_options,
                                    [self](const QString& label) {
                                        if (self)
                                            self->select(label);
                                    });
    // For an anchor at (100, 200) with a height of 32, the variant below it puts the corner at
    // (100, 236), which is 4 px under the anchor.
    const QPoint corner = below ? position + QPoint(0, anchor->height() + 4)
                                : submenuPanelPosition(QRect(position, anchor->size()), menu->m_options.size());
    // The widget is larger than the visible box by the shadow's margin on each side. Moving it up
    // and left by that margin makes the box, not the shadow, land on the corner.
    const int margin = panel->panelRect().left();
    panel->setGeometry(QRect(corner - QPoint(margin, margin), panel->sizeHint()));
    menu->m_entry = panel;
    aiConsole(QStringLiteral("🔍 插入Overlay入口"));
    overlay->insert(panel);
    aiConsole(QStringLiteral("✅ Overlay入口插入成功"));

    // The filter starts only after the delay, so the click that opened the menu is not taken for
    // one outside it. The timer is a child of the menu and the menu is the connection's context,
    // so the captured pointer cannot outlive its object.
    menu->m_listenTimer = new QTimer(menu);
    menu->m_listenTimer->setSingleShot(true);
    menu->m_listenTimer->setInterval(AIBlockMetrics::kSubmenuListenDelayMs);
    connect(menu->m_listenTimer, &QTimer::timeout, menu, [menu] {
        if (!menu->m_closed)
            menu->startListening();
    });
    menu->m_listenTimer->start();
    return menu;
}

AIOptionPanel* AIOptionSubmenu::panel() const
{
    return qobject_cast<AIOptionPanel*>(m_entry.data());
}

void AIOptionSubmenu::startListening()
{
    if (m_listening)
        return;
    aiConsole(QStringLiteral("🔍 设置全局点击监听"));
    qApp->installEventFilter(this);
    m_listening = true;
    aiConsole(QStringLiteral("✅ 全局点击监听器添加成功"));
}

// Also called from within eventFilter, where Qt permits removing the running filter. Clearing
// m_listening makes further deliveries of the same press return early.
void AIOptionSubmenu::stopListening()
{
    aiConsole(QStringLiteral("🔍 移除全局点击监听器"));
    qApp->removeEventFilter(this);
    m_listening = false;
}

bool AIOptionSubmenu::eventFilter(QObject* watched, QEvent* event)
{
    // One press reaches the filter once per widget it travels through: only the one delivered
    // to a widget counts, and only the first time.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() || !m_listening)
        return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    const QPoint global = press->globalPosition().toPoint();
    aiConsole(QStringLiteral("👆 检测到全局点击: PointerDownEvent, position=") + pointText(global));
    // The test uses the visible box in global coordinates, not the widget's rectangle, so a press
    // on the shadow around the box counts as outside.
    if (AIOptionPanel* shown = panel(); shown && shown->isVisible()) {
        const QRect box(shown->mapToGlobal(shown->panelRect().topLeft()), shown->panelRect().size());
        if (box.contains(global)) {
            aiConsole(QStringLiteral("✅ 点击位于菜单内，不关闭菜单"));
            return false;
        }
    }
    aiConsole(QStringLiteral("🔍 点击位于菜单外，准备关闭菜单"));
    stopListening();
    aiConsole(QStringLiteral("🔍 通过全局点击关闭菜单"));
    close();
    // The press is never consumed, so a click outside both closes the menu and still acts on the
    // widget under the pointer.
    return false;
}

void AIOptionSubmenu::select(const QString& label)
{
    aiConsole(QStringLiteral("🔍 选项被点击: value=%1, isMenuClosed=%2").arg(label, m_closed ? "true" : "false"));
    if (m_closed) {
        aiConsole(QStringLiteral("⚠️ 菜单已关闭，忽略选项点击"));
        return;
    }
    if (!m_block) {
        aiConsole(QStringLiteral("❌ 组件状态已销毁，无法处理选项点击"));
        return;
    }
    aiConsole(QStringLiteral("🔍 准备执行回调: value=") + label);
    // The menu is closed first, and the callback waits for the next turn of the event loop, when
    // the panel's mouse handler has returned. The label is captured by value because the reference
    // points into the panel's own options, which are deleted with it. If the menu is destroyed
    // before then, the callback is dropped.
    close();
    QTimer::singleShot(0, this, [this, label] {
        aiConsole(QStringLiteral("✅ 执行回调函数: value=") + label);
        if (m_callback)
            m_callback(label);
    });
}

void AIOptionSubmenu::close()
{
    aiConsole(QStringLiteral("🔍 尝试关闭菜单: isMenuClosed=") + (m_closed ? "true" : "false"));
    if (m_closed) {
        aiConsole(QStringLiteral("⚠️ 菜单已经关闭，忽略重复关闭请求"));
        return;
    }
    // Set before the removal so that a repeated call returns early, and the timer is stopped so
    // that it cannot start listening for a closed menu. The menu object itself stays alive, which
    // the callback deferred by select depends on.
    m_closed = true;
    if (m_listenTimer)
        m_listenTimer->stop();
    if (!m_entry) {
        aiConsole(QStringLiteral("⚠️ 菜单未挂载，无法移除"));
        return;
    }
    aiConsole(QStringLiteral("✅ 菜单已挂载，执行移除操作"));
    if (Overlay* overlay = Overlay::of(m_entry->parentWidget()))
        overlay->remove(m_entry);
    // Hiding takes effect at once, while the deletion is deferred because close can be running
    // inside the panel's own mouseReleaseEvent.
    m_entry->hide();
    m_entry->deleteLater();
}

// --- panel -----------------------------------------------------------------------------------

AIOptionPanel::AIOptionPanel(QString title, std::vector<AIOption> options, std::function<void(const QString&)> onSelect,
                             QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_options(std::move(options)), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("aiOptionSubmenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, move events arrive only while a button is held and rows would not light up
    // under the pointer.
    setMouseTracking(true);
    for (const AIOption& option : m_options)
        aiConsole(QStringLiteral("🔍 构建菜单项: label=%1, value=%2")
                      .arg(option.label.isEmpty() ? QStringLiteral("unknown") : option.label, option.style));
    auto* enter = new QVariantAnimation(this);
    enter->setDuration(AIBlockMetrics::kSubmenuEnterMs);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve rises quickly and then levels off, so the panel appears fast and settles gently
    // over the 150 ms.
    curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
    enter->setEasingCurve(curve);
    enter->setStartValue(0.0);
    enter->setEndValue(1.0);
    connect(enter, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    connect(enter, &QVariantAnimation::finished, this, [this] { setProperty("entered", true); });
    m_progress = 0.0;
    enter->start(QAbstractAnimation::DeleteWhenStopped);
}

// The visible box in widget coordinates, offset by the shadow's margin. Eight options under a
// title give a height of 30 + 8 * 34 + 4 = 306; two without a title give 4 + 68 + 4 = 76.
QRect AIOptionPanel::panelRect() const
{
    const int margin = shadowMargin(submenuDecoration());
    return QRect(margin, margin, AIBlockMetrics::kSubmenuWidth, headerHeight() + int(m_options.size()) * kOptionRowHeight + 4);
}

int AIOptionPanel::headerHeight() const
{
    return m_title.isEmpty() ? 4 : kSubmenuHeaderHeight;
}

// Adds the margin again on the far sides. The + 1 makes up for QRect's right and bottom being the
// last pixels inside, so the width comes to 180 plus two margins.
QSize AIOptionPanel::sizeHint() const
{
    const QRect box = panelRect();
    return QSize(box.right() + 1 + box.left(), box.bottom() + 1 + box.top());
}

QRect AIOptionPanel::rowRect(std::size_t index) const
{
    const QRect box = panelRect();
    return QRect(box.left() + 4, box.top() + headerHeight() + int(index) * kOptionRowHeight, box.width() - 8,
                 kOptionRowHeight);
}

// Returns -1 for the title, the 4 px strips beside the rows and the shadow. The painting uses the
// same rowRect, so what lights up is what can be clicked.
int AIOptionPanel::rowAt(const QPoint& point) const
{
    for (std::size_t i = 0; i < m_options.size(); ++i)
        if (rowRect(i).contains(point))
            return int(i);
    return -1;
}

void AIOptionPanel::paintEvent(QPaintEvent*)
{
    const AIBlockPalette palette = AIBlockPalette::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_progress);
    const QRect box = panelRect();
    const double scale = 0.95 + 0.05 * m_progress;
    // The pair of translations makes the box grow from its own top left corner instead of the
    // widget's origin. Halfway through, the scale is 0.975 and the 180 px box is drawn 175.5 px
    // wide.
    painter.translate(box.topLeft());
    painter.scale(scale, scale);
    painter.translate(-box.topLeft());
    paintBoxDecoration(painter, box, submenuDecoration());

    if (!m_title.isEmpty()) {
        QFont header = font();
        header.setPixelSize(12);
        painter.setFont(header);
        painter.setPen(palette.secondaryText);
        const QRect headerRect(box.left() + 12, box.top(), box.width() - 24, kSubmenuHeaderHeight);
        painter.drawText(headerRect, Qt::AlignLeft | Qt::AlignVCenter, m_title);
        painter.setPen(QPen(palette.divider, 0.5));
        painter.drawLine(QPointF(box.left(), box.top() + kSubmenuHeaderHeight - 0.5),
                         QPointF(box.right(), box.top() + kSubmenuHeaderHeight - 0.5));
    }

    QFont row = font();
    row.setPixelSize(14);
    painter.setFont(row);
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        const QRect r = rowRect(i);
        // The pressed colour takes precedence over the hover colour when both apply to a row.
        if (int(i) == m_pressed || int(i) == m_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(int(i) == m_pressed ? palette.pressed : palette.hover);
            painter.drawRoundedRect(QRectF(r).adjusted(0, 2, 0, -2), 6, 6);
        }
        int textLeft = 8;
        if (!m_options[i].icon.isEmpty()) {
            const QPixmap icon = renderSvgIcon(m_options[i].icon, QSize(16, 16), palette.text, IconBlendMode::srcIn,
                                               devicePixelRatioF());
            // QRect's centre rounds down: in a row of 34 px it lies 16 px below the top, so
            // subtracting 7 leaves 9 px above and below the 16 px icon.
            painter.drawPixmap(QPoint(r.left() + 8, r.center().y() - 7), icon);
            textLeft = 32;
        }
        painter.setPen(palette.text);
        painter.drawText(r.adjusted(textLeft, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, m_options[i].label);
    }
}

void AIOptionPanel::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    if (row != m_hovered) {
        m_hovered = row;
        setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void AIOptionPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = rowAt(event->position().toPoint());
        update();
    }
    // Accepted for all buttons, so that a press on the panel does not go on to the widget behind
    // it.
    event->accept();
}

void AIOptionPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    // The pressed row is cleared on each release, whatever comes next. A choice needs the left
    // button released on the row where it went down, so dragging to another row or off the panel
    // cancels it.
    const int pressed = std::exchange(m_pressed, -1);
    update();
    if (event->button() != Qt::LeftButton || row < 0 || row != pressed)
        return;
    const AIOption& option = m_options[std::size_t(row)];
    aiConsole(QStringLiteral("👆 菜单项被点击: label=%1, value=%2").arg(option.label, option.style));
    if (m_onSelect)
        m_onSelect(option.label);
}

void AIOptionPanel::leaveEvent(QEvent*)
{
    // Only the hover is dropped; a row still held down is settled by the release.
    m_hovered = -1;
    update();
}

} // namespace ltt::editor::ai

#include "moc_ai_option_submenu.cpp"
