/*
 * Lays out a finished generation as a fixed-width dialog: a heading, a scrolling middle with the
 * studio, its members and its abilities, and one button that closes it. The constructor reads the
 * response once and records the tile, member and ability texts in lists as it makes the widgets,
 * so those lists follow the order of building. The height is settled in two steps: the scroll area
 * gets a minimum from its measured content, then sizeHint adds up the whole layout and caps it.
 */
#include "studio/studios/ui/generation/studio_generation_result_dialog.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/wrap_layout.h"
#include "studio/studios/ui/generation/generation_view_parts.h"
#include "studio/studios/ui/studio_views.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ltt::studio {

namespace {

// These two are fixed here and not taken from m_theme, so they don't follow dark mode.
const QColor kGreen(0x34, 0xC7, 0x59);
const QColor kPurple(0xAF, 0x52, 0xDE);

} // namespace

// A present but empty text counts as missing. A member with an empty nickname, a persona named
// "Nova", no role and 3 of 5 capabilities mounted gives "Nova", "AI 助手" and "3 / 5 能力".
GeneratedMemberLine generatedMemberLine(const StudioMember& member)
{
    GeneratedMemberLine line;
    if (member.nickname && !member.nickname->isEmpty())
        line.name = *member.nickname;
    else if (member.virtualHuman && !member.virtualHuman->name.isEmpty())
        line.name = member.virtualHuman->name;
    else
        line.name = QStringLiteral("未命名成员");
    line.role = member.customRole && !member.customRole->isEmpty() ? *member.customRole : QStringLiteral("AI 助手");
    line.badge = QString::number(member.mountedCapabilities) + QStringLiteral(" / ")
               + QString::number(member.totalCapabilities) + QStringLiteral(" 能力");
    return line;
}

// response lives only as long as the constructor runs, and studio below refers into it, so a
// handler that fires later must not hold a reference to either. The theme is picked once, so its
// colours stay as they are if the palette changes while the dialog is open.
StudioGenerationResultDialog::StudioGenerationResultDialog(AutoGenerateStudioResponse response,
                                                           std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_theme(StudioFormTheme::of(studioPalette().dark)), m_onClose(std::move(onClose))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumSize(StudioGenerationResultMetrics::kMaxWidth, StudioGenerationResultMetrics::kMaxHeight);
    setFixedWidth(StudioGenerationResultMetrics::kMaxWidth);
    const Studio& studio = response.studio;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new IconTile(QStringLiteral("assets/icons/studio/check.svg"), 44, kGreen, QColor(0x30, 0xB0, 0xC7)));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(generationText(QStringLiteral("工作室生成成功"), 19, 700, m_theme.text));
    titles->addWidget(generationText(QStringLiteral("AI 已为您构建专属工作室与团队配置"), 13, 400, m_theme.secondaryText, 2));
    head->addLayout(titles, 1);
    column->addLayout(head);

    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(16);

    // Overview.
    auto* overview = new GenerationCard(m_theme);
    auto* overviewColumn = new QVBoxLayout(overview);
    overviewColumn->setContentsMargins(16, 16, 16, 16);
    overviewColumn->setSpacing(14);
    auto* identity = new QHBoxLayout;
    identity->setSpacing(14);
    identity->addWidget(new StudioInitialsAvatar(studio.name, StudioGenerationResultMetrics::kAvatar,
                                                 StudioGenerationResultMetrics::kAvatarRadius),
                        0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(generationText(studio.name, 17, 700, m_theme.text, 2));
    if (!studio.description.isEmpty())
        names->addWidget(generationText(studio.description, 13, 400, m_theme.secondaryText, 3));
    names->addStretch(1);
    identity->addLayout(names, 1);
    overviewColumn->addLayout(identity);
    auto* tilesBox = new QWidget;
    auto* tiles = new WrapLayout(10, 10, tilesBox);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->addWidget(tile(QStringLiteral("assets/icons/studio/users.svg"), QStringLiteral("成员数量"),
                          QString::number(studio.members.size()) + QStringLiteral(" 人"), 1));
    tiles->addWidget(tile(QStringLiteral("assets/icons/studio/bot.svg"), QStringLiteral("协作模式"), QStringLiteral("智能协作"), 1));
    // These come from the plan, not from the created studio. An empty list gets no tile; the 4 is
    // the line limit, which also makes tile() choose its wider box.
    const QStringList planned = response.plan.studio.systemCapabilities;
    if (!planned.isEmpty())
        tiles->addWidget(tile(QStringLiteral("assets/icons/studio/sparkles.svg"), QStringLiteral("系统能力建议"),
                              planned.join(QStringLiteral("、")), 4));
    overviewColumn->addWidget(tilesBox);
    contentColumn->addWidget(overview);

    // Team.
    if (!studio.members.empty()) {
        // m_teamCard stays null when the studio has no members, and hasTeamCard() reports just
        // that.
        auto* team = new GenerationCard(m_theme);
        m_teamCard = team;
        auto* teamColumn = new QVBoxLayout(team);
        teamColumn->setContentsMargins(16, 14, 16, 14);
        teamColumn->setSpacing(10);
        auto* teamHead = new QHBoxLayout;
        teamHead->setSpacing(8);
        teamHead->addWidget(new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/users.svg")), 18, m_theme.accent,
                                        IconBlendMode::srcIn));
        teamHead->addWidget(generationText(QStringLiteral("团队成员"), 15, 700, m_theme.text), 1);
        teamColumn->addLayout(teamHead);
        for (const StudioMember& member : studio.members) {
            const GeneratedMemberLine line = generatedMemberLine(member);
            m_members.push_back(line);
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(new IconTile(QStringLiteral("assets/icons/studio/user.svg"), 36, m_theme.accent));
            auto* lines = new QVBoxLayout;
            lines->setSpacing(1);
            lines->addWidget(generationText(line.name, 14, 600, m_theme.text));
            lines->addWidget(generationText(line.role, 12, 400, m_theme.secondaryText));
            row->addLayout(lines, 1);
            row->addWidget(new PillBox(generationText(line.badge, 11, 600, kGreen), withAlpha(kGreen, 0.12)), 0,
                           Qt::AlignVCenter);
            teamColumn->addLayout(row);
        }
        contentColumn->addWidget(team);
    }

    // Enabled abilities.
    if (!response.softCapabilities.empty()) {
        contentColumn->addSpacing(8); // 24 below the previous card
        auto* abilities = new GenerationCard(m_theme);
        m_abilityCard = abilities;
        auto* abilityColumn = new QVBoxLayout(abilities);
        abilityColumn->setContentsMargins(16, 14, 16, 14);
        abilityColumn->setSpacing(10);
        auto* abilityHead = new QHBoxLayout;
        abilityHead->setSpacing(8);
        abilityHead->addWidget(new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/ability.svg")), 18, kPurple,
                                           IconBlendMode::srcIn));
        abilityHead->addWidget(generationText(QStringLiteral("启用的软能力"), 15, 700, m_theme.text), 1);
        abilityColumn->addLayout(abilityHead);
        auto* chipsBox = new QWidget;
        auto* chips = new WrapLayout(8, 8, chipsBox);
        chips->setContentsMargins(0, 0, 0, 0);
        for (const SoftCapabilityEnable& enable : response.softCapabilities) {
            // An entry without its softCapability is still shown and recorded, under a general
            // name and without a description, so there is one chip for each entry.
            const QString name = enable.softCapability ? enable.softCapability->name : QStringLiteral("软能力");
            m_abilities << name;
            auto* chip = new QWidget;
            chip->setMaximumWidth(440);
            auto* chipColumn = new QVBoxLayout(chip);
            chipColumn->setContentsMargins(0, 0, 0, 0);
            chipColumn->setSpacing(2);
            chipColumn->addWidget(generationText(name, 13, 600, kPurple));
            if (enable.softCapability && !enable.softCapability->description.isEmpty())
                chipColumn->addWidget(generationText(enable.softCapability->description, 11, 400, m_theme.secondaryText, 2));
            auto* pill = new PillBox(chip, withAlpha(kPurple, 0.1));
            chips->addWidget(pill);
        }
        abilityColumn->addWidget(chipsBox);
        contentColumn->addWidget(abilities);
    }
    contentColumn->addStretch(1);

    auto* area = new QScrollArea;
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(slimScrollStyle(m_theme.border));
    // Both fills are switched off after setWidget(), which turns auto-fill on for the widget it is
    // given. The background from paintEvent then shows through behind the cards.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // Grows with its content up to the dialog's height, then scrolls.
    const int contentWidth = StudioGenerationResultMetrics::kMaxWidth - 48;
    // The width is 520 - 48 = 472, what the column's side margins of 24 leave. Wrapped text and
    // tiles grow taller as they get narrower, so the height has to be asked for at the width they
    // will really have.
    const int contentHeight = content->hasHeightForWidth() ? content->heightForWidth(contentWidth) : content->sizeHint().height();
    // The area asks for at most 620 - 170 = 450, which keeps 170 px for the heading, button,
    // margins and gaps. Content of 300 gives a minimum of 304 and fits; content of 700 gives 450
    // and scrolls.
    area->setMinimumHeight(std::min(contentHeight + 4, StudioGenerationResultMetrics::kMaxHeight - 170));
    column->addWidget(area, 1);

    AppButtonOptions done;
    done.text = QStringLiteral("完成");
    done.mainAxisMin = false;
    m_done = new AppButton(ButtonSize::medium, ButtonType::primary, done);
    // The callback is copied to the stack first, so nothing reads the dialog's members after
    // closeModalPanel() and it doesn't matter whether the dialog still exists by then. An empty
    // callback is skipped.
    m_done->setOnTap([this] {
        const std::function<void()> onClose = m_onClose;
        closeModalPanel(this);
        if (onClose)
            onClose();
    });
    column->addWidget(m_done);
}

// Builds one box of icon, label and value, and also appends "label=value" to m_tiles, for instance
// "成员数量=4 人", so call it once for each tile shown. A value allowed more than one line may grow to
// 440 px instead of 200. The box has no parent yet; the caller has to place it in a layout.
QWidget* StudioGenerationResultDialog::tile(const QString& icon, const QString& label, const QString& value, int maxLines)
{
    m_tiles << label + QLatin1Char('=') + value;
    auto* box = new QWidget;
    box->setMinimumWidth(130);
    box->setMaximumWidth(maxLines > 1 ? 440 : 200);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new IconTile(icon, 30, m_theme.accent), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->addWidget(generationText(label, 11, 400, m_theme.secondaryText));
    lines->addWidget(generationText(value, 13, 600, m_theme.text, maxLines));
    row->addLayout(lines, 1);
    return box;
}

// Asks the layout for its height at the fixed width, margins included. The scroll area counts with
// at least the minimum set in the constructor, so longer content makes a taller dialog until that
// minimum stops at 450. Without a layout the height is 0.
QSize StudioGenerationResultDialog::sizeHint() const
{
    const int width = StudioGenerationResultMetrics::kMaxWidth;
    const int height = layout() ? (layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                                 : layout()->totalSizeHint().height())
                                : 0;
    return {width, std::min(height, StudioGenerationResultMetrics::kMaxHeight)};
}

// WA_TranslucentBackground leaves the widget unfilled, so this rounded rectangle is the dialog's
// whole background and the corners outside it stay clear. The inset is half the 1 px pen, which
// keeps the border inside the widget.
void StudioGenerationResultDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_theme.border, 1));
    p.setBrush(m_theme.dialogFill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}

// response and onClose are taken by value, so the coroutine owns them and doesn't depend on the
// caller's variables; both are then moved into the dialog. context is a plain pointer and must be
// valid when the call is made.
QCoro::Task<> showStudioGenerationResultDialog(const QWidget* context, AutoGenerateStudioResponse response,
                                               std::function<void()> onClose)
{
    ModalPanelSettings settings;
    settings.barrierDismissible = false;
    co_await showModalPanel(new StudioGenerationResultDialog(std::move(response), std::move(onClose)), context, settings);
}

} // namespace ltt::studio

#include "moc_studio_generation_result_dialog.cpp"
