/*
 * Builds the settings panel of a studio and carries out the changes made there. StudioSettingsTab
 * holds the studio and stacks a basic section, the capability section and a danger zone; a changed
 * studio replaces the first and last of these, while the capability section is kept and updated.
 * An action asks for the AIStudioCubit through a function, awaits its management cubit and reports
 * by toast. A saved maximum then travels back through callbacks: section, takeUpdated(), the tab's
 * owner. Since a section can be destroyed while its request is running, the coroutines copy what
 * they need before the first co_await and check QPointers after it.
 */
#include "studio/studios/ui/detail/studio_settings_tab.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/studio_palette.h"
#include "kit/toasts.h"
#include "kit/wrap_layout.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/ui/detail/create_studio_dialog.h"
#include "studio/studios/ui/detail/system_capability_section.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

const QString kSettingsGroupIcon = QStringLiteral("assets/icons/studio/users.svg");
const QString kSettingsEditIcon = QStringLiteral("assets/icons/studio_detail/edit.svg");
const QString kSettingsCloseIcon = QStringLiteral("assets/icons/studio/close.svg");
const QString kSettingsWarningIcon = QStringLiteral("assets/icons/studio/warning.svg");
const QString kSettingsNameIcon = QStringLiteral("assets/icons/24x/sidebar-studio.svg");
const QString kSettingsDescriptionIcon = QStringLiteral("assets/icons/capabilities/info.svg");
const QString kSettingsModeIcon = QStringLiteral("assets/icons/studio/sparkles.svg");
const QString kSettingsClearIcon = QStringLiteral("assets/icons/studio/user_x.svg");
const QString kSettingsDeleteIcon = QStringLiteral("assets/icons/16x/delete.svg");
const QString kSettingsChevronIcon = QStringLiteral("assets/icons/studio/arrow_up_right.svg");
// Shown when an action finds no cubit to work with, either alone or after the action's own failure
// prefix.
const QString kNoPage = QStringLiteral("无法访问工作室操作，请刷新页面重试");
// Keep these inside the allowed range: select() clamps its value, so a chip outside the range
// would pick another number and could not light up itself.
constexpr int kPresets[] = {5, 10, 15, 20, 30};

// Shared by the confirmations and the maximum dialog. The barrier is black at 60% (153 of 255) on
// the dark palette and 40% (102 of 255) on the light one.
ModalPanelSettings dialogSettings()
{
    ModalPanelSettings settings;
    settings.barrierColor = studioPalette().dark ? QColor(0, 0, 0, 153) : QColor(0, 0, 0, 102);
    return settings;
}

// Wraps `inner` in a rounded, padded box. The name becomes the selector of the style rule, which
// keeps fill and border off the children, so it must work as a style sheet id and must not be
// shared with a widget inside.
QWidget* boxed(QWidget* inner, const QString& name, QColor fill, QColor border = Qt::transparent)
{
    auto* box = new QWidget;
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha of faded colours, which plain name() would drop. A transparent
    // border still takes its 1px, so boxes with and without a visible border are laid out alike.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                           .arg(name, fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->addWidget(inner);
    return box;
}

// A tappable row of the danger zone.
class DangerRow : public QWidget {
public:
    DangerRow(const QString& icon, const QString& title, const QString& description, QColor colour,
              std::function<void()> onTap)
        : m_onTap(std::move(onTap))
    {
        const StudioPalette& palette = studioPalette();
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("dangerRow"));
        // Needed for the style sheet's border to be drawn on a plain QWidget that does not paint
        // itself.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#dangerRow { border: 1px solid %1; border-radius: 12px; }")
                          .arg(detailFaded(colour, 0.25).name(QColor::HexArgb)));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        row->addWidget(detailIconBox(icon, 40, 20, colour, 0.1));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(detailText(title, 15, 600, colour));
        texts->addWidget(detailText(description, 13, 400, palette.secondaryText, 2));
        row->addLayout(texts, 1);
        row->addWidget(detailIconBox(kSettingsChevronIcon, 20, 16, palette.secondaryText, 0));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must be with the left button and still inside the row, so pressing and then
        // dragging off the row cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// A confirmation with a red button that closes it first and then runs `onConfirm`.
QWidget* openConfirmation(const QWidget* context, const QString& title, const QString& text, const QString& confirm,
                          std::function<void()> onConfirm)
{
    const StudioPalette& palette = studioPalette();
    auto* dialog = new DetailDialogSurface;
    dialog->setObjectName(QStringLiteral("studioConfirmation"));
    dialog->setFixedWidth(420);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(detailIconBox(kSettingsWarningIcon, 36, 20, detailRed(), 0.12));
    head->addWidget(detailText(title, 18, 700, palette.text), 1);
    column->addLayout(head);
    column->addWidget(detailText(text, 14, 400, palette.secondaryText, 3));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"),
                                     [dialog] { closeModalPanel(dialog); }));
    buttons->addWidget(new AppButton(ButtonSize::medium, ButtonType::danger, confirm, [dialog, onConfirm] {
        closeModalPanel(dialog);
        if (onConfirm)
            onConfirm();
    }));
    column->addLayout(buttons);
    openModalPanel(dialog, context, dialogSettings());
    return dialog;
}

} // namespace

// A preset of the maximum: filled blue with white text while it is the selection.
class PresetChip : public KitButtonBase {
public:
    PresetChip(QString text, std::function<void()> onTap) : m_text(std::move(text))
    {
        setCursor(Qt::PointingHandCursor);
        setOnTap(std::move(onTap));
        setFixedSize(64, 30);
    }
    // Only repaints: the chip does not select itself on a tap, but waits for
    // MaxMembersDialog::refresh() to tell it which value won.
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const StudioPalette& palette = studioPalette();
        const QColor blue = accentBlue(palette);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A selected chip looks the same with or without the pointer over it; the hover tint is
        // for the unselected ones.
        p.setPen(QPen(m_selected ? blue : detailFaded(palette.outlineGrey, 0.3), 1));
        p.setBrush(m_selected ? blue : (isHovered() ? detailFaded(blue, 0.08) : QColor(Qt::transparent)));
        // The half pixel inset centres the 1px pen on whole pixels: in the 64x30 chip the outline
        // runs from 0.5 to 63.5 and from 0.5 to 29.5. A radius of 15, half the height, gives fully
        // round ends.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
        QFont font = p.font();
        font.setPixelSize(13);
        font.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
        p.setFont(font);
        p.setPen(m_selected ? QColor(Qt::white) : palette.text);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    bool m_selected = false;
};

// Keeps no pointer to its labels, so title and value are fixed once built. A changed studio is
// shown by building new rows, as StudioSettingsTab::rebuild() does along with the whole section.
IconInfoRow::IconInfoRow(const QString& title, const QString& value, const QString& icon, QWidget* parent)
    : QWidget(parent)
{
    const StudioPalette& palette = studioPalette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(detailIconBox(icon, 40, 20, accentBlue(palette), 0.1), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(detailText(title, 14, 400, palette.secondaryText));
    texts->addWidget(detailText(value, 16, 500, palette.text, 3));
    row->addLayout(texts, 1);
}

// Clamps in 64 bits and narrows afterwards, so a huge stored value ends at the upper bound instead
// of wrapping. With the bounds 1 and 50 that the dialog's labels name, 0 becomes 1 and 3000000000
// becomes 50.
int clampedMaxMembers(qint64 maxMembers)
{
    return int(std::clamp<qint64>(maxMembers, DetailMetrics::kMembersMin, DetailMetrics::kMembersMax));
}

// m_selection is the one value behind the slider, the number, the chips, the warning and the save
// button. Slider and chips report to select(), which stores the value and lets refresh() bring all
// of them in line. Nothing leaves the dialog until the save button is pressed.
MaxMembersDialog::MaxMembersDialog(qint64 currentMax, int memberCount, std::function<void(int)> onSave,
                                   QWidget* parent)
    : DetailDialogSurface(parent),
      m_memberCount(memberCount),
      m_selection(clampedMaxMembers(currentMax)),
      m_onSave(std::move(onSave))
{
    const StudioPalette& palette = studioPalette();
    const QColor blue = accentBlue(palette);
    setObjectName(QStringLiteral("maxMembersDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(16);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(detailIconBox(kSettingsGroupIcon, 48, 24, blue, 0.12));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(detailText(QStringLiteral("修改最大成员数"), 18, 700, palette.text));
    titles->addWidget(detailText(QStringLiteral("设置工作室可容纳的最大虚拟人数量"), 13, 400, palette.secondaryText));
    head->addLayout(titles, 1);
    head->addWidget(new AppIconButton(32, kSettingsCloseIcon, [this] { closeModalPanel(this); }), 0, Qt::AlignTop);
    column->addLayout(head);

    auto* status = new QWidget;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    auto* statusTexts = new QVBoxLayout;
    statusTexts->addWidget(detailText(QStringLiteral("当前成员状态"), 14, 600, palette.text));
    statusTexts->addWidget(detailText(QStringLiteral("已有 %1 个成员").arg(memberCount), 13, 400, palette.secondaryText));
    statusRow->addLayout(statusTexts, 1);
    // Shows the stored maximum as it is, while the selection is clamped: with 3 members and a
    // stored 80 this reads "3/80" although the slider starts at its upper end.
    statusRow->addWidget(detailText(QStringLiteral("%1/%2").arg(memberCount).arg(currentMax), 18, 700, blue));
    column->addWidget(boxed(status, QStringLiteral("memberStatusBox"), palette.sectionFill));

    column->addWidget(detailText(QStringLiteral("设置最大成员数"), 14, 600, palette.text));
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(12);
    m_slider = new QSlider(Qt::Horizontal);
    // Range, value and connection come in this order. A new slider stands at 0 and is moved when
    // the minimum is raised; were it connected already, that move would reach select() and
    // refresh() before the number, the warning and the save button exist.
    m_slider->setRange(DetailMetrics::kMembersMin, DetailMetrics::kMembersMax);
    m_slider->setValue(m_selection);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { select(value); });
    sliderRow->addWidget(m_slider, 1);
    m_value = detailText(QString::number(m_selection), 16, 700, blue, 1, Qt::AlignCenter);
    // A fixed width keeps the slider from changing its length when the number goes from one digit
    // to two.
    m_value->setFixedWidth(48);
    sliderRow->addWidget(boxed(m_value, QStringLiteral("selectionBox"), detailFaded(blue, 0.1)));
    column->addLayout(sliderRow);
    auto* bounds = new QHBoxLayout;
    bounds->addWidget(detailText(QStringLiteral("最少 1 人"), 12, 400, palette.secondaryText));
    bounds->addStretch(1);
    bounds->addWidget(detailText(QStringLiteral("最多 50 人"), 12, 400, palette.secondaryText));
    column->addLayout(bounds);

    column->addWidget(detailText(QStringLiteral("常用预设"), 14, 600, palette.text));
    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    for (int value : kPresets) {
        // Captures the loop value by copy and goes through select(), so a chip moves the slider
        // just as dragging the slider changes the lit chip.
        auto* chip = new PresetChip(QStringLiteral("%1 人").arg(value), [this, value] { select(value); });
        m_presets.emplace_back(value, chip);
        presets->addWidget(chip);
    }
    presets->addStretch(1);
    column->addLayout(presets);

    auto* warningRow = new QWidget;
    auto* warningLine = new QHBoxLayout(warningRow);
    warningLine->setContentsMargins(0, 0, 0, 0);
    warningLine->setSpacing(8);
    warningLine->addWidget(detailIconBox(kSettingsWarningIcon, 20, 16, detailRed(), 0));
    warningLine->addWidget(detailText(QStringLiteral("最大成员数不能少于当前成员数 (%1)").arg(memberCount), 13, 500,
                                      detailRed()),
                           1);
    // Built once with the member count from the opening of the dialog; refresh() only shows or
    // hides it.
    m_warning = boxed(warningRow, QStringLiteral("maxWarning"), detailFaded(detailRed(), 0.08), detailFaded(detailRed(), 0.3));
    column->addWidget(m_warning);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"),
                                     [this] { closeModalPanel(this); }));
    m_save = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("保存"), [this] {
        // The same condition by which refresh() disables the button, repeated here so that a tap
        // arriving some other way cannot save a maximum below the member count.
        if (m_selection < m_memberCount)
            return;
        // Taken into locals before the close, so that neither the choice nor the callback is read
        // from the dialog afterwards.
        const int chosen = m_selection;
        const std::function<void(int)> onSave = m_onSave;
        closeModalPanel(this);
        if (onSave)
            onSave(chosen);
    });
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // Has to come last, since it touches the number, the warning, the chips and the save button.
    // With 12 members and a maximum of 10 the dialog thus opens with the warning shown and saving
    // off.
    refresh();
}

// Prefers a width of 500 whatever the texts need; the height still comes from the base class.
QSize MaxMembersDialog::sizeHint() const
{
    return {500, DetailDialogSurface::sizeHint().height()};
}

// The single way to change the selection. Out-of-range values are clamped first, and an unchanged
// value ends here, so the slider's signal cannot go round in circles with refresh().
void MaxMembersDialog::select(int value)
{
    value = clampedMaxMembers(value);
    if (value == m_selection)
        return;
    m_selection = value;
    refresh();
}

bool MaxMembersDialog::showsWarning() const
{
    // Asks for the explicit hidden flag, because isVisible() would also be false while the dialog
    // itself is not on screen yet.
    return !m_warning->isHidden();
}

// Null for a number that has no chip, such as 12.
QWidget* MaxMembersDialog::preset(int value) const
{
    for (const auto& [v, chip] : m_presets)
        if (v == value)
            return chip;
    return nullptr;
}

void MaxMembersDialog::refresh()
{
    // Differs when a chip made the choice. The blocker keeps setValue() from calling select()
    // again in the middle of the refresh; the slider still redraws.
    if (m_slider->value() != m_selection) {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(m_selection);
    }
    m_value->setText(QString::number(m_selection));
    // Equality is allowed: with 12 members, 11 shows the warning and disables saving, while 12
    // hides it and enables saving.
    m_warning->setVisible(m_selection < m_memberCount);
    m_save->setEnabled(m_selection >= m_memberCount);
    // The cast relies on the constructor, which puts PresetChip objects into m_presets. A
    // selection between the presets, such as 12, leaves all chips unlit.
    for (const auto& [v, chip] : m_presets)
        static_cast<PresetChip*>(chip)->setSelected(v == m_selection);
}

// The maximum and the member count are those of construction time; the control has no way to learn
// new ones and is replaced along with its section.
MaxMembersControl::MaxMembersControl(qint64 currentMax, int memberCount, std::function<void(int)> onChange,
                                     QWidget* parent)
    : QWidget(parent), m_currentMax(currentMax), m_memberCount(memberCount), m_onChange(std::move(onChange))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    AppIconButtonOptions options;
    options.tooltip = QStringLiteral("修改最大成员数");
    options.iconColor = accentBlue(studioPalette());
    options.hoverColor = detailFaded(accentBlue(studioPalette()), 0.1);
    options.iconSize = 20;
    m_button = new AppIconButton(36, kSettingsGroupIcon, [this] { (void)open(); }, options);
    row->addWidget(m_button);
}

// Makes a new dialog on each call, so a selection abandoned earlier is not remembered. The
// returned pointer is for callers that want to reach the dialog; the button ignores it.
MaxMembersDialog* MaxMembersControl::open()
{
    auto* dialog = new MaxMembersDialog(m_currentMax, m_memberCount, m_onChange);
    openModalPanel(dialog, this, dialogSettings());
    return dialog;
}

// `page` is a function and is called anew for each action, so a cubit that has gone since
// construction shows up as null instead of a stale pointer. `onStudioUpdated` gets the studio
// after an edit or a saved maximum.
BasicSettingsSection::BasicSettingsSection(Studio studio, std::function<AIStudioCubit*()> page,
                                           std::function<void(const Studio&)> onStudioUpdated, QWidget* parent)
    : QWidget(parent), m_studio(std::move(studio)), m_page(std::move(page)), m_onStudioUpdated(std::move(onStudioUpdated))
{
    const StudioPalette& palette = studioPalette();
    const QColor blue = accentBlue(palette);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* card = detailCard();
    outer->addWidget(card);
    // Relies on detailCard() returning a widget that already has a QVBoxLayout; a different layout
    // type there would break this cast.
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->setSpacing(16);
    auto* head = new QHBoxLayout;
    head->addWidget(detailText(QStringLiteral("基本设置"), 18, 700, palette.text), 1);
    AppButtonOptions editLook;
    editLook.text = QStringLiteral("编辑工作室");
    editLook.textColor = blue;
    editLook.foregroundColor = blue;
    editLook.backgroundColor = detailFaded(blue, 0.1);
    editLook.icon = detailIconBox(kSettingsEditIcon, 16, 16, blue, 0);
    m_edit = new AppButton(ButtonSize::small, ButtonType::none, editLook);
    m_edit->setOnTap([this] { editStudio(); });
    head->addWidget(m_edit);
    column->addLayout(head);
    column->addWidget(new IconInfoRow(QStringLiteral("工作室名称"), m_studio.name, kSettingsNameIcon));
    column->addWidget(new IconInfoRow(QStringLiteral("描述"), m_studio.description, kSettingsDescriptionIcon));
    // The value is a constant text, not read from the studio.
    column->addWidget(new IconInfoRow(QStringLiteral("协作模式"), QStringLiteral("智能协作"), kSettingsModeIcon));
    column->addWidget(detailDivider());
    column->addWidget(detailText(QStringLiteral("功能设置"), 15, 600, palette.text));
    auto* maxCard = new QWidget;
    auto* maxRow = new QHBoxLayout(maxCard);
    maxRow->setContentsMargins(0, 0, 0, 0);
    maxRow->setSpacing(12);
    maxRow->addWidget(detailIconBox(kSettingsGroupIcon, 40, 20, blue, 0.12));
    auto* maxTexts = new QVBoxLayout;
    maxTexts->setSpacing(2);
    maxTexts->addWidget(detailText(QStringLiteral("最大成员数"), 15, 600, palette.text));
    maxTexts->addWidget(detailText(QStringLiteral("当前设置: %1 人").arg(m_studio.settings.maxMembers), 13, 400,
                                   palette.secondaryText));
    maxRow->addLayout(maxTexts, 1);
    // The task is dropped on purpose: a QCoro task starts running when called and carries on
    // without being awaited, and updateMaxMembers() reports its outcome by toast.
    m_control = new MaxMembersControl(m_studio.settings.maxMembers, int(m_studio.members.size()),
                                      [this](int value) { (void)updateMaxMembers(value); });
    maxRow->addWidget(m_control);
    column->addWidget(boxed(maxCard, QStringLiteral("maxMembersCard"), palette.sectionFill));
}

void BasicSettingsSection::editStudio()
{
    // An empty function and one that returns null are treated alike.
    AIStudioCubit* page = m_page ? m_page() : nullptr;
    if (!page) {
        showErrorToast(this, kNoPage);
        writeConsoleLine(QStringLiteral("BasicSettingsSection._editStudio: ") + kNoPage);
        return;
    }
    // The dialog gets this section's copy of the studio and reports back through the same callback
    // as updateMaxMembers().
    openCreateStudioDialog(this, m_studio, &page->managementCubit(), m_onStudioUpdated);
}

// Saves a new maximum, reloads the studio and hands the reloaded one to the callback. Everything
// after the first co_await works on locals, because the section may be replaced while the request
// is running.
QCoro::Task<> BasicSettingsSection::updateMaxMembers(int value)
{
    const QString failed = QStringLiteral("更新最大成员数失败：");
    // Rejects instead of clamping. The dialog passes on clamped values already, so this catches
    // other callers before a request is sent.
    if (value < DetailMetrics::kMembersMin || value > DetailMetrics::kMembersMax) {
        showErrorToast(this, QStringLiteral("最大成员数必须在 1-50 之间"));
        co_return;
    }
    const QPointer<AIStudioCubit> page = m_page ? m_page() : nullptr;
    if (!page) {
        showErrorToast(this, failed + kNoPage);
        writeConsoleLine(QStringLiteral("BasicSettingsSection._updateMaxMembers: ") + kNoPage);
        co_return;
    }
    // `self` only tells whether the section still exists. The toasts after the await go to the
    // window, which stays when a rebuild replaces the section.
    const QPointer<BasicSettingsSection> self(this);
    const QPointer<QWidget> window = this->window();
    const std::function<void(const Studio&)> onUpdated = m_onStudioUpdated;
    const QString studioId = m_studio.id;
    // The studio's own settings with only the maximum changed: the back end stores the settings
    // it is sent, so defaults here would undo what the user set elsewhere.
    UpdateStudioRequest request;
    request.settings = m_studio.settings;
    request.settings.maxMembers = value;
    const std::optional<Studio> updated = co_await page->managementCubit().updateStudio(studioId, request);
    // Without the cubit there is neither an error message to read nor a studio to reload.
    if (!page)
        co_return;
    if (!updated) {
        // The message is copied out before clearError() resets it. If there is none, the toast
        // shows just the prefix.
        const std::optional<QString> error = page->managementCubit().state().errorMessage;
        showErrorToast(window, failed + error.value_or(QString()));
        page->managementCubit().clearError();
        co_return;
    }
    showSuccessToast(window, QStringLiteral("最大成员数已更新为 %1 人").arg(value));
    co_await page->detailCubit().loadStudio(studioId);
    // Passes on the reloaded studio, not the answer to the update. The callback is a local copy
    // because it leads to StudioSettingsTab::rebuild(), which schedules this very section for
    // deletion; a section already gone stays silent.
    if (self && page && page->detailCubit().state().studio && onUpdated)
        onUpdated(*page->detailCubit().state().studio);
}

// Both rows only open a confirmation; the work starts from its red button.
DangerZoneSection::DangerZoneSection(Studio studio, std::function<AIStudioCubit*()> page,
                                     std::function<void()> onStudioDeleted, QWidget* parent)
    : QWidget(parent), m_studio(std::move(studio)), m_page(std::move(page)), m_onStudioDeleted(std::move(onStudioDeleted))
{
    const StudioPalette& palette = studioPalette();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* card = detailCard();
    outer->addWidget(card);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->setSpacing(16);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(detailIconBox(kSettingsWarningIcon, 28, 20, detailRed(), 0));
    head->addWidget(detailText(QStringLiteral("危险操作"), 18, 700, palette.text), 1);
    column->addLayout(head);
    m_clearRow = new DangerRow(kSettingsClearIcon, QStringLiteral("清空所有成员"), QStringLiteral("移除工作室中的所有虚拟人成员"),
                               detailAmber(), [this] { (void)confirmClear(); });
    m_deleteRow = new DangerRow(kSettingsDeleteIcon, QStringLiteral("删除工作室"), QStringLiteral("永久删除工作室及所有数据"),
                                detailRed(), [this] { (void)confirmDelete(); });
    column->addWidget(m_clearRow);
    column->addWidget(m_deleteRow);
}

QWidget* DangerZoneSection::confirmClear()
{
    // The confirmation can stay open while a rebuild destroys this section. Confirming then does
    // nothing, where a captured `this` would point to a dead object.
    const QPointer<DangerZoneSection> self(this);
    return openConfirmation(this, QStringLiteral("确认清空所有成员吗?"),
                            QStringLiteral("此操作会移除工作室中的所有虚拟人成员，且无法撤销。"), QStringLiteral("确认清空"),
                            [self] {
                                if (self)
                                    (void)self->clearAllStudioMembers();
                            });
}

QWidget* DangerZoneSection::confirmDelete()
{
    // Guarded in the same way as confirmClear().
    const QPointer<DangerZoneSection> self(this);
    return openConfirmation(this, QStringLiteral("确认删除工作室吗?"),
                            QStringLiteral("这将永久删除工作室及所有数据，此操作不可撤销。"), QStringLiteral("确认删除"),
                            [self] {
                                if (self)
                                    (void)self->deleteStudioAndLeave();
                            });
}

// Deletes the studio, forgets it in the page, refreshes the list and finally tells the owner. A
// failed deletion stops after its toast, leaving the current studio and the list as they were.
QCoro::Task<> DangerZoneSection::deleteStudioAndLeave()
{
    const QPointer<AIStudioCubit> page = m_page ? m_page() : nullptr;
    if (!page) {
        showErrorToast(this, QStringLiteral("删除工作室时发生错误: ") + kNoPage);
        co_return;
    }
    const QPointer<DangerZoneSection> self(this);
    const QPointer<QWidget> window = this->window();
    // Copied while the section exists, since it is called at the very end, when the section may be
    // gone.
    const std::function<void()> onDeleted = m_onStudioDeleted;
    const bool deleted = co_await page->managementCubit().deleteStudio(m_studio.id);
    // If the section or the cubit went away during the request, the rest is skipped, the toasts
    // included.
    if (!self || !page)
        co_return;
    if (!deleted) {
        showErrorToast(window, QStringLiteral("删除工作室失败，请稍后重试"));
        co_return;
    }
    showSuccessToast(window, QStringLiteral("工作室已删除"));
    page->clearCurrentStudio();
    co_await page->listCubit().refresh();
    // Forgetting the studio takes the page off its workspace, this section with it; the page
    // itself lives as long as its holder.
    if (page && onDeleted)
        onDeleted();
}

// Empties the studio and then reloads what depended on its members. Unlike updateMaxMembers() it
// calls no callback; the outcome is left in the reloaded cubits.
QCoro::Task<> DangerZoneSection::clearAllStudioMembers()
{
    const QPointer<AIStudioCubit> page = m_page ? m_page() : nullptr;
    if (!page) {
        showErrorToast(this, QStringLiteral("清空成员时发生错误: ") + kNoPage);
        co_return;
    }
    const QPointer<DangerZoneSection> self(this);
    const QPointer<QWidget> window = this->window();
    const QString studioId = m_studio.id;
    const bool cleared = co_await page->managementCubit().clearStudioMembers(studioId);
    if (!self || !page)
        co_return;
    if (!cleared) {
        showErrorToast(window, QStringLiteral("清空成员失败，请稍后重试"));
        co_return;
    }
    showSuccessToast(window, QStringLiteral("所有成员已清空"));
    // All three reloads start here, since QCoro tasks run from the call on, and are awaited
    // together below. Awaiting each call directly would run them one after another. studioId is a
    // local and stays valid until the last one is done.
    QCoro::Task<> list = page->listCubit().refresh();
    QCoro::Task<> members = page->memberCubit().loadMembers(studioId);
    QCoro::Task<> detail = page->detailCubit().loadStudio(studioId);
    co_await std::move(list);
    co_await std::move(members);
    co_await std::move(detail);
}

// Sets up the parts that last: the scroll area, its column and the capability section. The other
// two sections come from rebuild(), which needs the column and m_capabilities and is therefore
// called last.
StudioSettingsTab::StudioSettingsTab(Studio studio, AIStudioCubit* page, std::function<void(const Studio&)> onStudioUpdated,
                                     std::function<void()> onStudioDeleted, QWidget* parent)
    : QWidget(parent),
      m_studio(std::move(studio)),
      m_page(page),
      m_onStudioUpdated(std::move(onStudioUpdated)),
      m_onStudioDeleted(std::move(onStudioDeleted))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = makeTransparentScrollArea();
    scroll->setWidgetResizable(true);
    scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    m_column = new QWidget;
    m_column->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    m_capabilities = new SystemCapabilitySection(m_studio);
    column->addWidget(m_capabilities);
    // Takes the spare height, so short content stays at the top. rebuild() counts on it being the
    // last item.
    column->addStretch(1);
    scroll->setWidget(m_column);
    outer->addWidget(scroll);
    rebuild();
}

// An equal studio is ignored, which spares the sections from being torn down when nothing has
// changed.
void StudioSettingsTab::setStudio(Studio studio)
{
    if (studio == m_studio)
        return;
    m_studio = std::move(studio);
    rebuild();
}

// Stores the studio before telling the owner: if the owner answers with setStudio() and the same
// studio, that call finds it equal and does not rebuild again.
void StudioSettingsTab::takeUpdated(const Studio& studio)
{
    m_studio = studio;
    rebuild();
    if (m_onStudioUpdated)
        m_onStudioUpdated(studio);
}

void StudioSettingsTab::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(m_column->layout());
    // Handed to both sections. It follows the tab through a QPointer and gives null once the tab
    // is gone, which the sections report as an error.
    const std::function<AIStudioCubit*()> page = [tab = QPointer<StudioSettingsTab>(this)]() -> AIStudioCubit* {
        return tab ? tab->m_page.data() : nullptr;
    };
    // On the first call there is nothing to remove yet.
    for (QWidget* old : {static_cast<QWidget*>(m_basic), static_cast<QWidget*>(m_danger)}) {
        if (old) {
            column->removeWidget(old);
            old->hide();
            // Deleted later, not at once, because a rebuild can be running inside a callback of
            // the old section, as after a saved maximum. Until then it is out of the layout and
            // hidden, so it does not show beside its successor.
            old->deleteLater();
        }
    }
    const QPointer<StudioSettingsTab> self(this);
    // The section's update comes to the tab first, which then informs the owner. The deletion
    // callback below goes straight to the owner, as the tab has nothing to keep in that case.
    m_basic = new BasicSettingsSection(m_studio, page, [self](const Studio& studio) {
        if (self)
            self->takeUpdated(studio);
    });
    m_danger = new DangerZoneSection(m_studio, page, m_onStudioDeleted);
    // The order of the two inserts matters. The column holds capabilities and stretch; index 0
    // makes it basic, capabilities, stretch, and index 2 then puts the danger zone between
    // capabilities and stretch. With the danger zone first, it would land below the stretch.
    column->insertWidget(0, m_basic);
    column->insertWidget(2, m_danger);
    // This section survives the rebuild, so it has to be given the new studio explicitly.
    m_capabilities->setStudio(m_studio);
}

} // namespace ltt::studio

#include "moc_studio_settings_tab.cpp"
