/*
 * Builds the form pane and holds its state: the texts stay in the edits, while member count,
 * strategy, chosen capability types and the catalogue are members. User input and the public
 * setters meet in the same methods, which update the state, refresh the affected widgets and emit
 * changed(). form() gathers a snapshot of it all on request. The capability area is replaced as a
 * whole when loading or the catalogue changes, whereas a selection only restyles the existing
 * chips.
 */
#include "studio/studios/ui/generation/studio_generation_form_view.h"

#include "kit/app_chip.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toggle_switch.h"
#include "kit/wrap_layout.h"
#include "studio/capabilities/capability_type_icon.h"
#include "studio/studios/ui/generation/generation_view_parts.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextBlock>
#include <QToolTip>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

// The strategy switch: 44 × 26 in the form's colours, the track to the widget's edge, without sliding.
SwitchOptions formSwitchOptions(const StudioFormTheme& theme)
{
    SwitchOptions options;
    options.look.size = {44, 26};
    options.look.trackInset = 0;
    // The colours are captured by value, so the callbacks stay valid after the theme reference is
    // gone.
    options.look.onColour = [accent = theme.accent] { return accent; };
    options.look.offColour = [border = theme.border] { return border; };
    options.look.blendsTrack = false;
    options.look.hoverTint = false;
    options.look.focusRing = false;
    options.look.slideMs = 0;
    return options;
}

} // namespace

// The order of construction matters: refreshStrategy() needs the strategy card and its subtitle,
// rebuildCapabilities() needs the badge, column and placeholder box, and updateCounters() touches
// all three fields and their counters. Widgets made without a parent get one when their layout is
// attached.
StudioGenerationFormView::StudioGenerationFormView(StudioFormTheme theme, QWidget* parent)
    : QWidget(parent), m_theme(std::move(theme))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(StudioFormMetrics::kPaneMargin, StudioFormMetrics::kPaneMargin,
                               StudioFormMetrics::kPaneMargin, StudioFormMetrics::kPaneMargin);
    column->setSpacing(StudioFormMetrics::kSectionGap);

    // 1. Description.
    auto* descriptionBody = new QWidget;
    auto* descriptionColumn = new QVBoxLayout(descriptionBody);
    descriptionColumn->setContentsMargins(0, 0, 0, 0);
    descriptionColumn->setSpacing(6);
    // textField also creates the counter and stores it through the pointer, so it must run before
    // the counter is placed in the row below.
    m_description = textField(QStringLiteral("请详细描述您希望创建的工作室的目标、用途和场景..."), 4,
                              StudioGenerationFormRules::kDescriptionMax, &m_descriptionCounter,
                              StudioGenerationFormRules::kDescriptionMax);
    descriptionColumn->addWidget(m_description);
    auto* descriptionFoot = new QHBoxLayout;
    m_descriptionError = generationText(QString(), 12, 400, m_theme.danger);
    m_descriptionError->hide();
    descriptionFoot->addWidget(m_descriptionError, 1);
    descriptionFoot->addStretch(0);
    descriptionFoot->addWidget(m_descriptionCounter, 0, Qt::AlignRight);
    descriptionColumn->addLayout(descriptionFoot);
    column->addWidget(section(QStringLiteral("目标描述"), true, descriptionBody));

    // 2 and 3. Goal and audience.
    const auto optionalField = [&](const QString& label, const QString& hint, QPlainTextEdit** edit, AppText** counter) {
        // The edit and counter arguments are addresses of members, so one lambda can build both
        // optional fields and leave them reachable for updateCounters() and form().
        auto* body = new QWidget;
        auto* bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->setSpacing(6);
        *edit = textField(hint, 2, StudioGenerationFormRules::kOptionalMax, counter, StudioGenerationFormRules::kOptionalMax);
        bodyColumn->addWidget(*edit);
        bodyColumn->addWidget(*counter, 0, Qt::AlignRight);
        column->addWidget(section(label, false, body));
    };
    optionalField(QStringLiteral("工作室目标"), QStringLiteral("输入工作室的首要目标或场景（可选）"), &m_goal, &m_goalCounter);
    optionalField(QStringLiteral("目标受众"), QStringLiteral("描述目标受众画像（可选）"), &m_audience, &m_audienceCounter);

    // 4. Collaboration mode: no choice, every request says "intelligent".
    auto* modeCard = new GenerationCard(m_theme);
    auto* modeRow = new QHBoxLayout(modeCard);
    modeRow->setContentsMargins(14, 12, 14, 12);
    modeRow->setSpacing(12);
    modeRow->addWidget(new IconTile(QStringLiteral("assets/icons/studio/bot.svg"), 36, m_theme.accent), 0, Qt::AlignTop);
    auto* modeLines = new QVBoxLayout;
    modeLines->setSpacing(2);
    modeLines->addWidget(generationText(QStringLiteral("智能协作模式"), 14, 600, m_theme.text));
    modeLines->addWidget(generationText(QStringLiteral("AI自动分析和分配任务给最适合的成员"), 12, 400, m_theme.secondaryText, 2));
    modeRow->addLayout(modeLines, 1);
    column->addWidget(section(QStringLiteral("协作模式"), false, modeCard));

    // 5. Member count.
    auto* countBody = new QWidget;
    auto* countColumn = new QVBoxLayout(countBody);
    countColumn->setContentsMargins(0, 0, 0, 0);
    countColumn->setSpacing(4);
    auto* countHead = new QHBoxLayout;
    countHead->addWidget(generationText(QStringLiteral("期望成员数量"), 14, 600, m_theme.text));
    countHead->addStretch(1);
    m_memberBadge = generationText(memberCountText(m_memberCount), 12, 600, m_theme.accent);
    auto* badge = new PillBox(m_memberBadge, m_theme.accentSoft);
    countHead->addWidget(badge);
    countColumn->addLayout(countHead);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setRange(StudioGenerationFormRules::kMemberMin, StudioGenerationFormRules::kMemberMax);
    m_slider->setPageStep(1);
    m_slider->setTickInterval(1);
    // The starting value is set before the signal is connected, so it doesn't pass through
    // setMemberCount().
    m_slider->setValue(m_memberCount);
    m_slider->setToolTip(memberCountText(m_memberCount));
    // The handle is 14 px plus a 2 px border on each side, 18 in all, so a radius of 9 makes it a
    // circle. The margin of -7 centres it on the 4 px groove: (18 - 4) / 2 = 7.
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: white; border: 2px solid %2; width: 14px; height: 14px;"
        " margin: -7px 0; border-radius: 9px; }")
                                .arg(m_theme.border.name(), m_theme.accent.name()));
    // Dragging, keys and setValue() all arrive here. The tooltip text follows every change, but it
    // pops up at the pointer only while the handle is held down.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        setMemberCount(memberCountFromSlider(value));
        m_slider->setToolTip(memberCountText(m_memberCount));
        if (m_slider->isSliderDown())
            QToolTip::showText(QCursor::pos(), memberCountText(m_memberCount), m_slider);
    });
    countColumn->addWidget(m_slider);
    auto* ends = new QHBoxLayout;
    ends->addWidget(generationText(QStringLiteral("1"), 12, 400, m_theme.secondaryText));
    ends->addStretch(1);
    ends->addWidget(generationText(QStringLiteral("10"), 12, 400, m_theme.secondaryText));
    countColumn->addLayout(ends);
    column->addWidget(countBody);

    // 6. Member strategy.
    auto* strategy = new GenerationCard(m_theme);
    // Kept as a plain QWidget pointer; refreshStrategy() casts it back, so this must remain a
    // GenerationCard.
    m_strategyCard = strategy;
    auto* strategyRow = new QHBoxLayout(strategy);
    strategyRow->setContentsMargins(14, 12, 14, 12);
    strategyRow->setSpacing(12);
    strategyRow->addWidget(new IconTile(QStringLiteral("assets/icons/studio/users.svg"), 36, m_theme.accent));
    auto* strategyLines = new QVBoxLayout;
    strategyLines->setSpacing(2);
    strategyLines->addWidget(generationText(QStringLiteral("优先添加已有虚拟人"), 14, 600, m_theme.text));
    m_strategySubtitle = generationText(QString(), 12, 400, m_theme.secondaryText);
    strategyLines->addWidget(m_strategySubtitle);
    strategyRow->addLayout(strategyLines, 1);
    m_switch = new ToggleSwitch(false, [this](bool on) { setUseExistingVirtualHumans(on); }, formSwitchOptions(m_theme));
    strategyRow->addWidget(m_switch);
    column->addWidget(strategy);
    // The subtitle was created empty; this gives it the text for the initial state.
    refreshStrategy();

    // 7. Capabilities.
    auto* capabilities = new GenerationCard(m_theme);
    m_capabilityColumn = new QVBoxLayout(capabilities);
    m_capabilityColumn->setContentsMargins(14, 12, 14, 14);
    m_capabilityColumn->setSpacing(12);
    auto* capabilityHead = new QHBoxLayout;
    capabilityHead->setSpacing(12);
    capabilityHead->addWidget(new IconTile(QStringLiteral("assets/icons/studio/ability.svg"), 36, m_theme.accent));
    auto* capabilityLines = new QVBoxLayout;
    capabilityLines->setSpacing(2);
    capabilityLines->addWidget(generationText(QStringLiteral("工作室能力启用"), 14, 600, m_theme.text));
    capabilityLines->addWidget(generationText(QStringLiteral("选择要启用的能力（可选）"), 12, 400, m_theme.secondaryText));
    capabilityHead->addLayout(capabilityLines, 1);
    m_selectedBadge = generationText(QString(), 12, 600, Qt::white);
    m_selectedBadge->setAlignment(Qt::AlignCenter);
    m_selectedBadge->setMinimumWidth(22);
    auto* selectedPill = new PillBox(m_selectedBadge, m_theme.accent);
    // refreshChips() finds the pill by this name to show or hide it. Renaming it in one place only
    // would leave the pill visible with a count of 0.
    selectedPill->setObjectName(QStringLiteral("selectedPill"));
    capabilityHead->addWidget(selectedPill, 0, Qt::AlignTop);
    m_capabilityColumn->addLayout(capabilityHead);
    // An empty placeholder, so that the first rebuildCapabilities() already has a widget to
    // replace.
    m_capabilityBox = new QWidget;
    m_capabilityColumn->addWidget(m_capabilityBox);
    column->addWidget(capabilities);
    column->addStretch(1);

    // Runs after the card has joined the column: only then is the pill a descendant of this view,
    // where findChild can reach it.
    rebuildCapabilities();
    updateCounters();
}

QWidget* StudioGenerationFormView::section(const QString& label, bool required, QWidget* body)
{
    auto* box = new QWidget;
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(2);
    head->addWidget(generationText(label, 14, 600, m_theme.text));
    if (required)
        head->addWidget(generationText(QStringLiteral("*"), 14, 600, m_theme.danger));
    head->addStretch(1);
    boxColumn->addLayout(head);
    boxColumn->addWidget(body);
    return box;
}

// Builds one edit with its counter and wires its limit. The counter is handed back through the
// pointer and left for the caller to lay out; characterLimit cuts the input, while counterLimit
// only appears in the counter's first text.
QPlainTextEdit* StudioGenerationFormView::textField(const QString& hint, int lines, int characterLimit, AppText** counter,
                                                    int counterLimit)
{
    auto* edit = new QPlainTextEdit;
    edit->setPlaceholderText(hint);
    edit->setTabChangesFocus(true);
    const int lineHeight = QFontMetrics(edit->font()).lineSpacing();
    // The height is fixed, so longer text scrolls inside the field. With a line spacing of 16,
    // four lines give 4 * 16 + 22 = 86 px.
    edit->setFixedHeight(lines * lineHeight + 22);
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                                       " border-radius: 10px; padding: 6px 8px; }"
                                       "QPlainTextEdit:focus { border: 1px solid %4; }")
                            .arg(m_theme.fieldFill.name(), m_theme.text.name(), m_theme.border.name(),
                                 m_theme.accent.name()));
    QPalette palette = edit->palette();
    palette.setColor(QPalette::PlaceholderText, m_theme.secondaryText);
    edit->setPalette(palette);
    *counter = generationText(lengthCounterText(0, counterLimit), 12, 400, m_theme.secondaryText);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, characterLimit] {
        const QString text = edit->toPlainText();
        // Writing the shortened text back would emit textChanged again and re-enter this handler,
        // so signals are blocked for that step. setPlainText puts the cursor at the start, hence
        // the move to the end. The block ends with this scope, and counters and changed() then
        // follow once for the final text.
        if (characterCount(text) > characterLimit) {
            const QSignalBlocker block(edit);
            edit->setPlainText(limitToCharacters(text, characterLimit));
            edit->moveCursor(QTextCursor::End);
        }
        updateCounters();
        Q_EMIT changed();
    });
    return edit;
}

// Recomputes all three counters whichever field changed, so every edit and counter must exist
// before the first call. Lengths are UTF-16 units: an emoji outside the basic plane counts as 2.
void StudioGenerationFormView::updateCounters()
{
    const int description = int(m_description->toPlainText().size());
    m_descriptionCounter->setText(lengthCounterText(description, StudioGenerationFormRules::kDescriptionMax));
    m_descriptionCounter->setColor(descriptionCounterWarns(description) ? m_theme.danger : m_theme.secondaryText);
    const auto optional = [this](QPlainTextEdit* edit, AppText* counter) {
        const int n = int(edit->toPlainText().size());
        counter->setText(lengthCounterText(n, StudioGenerationFormRules::kOptionalMax));
        counter->setColor(optionalCounterWarns(n) ? m_theme.danger : m_theme.secondaryText);
    };
    optional(m_goal, m_goalCounter);
    optional(m_audience, m_audienceCounter);
}

// Copies the current state, so later edits don't alter a form already taken. The texts are passed
// on as typed, without trimming.
StudioGenerationForm StudioGenerationFormView::form() const
{
    StudioGenerationForm form;
    form.description = m_description->toPlainText();
    form.goal = m_goal->toPlainText();
    form.audience = m_audience->toPlainText();
    form.memberCount = m_memberCount;
    form.useExistingVirtualHumans = m_useExisting;
    form.selectedCapabilityTypes = m_selected;
    return form;
}

// Each setPlainText runs that field's textChanged handler, so limits and counters apply as for
// typing. changed() comes per field, and a listener calling form() on the first one sees the new
// description beside the old goal and audience.
void StudioGenerationFormView::setTexts(const QString& description, const QString& goal, const QString& audience)
{
    m_description->setPlainText(description);
    m_goal->setPlainText(goal);
    m_audience->setPlainText(audience);
}

// Visibility depends on whether there is a message, not on its content: an empty string still
// shows the label.
void StudioGenerationFormView::setDescriptionError(std::optional<QString> message)
{
    m_descriptionError->setText(message.value_or(QString()));
    m_descriptionError->setVisible(message.has_value());
}

void StudioGenerationFormView::setCapabilitiesLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    rebuildCapabilities();
}

// While loading is set, the catalogue is stored but the spinner stays; the chips appear once
// setCapabilitiesLoading(false) rebuilds the box. The selection isn't touched, so earlier choices
// survive a new catalogue.
void StudioGenerationFormView::setAvailableCapabilities(std::vector<SystemCapability> capabilities)
{
    m_capabilities = std::move(capabilities);
    rebuildCapabilities();
}

// The selection is kept by type, not by chip, which is why it outlives a rebuild of the chips.
void StudioGenerationFormView::toggleCapability(const SystemCapability& capability)
{
    m_selected = toggleCapabilityType(m_selected, capability.type);
    refreshChips();
    Q_EMIT changed();
}

// Moving the slider re-enters this method through valueChanged. Going from 5 to 8 by code,
// setValue(8) triggers a nested call that finds the slider in place, stores 8, updates the badge
// and emits changed(); the outer call then sees 8 already stored and returns. Listeners therefore
// hear of the change once.
void StudioGenerationFormView::setMemberCount(int count)
{
    count = memberCountFromSlider(count);
    if (m_slider->value() != count)
        m_slider->setValue(count);
    if (m_memberCount == count)
        return;
    m_memberCount = count;
    m_memberBadge->setText(memberCountText(count));
    Q_EMIT changed();
}

// The switch is set before the comparison, so a call from code moves it too. The early return
// keeps changed() for real changes and ends any round trip through the switch's own callback.
void StudioGenerationFormView::setUseExistingVirtualHumans(bool on)
{
    m_switch->setValue(on);
    if (m_useExisting == on)
        return;
    m_useExisting = on;
    refreshStrategy();
    Q_EMIT changed();
}

void StudioGenerationFormView::refreshStrategy()
{
    m_strategySubtitle->setText(m_useExisting ? QStringLiteral("将优先使用已创建的虚拟人")
                                              : QStringLiteral("按需创建全新虚拟人"));
    static_cast<GenerationCard*>(m_strategyCard)->setTint(m_useExisting ? std::optional<QColor>(m_theme.accent)
                                                                        : std::nullopt);
}

// Tests the same conditions in the same order as rebuildCapabilities(), loading first, so the two
// must be changed together.
QString StudioGenerationFormView::capabilityContent() const
{
    if (m_loading)
        return QStringLiteral("spinner");
    return m_capabilities.empty() ? QStringLiteral("empty") : QStringLiteral("chips");
}

// Builds a fresh box for the current state and swaps it for the old one. The chip pointers are
// cleared first because those chips belong to the box about to go.
void StudioGenerationFormView::rebuildCapabilities()
{
    m_chips.clear();
    auto* box = new QWidget;
    if (m_loading) {
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new Spinner(18, 2, m_theme.accent));
        row->addStretch(1);
    } else if (!m_capabilities.empty()) {
        auto* wrap = new WrapLayout(StudioFormMetrics::kChipGap, StudioFormMetrics::kChipGap, box);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const SystemCapability& capability : m_capabilities) {
            auto* chip = new AppChip(capability.displayName);
            chip->setAccent(m_theme.accent);
            // The capability is captured by copy: a reference would point into m_capabilities,
            // whose elements are replaced with the next catalogue.
            chip->setOnTap([this, capability] { toggleCapability(capability); });
            wrap->addWidget(chip);
            m_chips.push_back(chip);
        }
    } else {
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(generationText(QStringLiteral("暂无可用系统能力"), 13, 400, m_theme.secondaryText));
    }
    // replaceWidget returns the old layout item and leaves it to the caller, hence the delete.
    // That frees the item only; the old box is still a child widget and is disposed of separately.
    delete m_capabilityColumn->replaceWidget(m_capabilityBox, box);
    m_capabilityBox->hide();
    // Deletion waits for the event loop, since a rebuild may be reached from a tap on a chip in
    // this very box. Hiding it first keeps it from showing over the new one until then.
    m_capabilityBox->deleteLater();
    m_capabilityBox = box;
    // New chips carry no selection yet; this restores it from m_selected.
    refreshChips();
}

void StudioGenerationFormView::refreshChips()
{
    // Chips and capabilities match by index, as rebuildCapabilities() creates them in catalogue
    // order. While loading there are no chips even if a catalogue is stored, so the loop is
    // bounded by both sizes.
    for (std::size_t i = 0; i < m_chips.size() && i < m_capabilities.size(); ++i) {
        const bool selected = capabilityTypeSelected(m_selected, m_capabilities[i].type);
        m_chips[i]->setSelected(selected);
        m_chips[i]->setIcon(selected ? IconAsset(QStringLiteral("assets/icons/studio/check.svg"))
                                     : IconAsset(capabilityTypeIcon(m_capabilities[i].type)));
    }
    // Counts the selected types rather than the marked chips, so the number stays right while the
    // spinner replaces the chips. With nothing selected the pill is hidden instead of showing 0.
    m_selectedBadge->setText(QString::number(m_selected.size()));
    if (QWidget* pill = findChild<QWidget*>(QStringLiteral("selectedPill")))
        pill->setVisible(!m_selected.isEmpty());
}

} // namespace ltt::studio

#include "moc_studio_generation_form_view.cpp"
