/*
 * Draws a two-part pill and keeps the chosen mode. The left part flips the mode, the right part
 * runs the action with it. The mode lives in m_deep and is copied to the process-wide setting on
 * each flip, so a pill built later starts with it. The parts only report presses and hover; the
 * outline, the shadow and the hover tint are painted by the pill, so hover changes have to repaint
 * the pill.
 */
#include "creation/topics/ui/topic_mode_pill.h"

#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/ui/topic_assistant_metrics.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/painting.h"
#include "kit/pressable_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace ltt::topics {

namespace {

using M = TopicAssistantMetrics;
// Room around the pill for its raised shadow.
constexpr int kPillShadowRoom = 6;

// One clickable half of the pill. Its parent must be the pill itself, because the parent paints
// the hover tint and reads the part's geometry in its own coordinates.
class PillPart : public PressableWidget {
public:
    PillPart(std::function<void()> onTap, QWidget* parent) : PressableWidget(parent), m_onTap(std::move(onTap))
    {
        setClickCursor(this);
    }

protected:
    // Called without a check, so a part must be given a callable that isn't empty; the pill passes
    // a lambda to both.
    void onTap() override { m_onTap(); }
    void hoverChanged() override { parentWidget()->update(); }

private:
    std::function<void()> m_onTap;
};

} // namespace

// The process-wide setting is read once. A pill that already exists doesn't notice when another
// one flips it.
TopicModePill::TopicModePill(const QString& label, std::function<void(bool deep)> onAction, QWidget* parent)
    : QWidget(parent), m_onAction(std::move(onAction)), m_deep(deepThinkingEnabled())
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPillShadowRoom, kPillShadowRoom, kPillShadowRoom, kPillShadowRoom);
    row->setSpacing(0);
    // The 40 of the pill plus 6 of shadow room above and below make 52. The radius of 20 is half
    // of 40, which makes the ends fully round.
    setFixedHeight(M::kPillHeight + 2 * kPillShadowRoom);

    m_switch = new PillPart([this] { flipMode(); }, this);
    auto* switchRow = new QHBoxLayout(m_switch);
    switchRow->setContentsMargins(16, 0, 12, 0);
    switchRow->setSpacing(4);
    // Icon and label start empty; showMode() at the end of the constructor fills both.
    m_modeIcon = new SvgIcon(QString(), 14, std::nullopt, IconBlendMode::srcIn, m_switch);
    switchRow->addWidget(m_modeIcon);
    m_modeLabel = topicText(QString(), [] { return appColors().primary; }, 13, 500, m_switch);
    switchRow->addWidget(m_modeLabel);
    row->addWidget(m_switch);

    auto* divider = new QWidget(this);
    divider->setFixedSize(1, 16);
    // Lets this plain widget paint the background that the style sheet below gives it.
    divider->setAttribute(Qt::WA_StyledBackground);
    row->addWidget(divider, 0, Qt::AlignVCenter);

    // The mode is read at the moment of the click, so the action gets the latest flip and not the
    // mode at construction.
    m_action = new PillPart([this] {
        if (m_onAction)
            m_onAction(m_deep);
    }, this);
    auto* actionRow = new QHBoxLayout(m_action);
    actionRow->setContentsMargins(12, 0, 18, 0);
    actionRow->addWidget(topicText(label, [] { return appColors().primary; }, 14, 600, m_action));
    row->addWidget(m_action);

    followTheme(this, [this, divider] {
        m_modeIcon->setColor(appColors().primary);
        // The colour is written with its alpha (#AARRGGBB), as the plain #RRGGBB form would lose
        // the 0.35.
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(withAlpha(appColors().primary, 0.35).name(QColor::HexArgb)));
        update();
    });
    showMode();
}

QString TopicModePill::modeText() const
{
    return m_deep ? QStringLiteral("深度") : QStringLiteral("极速");
}

void TopicModePill::flipMode()
{
    // The member, the shared setting and the display change together; leaving one out would show
    // one mode and request or remember another.
    m_deep = !m_deep;
    deepThinkingEnabled() = m_deep;
    showMode();
}

void TopicModePill::showMode()
{
    m_modeIcon->setIcon(m_deep ? QStringLiteral("assets/icons/topics/deep.svg") : QStringLiteral("assets/icons/topics/fast.svg"));
    m_modeLabel->setText(modeText());
}

void TopicModePill::enterEvent(QEnterEvent*)
{
    // Moving from the pill onto one of its child parts sends no leave event to the pill, so it
    // stays raised across both halves.
    m_raised = true;
    update();
}

void TopicModePill::leaveEvent(QEvent*)
{
    m_raised = false;
    update();
}

void TopicModePill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colors = appColors();
    BoxDecoration box;
    box.fill = colors.card;
    box.radius = M::kPillRadius;
    box.borderColor = withAlpha(colors.primary, m_raised ? 0.9 : 0.5);
    box.borderWidth = 1;
    if (m_raised) {
        box.shadow = withAlpha(colors.primary, 0.25);
        box.blur = 10;
    }
    const QRectF pill = QRectF(rect()).adjusted(kPillShadowRoom, kPillShadowRoom, -kPillShadowRoom, -kPillShadowRoom);
    paintBoxDecoration(painter, pill, box);
    const QWidget* hovered = nullptr;
    // The pointer can be over one part at most, or over none when it is on the divider or in the
    // shadow room.
    for (QWidget* part : {m_switch, m_action})
        if (static_cast<PillPart*>(part)->isHovered())
            hovered = part;
    if (hovered) {
        // The parts are plain rectangles, so without the rounded clip the tint would stick out at
        // the pill's ends. save() and restore() keep the clip to this fill.
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(pill, M::kPillRadius, M::kPillRadius);
        painter.setClipPath(clip);
        painter.fillRect(QRectF(hovered->geometry()).intersected(pill), withAlpha(colors.primary, 0.08));
        painter.restore();
    }
}

} // namespace ltt::topics

#include "moc_topic_mode_pill.cpp"
