/*
 * Shows one member's abilities in one studio under two tabs, each with its own toolbar and body. A
 * pair of holders, created for the member and closed here, feeds both: the ability list and the
 * studio's mounts. Their changes refresh only the badge and the toolbar, while the body panel gets
 * the holders directly. Switching tabs rebuilds toolbar and body and slides the body in; changing
 * the member replaces the holders and the body but keeps tab, status, search text and the
 * mounted-only choice. Holders must therefore exist before the body is built, and be closed before
 * they are replaced.
 */
#include "virtual_humans/ui/capability_management_center.h"

#include "core/logging.h"
#include "kit/app_chip.h"
#include "kit/buttons.h"
#include "kit/pressable_widget.h"
#include "kit/text_fields.h"
#include "virtual_humans/soft_capability_cubit.h"
#include "virtual_humans/studio_soft_capability_cubit.h"
#include "virtual_humans/ui/capability_metrics.h"
#include "virtual_humans/ui/capability_mount_panel.h"
#include "virtual_humans/ui/member_capability_panel.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace ltt::virtual_humans {

// Fades the body in while it slides from a tenth of its width on the right into place.
class CenterBodyEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    // update() asks for a repaint; without it a new progress would not show until something else
    // repainted the body.
    void setProgress(double t)
    {
        m_progress = t;
        update();
    }
    double progress() const { return m_progress; }

protected:
    // At 0 nothing is drawn, which keeps a new body invisible during the delay before its
    // entrance. At 1 the source is drawn directly, without a pixmap. In between, a picture of the
    // body is drawn shifted and faded.
    void draw(QPainter* painter) override
    {
        if (m_progress >= 1.0) {
            drawSource(painter);
            return;
        }
        if (m_progress <= 0.0)
            return;
        // Opacity follows an ease-in-out curve and the movement an ease-out one. Both are static,
        // so they are built once and not for each frame.
        static const QEasingCurve fade = bezier(0.42, 0.0, 0.58, 1.0);
        static const QEasingCurve slide = bezier(0.215, 0.61, 0.355, 1.0);
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset);
        // A body 600 px wide starts close to 60 px to the right, and the shift shrinks to 0 as the
        // slide curve nears 1.
        const double shift = sourceBoundingRect(Qt::LogicalCoordinates).width() / 10.0 * (1.0 - slide.valueForProgress(m_progress));
        painter->save();
        // Multiplies with the opacity already on the painter instead of replacing it.
        painter->setOpacity(painter->opacity() * fade.valueForProgress(m_progress));
        painter->drawPixmap(offset + QPoint(int(shift), 0), picture);
        painter->restore();
    }

private:
    // A BezierSpline easing curve has to end at (1, 1), so only the two control points are
    // parameters.
    static QEasingCurve bezier(double x1, double y1, double x2, double y2)
    {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
        return curve;
    }

    double m_progress = 0.0;
};

// One tab: icon tile and label; the selected one tinted blue with a border, a filled tile and
// a bolder, larger label, its frame and its content changing over their own durations.
class CapabilityModeTabButton : public PressableWidget {
public:
    // Both animations run from 0 (not selected) to 1 (selected) and drive repaints only;
    // paintEvent() reads their current values. Two of them are needed because the frame and the
    // label have different durations.
    CapabilityModeTabButton(const CapabilityModeTab& tab, std::function<void()> onTap)
        : m_tab(tab), m_onTap(std::move(onTap)), m_frame(new QVariantAnimation(this)), m_content(new QVariantAnimation(this))
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_frame->setDuration(CapabilityMetrics::kTabFrameMs);
        m_content->setDuration(CapabilityMetrics::kTabLabelMs);
        for (QVariantAnimation* a : {m_frame, m_content}) {
            a->setStartValue(0.0);
            a->setEndValue(1.0);
            a->setEasingCurve(QEasingCurve::InOutCubic);
            connect(a, &QVariantAnimation::valueChanged, this, [this] { update(); });
        }
    }

    CapabilityManagementMode mode() const { return m_tab.mode; }

    // The first call must get through even when it says "not selected", which is already the
    // default of m_selected; m_known tells that call from a repeat. Later calls with the same
    // value are ignored, so a running animation is not restarted.
    void setSelected(bool selected, bool animate)
    {
        if (selected == m_selected && m_known)
            return;
        m_selected = selected;
        m_known = true;
        for (QVariantAnimation* a : {m_frame, m_content}) {
            a->stop();
            // Deselecting plays the same animation backwards. After stop(), start() begins at the
            // end that fits the direction: 0 going forward, the full duration going backward.
            a->setDirection(selected ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
            if (animate)
                a->start();
            else
                a->setCurrentTime(selected ? a->duration() : 0);
        }
        // Needed for the case without animation: setting a time that leaves the value as it was
        // emits no valueChanged.
        update();
    }

protected:
    void onTap() override
    {
        if (m_onTap)
            m_onTap();
    }

    // `frame` drives the fill and the border, `content` the tile, icon and label. Everything is
    // interpolated from these two values, so any moment of a change paints correctly, in either
    // direction.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        const QColor blue = capabilityAccentColor();
        const double frame = m_frame->currentValue().toDouble();
        const double content = m_content->currentValue().toDouble();
        // The half pixel puts the centre of the 1 px pen in the middle of a pixel, which keeps the
        // border sharp.
        const QRectF box = QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5);
        QColor fill = withAlpha(blue, 0.10 * frame);
        // The hover colour fades out as the selection tint comes in: it is full at frame 0 and
        // gone at 1.
        if (isHovered() && frame < 1.0)
            fill = lerpColor(c.hover, fill, frame);
        p.setPen(QPen(withAlpha(blue, 0.5 * frame), 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, 10, 10);

        // The label grows from 13 to 14 and from weight 500 to 700. Its width therefore changes
        // during the animation, so it is measured on each paint and tile and label are centred
        // again as one group.
        const QFont font = uiFont(13 + content, 500 + int(200 * content));
        const QFontMetrics metrics(font);
        const int tile = 28;
        // Leaves 16 px of air beside the tile, the gap and the label: a box 200 px wide has 148 px
        // for the text, and a longer label is cut with an ellipsis.
        const int room = int(box.width()) - tile - 8 - 16;
        const QString label = metrics.elidedText(m_tab.label, Qt::ElideRight, std::max(0, room));
        const int width = tile + 8 + metrics.horizontalAdvance(label);
        const double left = box.center().x() - width / 2.0;
        const QRectF tileBox(left, box.center().y() - tile / 2.0, tile, tile);
        p.setPen(Qt::NoPen);
        p.setBrush(lerpColor(withAlpha(c.hint, 0.12), blue, content));
        p.drawRoundedRect(tileBox, 8, 8);
        const QColor iconColor = lerpColor(c.secondaryText, c.surface, content);
        // Insetting the 28 px tile by 6 on each side leaves the 16 px the icon is rendered at. The
        // device pixel ratio keeps it sharp on scaled screens.
        p.drawPixmap(tileBox.adjusted(6, 6, -6, -6).toRect(),
                     renderSvgIcon(m_tab.icon, QSize(16, 16), iconColor, IconBlendMode::srcIn, devicePixelRatioF()));
        p.setPen(lerpColor(c.secondaryText, blue, content));
        p.setFont(font);
        p.drawText(QRectF(tileBox.right() + 8, box.top(), width, box.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    }

private:
    CapabilityModeTab m_tab;
    std::function<void()> m_onTap;
    QVariantAnimation* m_frame;
    QVariantAnimation* m_content;
    bool m_selected = false;
    bool m_known = false;
};

namespace {

// The id selector limits the colour to this rule.
QWidget* verticalRule()
{
    auto* rule = new QWidget;
    rule->setFixedWidth(1);
    rule->setObjectName(QStringLiteral("capabilityCenterRule"));
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(QStringLiteral("#capabilityCenterRule { background: %1; }").arg(appColors().divider.name()));
    return rule;
}

// The card the centre sits in, drawn by itself so a grab matches the screen.
class CenterCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // As the pen is centred on the outline, the half pixel inset keeps the 1 px border whole
    // inside the widget.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appColors().border, 1));
        p.setBrush(appColors().surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// The badge pill in the header.
class BadgeBox : public QWidget {
public:
    // The colour is a callback read at each paint, so after a mode change the owner only has to
    // call update().
    explicit BadgeBox(std::function<QColor()> color) : m_color(std::move(color)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_color(), 0.12));
        // A radius of half the height makes the ends full half circles at any text size.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }

private:
    std::function<QColor()> m_color;
};

QWidget* centerTitleTile()
{
    return capabilityIconTile(QStringLiteral("assets/icons/abilities/ability.svg"), capabilityAccentColor(), 40);
}

} // namespace

// The order here is the order of the tabs in the bar. The list is built on first use and stays
// alive, so the reference can be kept.
const std::vector<CapabilityModeTab>& capabilityModeTabs()
{
    static const std::vector<CapabilityModeTab> tabs {
        {CapabilityManagementMode::management, QStringLiteral("能力管理"), QStringLiteral("管理和维护虚拟人的能力"),
         QStringLiteral("assets/icons/abilities/management.svg")},
        {CapabilityManagementMode::enable, QStringLiteral("能力挂载"), QStringLiteral("控制工作室中的能力启用状态"),
         QStringLiteral("assets/icons/abilities/mount.svg")},
    };
    return tabs;
}

// Both loads are started but not awaited: the holders come back while their data may still be on
// its way, and the views learn of it by subscribing. The caller owns the pair and has to close it,
// as closeHolders() does.
MemberAbilityCubits initMemberAbilityCubits(const CapabilityMember& member, const CapabilityStudio& studio)
{
    MemberAbilityCubits cubits {std::make_shared<SoftCapabilityCubit>(), std::make_shared<StudioSoftCapabilityCubit>()};
    (void)cubits.list->selectVirtualHuman(member.virtualHumanId, member.displayName());
    (void)cubits.mounts->init(studio.id, member.virtualHumanId);
    return cubits;
}

CapabilityManagementCenter::CapabilityManagementCenter(CapabilityMember member, CapabilityStudio studio,
                                                       std::function<void()> onMembersChanged, QWidget* parent)
    : QWidget(parent), m_member(std::move(member)), m_studio(std::move(studio)),
      m_onMembersChanged(std::move(onMembersChanged)), m_entry(new QVariantAnimation(this))
{
    // Comes first because the toolbar, the body and the header below all read m_cubits.
    m_cubits = initMemberAbilityCubits(m_member, m_studio);
    const AppColors& c = appColors();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CenterCard;
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(centerTitleTile());
    header->addWidget(capabilityPanelText(QStringLiteral("能力管理中心"), 16, 700, c.text), 1);
    m_badgeBox = new BadgeBox([this] {
        return m_mode == CapabilityManagementMode::enable ? capabilityStatusColor(CapabilityStatus::active)
                                                          : capabilityAccentColor();
    });
    auto* badgeRow = new QHBoxLayout(m_badgeBox);
    badgeRow->setContentsMargins(10, 3, 10, 3);
    m_badge = capabilityPanelText(QString(), 12, 600, capabilityAccentColor());
    badgeRow->addWidget(m_badge);
    header->addWidget(m_badgeBox);
    column->addLayout(header);

    auto* tabBar = new QHBoxLayout;
    tabBar->setSpacing(4);
    for (const CapabilityModeTab& tab : capabilityModeTabs()) {
        if (!m_tabs.empty())
            tabBar->addWidget(verticalRule());
        // Copied, so the tab's callback holds the mode itself and not a reference to the loop's
        // element.
        const CapabilityManagementMode mode = tab.mode;
        auto* button = new CapabilityModeTabButton(tab, [this, mode] { switchManagementMode(mode); });
        // Marks the starting tab without animation.
        button->setSelected(mode == m_mode, false);
        tabBar->addWidget(button, 1);
        m_tabs.push_back(button);
    }
    column->addLayout(tabBar);

    m_toolbar = new QWidget;
    m_toolbarRow = new QHBoxLayout(m_toolbar);
    m_toolbarRow->setContentsMargins(0, 0, 0, 0);
    m_toolbarRow->setSpacing(8);
    column->addWidget(m_toolbar);

    m_bodyHolder = new QWidget;
    m_bodyColumn = new QVBoxLayout(m_bodyHolder);
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bodyHolder, 1);

    m_entry->setDuration(CapabilityMetrics::kEntryMs);
    m_entry->setStartValue(0.0);
    m_entry->setEndValue(1.0);
    // Each step of the animation goes through applyEntry(), the one place that installs and
    // removes the effect.
    connect(m_entry, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { applyEntry(v.toDouble()); });

    buildToolbar();
    buildBody();
    subscribeHolders();
    updateHeader();

    // The first body appears at once; only a tab switch animates.
    QPointer<CapabilityManagementCenter> self(this);
    // The zero delay runs this once control is back in the event loop. It acts only if the
    // progress is still 0 and no entrance is running, so it cannot cut short one that has begun.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_progress == 0.0 && self->m_entry->state() != QAbstractAnimation::Running)
            self->applyEntry(1.0);
    });
}

// The panels share the holders, so dropping the centre's own pointers need not end them; they are
// closed explicitly.
CapabilityManagementCenter::~CapabilityManagementCenter()
{
    m_entry->stop();
    closeHolders();
}

// Leaves the pointers set. After this the holders are to be replaced, as in
// reinitMemberAbilityCubits(), or the centre is going away.
void CapabilityManagementCenter::closeHolders()
{
    if (m_cubits.list)
        m_cubits.list->close();
    if (m_cubits.mounts)
        m_cubits.mounts->close();
}

// The subscriptions belong to the holder objects, so this has to run again each time m_cubits is
// replaced.
void CapabilityManagementCenter::subscribeHolders()
{
    if (m_cubits.list)
        m_cubits.list->subscribe(this, [this](const SoftCapabilityState&) {
            updateHeader();
            updateToolbar();
        });
    if (m_cubits.mounts)
        m_cubits.mounts->subscribe(this, [this](const StudioSoftCapabilityState&) {
            updateHeader();
            updateToolbar();
        });
}

// Uses the badge's own hidden flag, so the text is also reported while the window is not on
// screen.
QString CapabilityManagementCenter::badgeText() const
{
    return m_badgeBox->isHidden() ? QString() : m_badge->text();
}

void CapabilityManagementCenter::updateHeader()
{
    if (m_mode == CapabilityManagementMode::management) {
        m_badgeBox->setVisible(m_cubits.list != nullptr);
        if (m_cubits.list)
            m_badge->setText(QString::number(m_cubits.list->state().totalCount) + QStringLiteral(" 个能力"));
        m_badge->setColor(capabilityAccentColor());
    } else {
        m_badgeBox->setVisible(m_cubits.mounts != nullptr);
        if (m_cubits.mounts) {
            const StudioSoftCapabilityState& s = m_cubits.mounts->state();
            // The studio's entries can belong to other members, so only enabled ones of this
            // member count. With one enabled entry here, one disabled, one enabled for somebody
            // else and a total of 10, the badge reads "已挂载 1/10".
            const auto mounted = std::count_if(s.enables.begin(), s.enables.end(), [&](const SoftCapabilityEnable& e) {
                return e.virtualHumanId == m_member.virtualHumanId && e.isEnabled;
            });
            m_badge->setText(QStringLiteral("已挂载 %1/%2").arg(mounted).arg(s.totalCount));
        }
        m_badge->setColor(capabilityStatusColor(CapabilityStatus::active));
    }
    // The pill takes its colour from m_mode at paint time and would not otherwise know that the
    // mode has changed.
    m_badgeBox->update();
}

// Throws the old controls away and builds those of the current mode. The choices themselves live
// in m_status, m_search and m_mountedOnly, so they survive the rebuild and are put back into the
// new controls.
void CapabilityManagementCenter::buildToolbar()
{
    while (QLayoutItem* item = m_toolbarRow->takeAt(0)) {
        // Spacer items have no widget. The widgets are hidden now and deleted later, so they
        // vanish at once yet stay valid for a handler that may still be running in one of them.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // These pointers refer to widgets just released. Clearing them also matters to
    // updateToolbar(), which tests m_mountedSwitch.
    m_chips.clear();
    m_searchField = nullptr;
    m_mountedSwitch = nullptr;
    m_refresh = nullptr;
    if (m_mode == CapabilityManagementMode::management) {
        // Must keep the same order as the values in updateToolbar(), which matches chips to
        // statuses by index.
        const std::pair<std::optional<CapabilityStatus>, QColor> chips[] = {
            {std::nullopt, capabilityAccentColor()},
            {CapabilityStatus::active, capabilityStatusColor(CapabilityStatus::active)},
            {CapabilityStatus::inactive, capabilityStatusColor(CapabilityStatus::inactive)},
        };
        for (const auto& [status, color] : chips) {
            const QString label = !status ? QStringLiteral("全部")
                : *status == CapabilityStatus::active ? QStringLiteral("已启用") : QStringLiteral("已禁用");
            // The chip's callback needs its own copy, as the table is local to this call.
            const std::optional<CapabilityStatus> value = status;
            auto* chip = new AppChip(label, [this, value] { chooseStatus(value); });
            chip->setAccent(color);
            chip->setSmall(true);
            m_toolbarRow->addWidget(chip);
            m_chips.push_back(chip);
        }
        m_toolbarRow->addStretch(1);
    } else {
        m_searchField = new SearchBox(QStringLiteral("搜索能力..."));
        // Set before the signal is connected, so putting the old text back does not run
        // setSearchText().
        m_searchField->setText(m_search);
        connect(m_searchField, &SearchBox::changed, this, [this](const QString& text) { setSearchText(text); });
        m_toolbarRow->addWidget(m_searchField, 2);
        m_mountedSwitch = new AppChip(QStringLiteral("已挂载"), [this] { toggleMountedOnly(); });
        m_mountedSwitch->setAccent(capabilityStatusColor(CapabilityStatus::active));
        m_toolbarRow->addWidget(m_mountedSwitch);
        AppIconButton::Options look;
        look.color = withAlpha(appColors().hint, 0.12);
        look.tooltip = QStringLiteral("刷新");
        m_refresh = new AppIconButton(36, QStringLiteral("assets/icons/16x/reload.svg"), [this] { refreshMounts(); }, look);
        m_toolbarRow->addWidget(m_refresh);
    }
    updateToolbar();
}

// Only changes the marking and visibility of existing controls, so it can run on each holder
// change without disturbing the search field.
void CapabilityManagementCenter::updateToolbar()
{
    const bool management = m_mode == CapabilityManagementMode::management;
    m_toolbar->setVisible(management ? m_cubits.list != nullptr : m_cubits.mounts != nullptr);
    if (management) {
        const std::optional<CapabilityStatus> values[] = {std::nullopt, CapabilityStatus::active, CapabilityStatus::inactive};
        // An unset m_status equals the first, unset value, so "全部" is the chip marked when no
        // status is chosen.
        for (std::size_t i = 0; i < m_chips.size(); ++i)
            m_chips[i]->setSelected(values[i] == m_status);
    } else if (m_mountedSwitch) {
        m_mountedSwitch->setSelected(m_mountedOnly);
        m_mountedSwitch->setIcon(m_mountedOnly ? QStringLiteral("assets/icons/abilities/mounted.svg")
                                               : QStringLiteral("assets/icons/abilities/not_mounted.svg"));
    }
}

// Replaces the body with the panel of the current mode, or with a waiting view if the holder it
// needs is missing. It ends by applying m_progress: at 0 the new body stays invisible until its
// entrance starts, at 1 it appears at rest.
void CapabilityManagementCenter::buildBody()
{
    if (m_body) {
        m_bodyColumn->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
        // The effect belongs to the old body and goes with it; a kept pointer would make
        // applyEntry() write to a deleted object.
        m_effect = nullptr;
    }
    const bool management = m_mode == CapabilityManagementMode::management;
    if (management && m_cubits.list) {
        // The callback holds a QPointer because it may be called when the centre is already gone.
        QPointer<CapabilityManagementCenter> self(this);
        m_body = new MemberCapabilityPanel(m_member, m_cubits.list, m_onMembersChanged, [self] {
            // Whichever mount holder the centre holds when the change lands.
            refreshMountedCapabilities(self ? self->m_cubits.mounts.get() : nullptr);
        });
    } else if (!management && m_cubits.mounts) {
        m_body = new CapabilityMountPanel(mountInputs(), m_cubits.mounts, m_cubits.list);
    } else {
        m_body = new QWidget;
        auto* waiting = new QVBoxLayout(m_body);
        waiting->addStretch(1);
        waiting->addWidget(new Spinner(20, 2), 0, Qt::AlignHCenter);
        AppText* line = capabilityPanelText(QStringLiteral("正在加载数据..."), 12, 400, appColors().secondaryText);
        line->setAlignment(Qt::AlignCenter);
        waiting->addWidget(line);
        waiting->addStretch(1);
    }
    m_bodyColumn->addWidget(m_body);
    applyEntry(m_progress);
}

// Records the progress even without a body, because buildBody() reads it for the next one.
void CapabilityManagementCenter::applyEntry(double progress)
{
    m_progress = progress;
    if (!m_body)
        return;
    // The effect lives only while the body is on its way in: at rest the body paints as itself,
    // so its scrolling lists never draw through an effect.
    if (progress >= 1.0) {
        if (m_effect) {
            // Qt deletes the installed effect here, so the pointer has to be cleared with it.
            m_body->setGraphicsEffect(nullptr);
            m_effect = nullptr;
        }
        return;
    }
    if (!m_effect) {
        // Created on the first step below 1 and then reused for the rest of the entrance.
        m_effect = new CenterBodyEffect(m_body);
        m_body->setGraphicsEffect(m_effect);
    }
    m_effect->setProgress(progress);
}

// A snapshot of the current choices. The panel does not see later changes by itself, so whoever
// changes m_search or m_mountedOnly has to send a new one.
CapabilityMountPanelInputs CapabilityManagementCenter::mountInputs() const
{
    CapabilityMountPanelInputs in;
    in.studioId = m_studio.id;
    in.studioName = m_studio.name;
    in.virtualHumanId = m_member.virtualHumanId;
    in.virtualHumanName = m_member.displayName();
    in.searchText = m_search;
    in.onlyMounted = m_mountedOnly;
    in.onMembersChanged = m_onMembersChanged;
    return in;
}

double CapabilityManagementCenter::entryProgress() const
{
    return m_progress;
}

// False during the delay after a tab switch too, since the animation starts only when that has
// passed.
bool CapabilityManagementCenter::isEntryRunning() const
{
    return m_entry->state() == QAbstractAnimation::Running;
}

// Null while the other tab or the waiting view is shown.
MemberCapabilityPanel* CapabilityManagementCenter::memberPanel() const
{
    return qobject_cast<MemberCapabilityPanel*>(m_body);
}

CapabilityMountPanel* CapabilityManagementCenter::mountPanel() const
{
    return qobject_cast<CapabilityMountPanel*>(m_body);
}

QWidget* CapabilityManagementCenter::tabButton(CapabilityManagementMode mode) const
{
    for (CapabilityModeTabButton* tab : m_tabs)
        if (tab->mode() == mode)
            return tab;
    return nullptr;
}

// The mode is set first because the toolbar, body and header builders all read it. Choosing the
// current tab again does nothing, so it does not replay the entrance.
void CapabilityManagementCenter::switchManagementMode(CapabilityManagementMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    for (CapabilityModeTabButton* tab : m_tabs)
        tab->setSelected(tab->mode() == mode, true);
    // Rewinds an entrance that may still be running from an earlier switch, so the next start()
    // begins at 0.
    m_entry->stop();
    m_entry->setCurrentTime(0);
    buildToolbar();
    // Set by hand because rewinding emits no valueChanged when the animation already stood at 0,
    // as on the first switch. It has to come before buildBody(), or the new body would show at
    // rest and then jump back.
    m_progress = 0.0;
    buildBody();
    updateHeader();
    QPointer<CapabilityManagementCenter> self(this);
    // During the delay the new body is in place but invisible. Two quick switches queue two
    // starts; start() has no effect on an animation that is already running.
    QTimer::singleShot(CapabilityMetrics::kEntryDelayMs, this, [self] {
        if (self)
            self->m_entry->start();
    });
}

// The status is kept here as well as in the list holder, because a change of member creates a new
// holder that has to be narrowed again.
void CapabilityManagementCenter::chooseStatus(std::optional<CapabilityStatus> status)
{
    m_status = status;
    if (m_cubits.list)
        m_cubits.list->filterByStatus(status);
    updateToolbar();
}

// With no mount panel on screen the text is only stored, and the next panel gets it through
// mountInputs().
void CapabilityManagementCenter::setSearchText(const QString& text)
{
    m_search = text;
    if (CapabilityMountPanel* panel = mountPanel())
        panel->setInputs(mountInputs());
}

void CapabilityManagementCenter::toggleMountedOnly()
{
    m_mountedOnly = !m_mountedOnly;
    // The text is unchanged; the call serves to send the panel fresh inputs, which carry the new
    // mounted-only flag.
    setSearchText(m_search);
    updateToolbar();
}

void CapabilityManagementCenter::refreshMounts()
{
    if (m_cubits.mounts)
        (void)m_cubits.mounts->refreshAll();
}

void CapabilityManagementCenter::setMember(CapabilityMember member)
{
    reinitMemberAbilityCubits(std::move(member));
}

// Members are compared by virtual human id alone: the same id returns early, and the stored
// member, holders and body stay as they are.
void CapabilityManagementCenter::reinitMemberAbilityCubits(CapabilityMember member)
{
    if (member.virtualHumanId == m_member.virtualHumanId)
        return;
    // Has to come before m_member is replaced, as it names both the old and the new member.
    writeConsoleLine(QStringLiteral("成员切换：从 ") + m_member.displayName() + QStringLiteral(" (") + m_member.virtualHumanId
                     + QStringLiteral(") 切换到 ") + member.displayName() + QStringLiteral(" (") + member.virtualHumanId
                     + QStringLiteral(")"));
    writeConsoleLine(QStringLiteral("重新初始化能力管理Cubits - 新成员: ") + member.displayName());
    // The old holders are closed while m_cubits still points to them; the next assignment drops
    // them.
    closeHolders();
    m_member = std::move(member);
    m_cubits = initMemberAbilityCubits(m_member, m_studio);
    // The chip keeps its marking, so the new list is narrowed the same way.
    if (m_status)
        m_cubits.list->filterByStatus(m_status);
    subscribeHolders();
    // m_progress is not reset, so after a finished entrance the new member's body appears at once.
    // The toolbar is only updated, not rebuilt, which leaves the search field and its text in
    // place.
    buildBody();
    updateHeader();
    updateToolbar();
}

} // namespace ltt::virtual_humans

#include "moc_capability_management_center.cpp"
