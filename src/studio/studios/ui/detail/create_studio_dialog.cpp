/*
 * Builds the modal form for a studio's name, description, collaboration mode and member limit, and
 * sends it as a create or an update. Whether a studio was passed in decides the titles, the
 * starting values and which request goes out. submit() runs the validators, locks the form through
 * setSubmitting(), awaits the management cubit, then either closes the panel and reports the
 * studio or unlocks the form. The await can outlast the dialog, so what is needed afterwards is
 * held in locals and QPointers. openCreateStudioDialog() ties the panel's closed signal to the
 * flag that submit() consults.
 */
#include "studio/studios/ui/detail/create_studio_dialog.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/studio_palette.h"
#include "kit/toasts.h"
#include "studio/studios/studio_management_cubit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

const QString kDialogEditIcon = QStringLiteral("assets/icons/studio_detail/edit.svg");
const QString kDialogCloseIcon = QStringLiteral("assets/icons/studio/close.svg");
const QString kDialogModeIcon = QStringLiteral("assets/icons/studio/sparkles.svg");
const QString kDialogCreateIcon = QStringLiteral("assets/icons/24x/sidebar-studio.svg");
// Prefills the member field of a new studio, and stands in when submit() cannot read a number from
// it.
constexpr qint64 kDefaultMaxMembers = 10;

// Counts UTF-16 code units without the outer whitespace: "  ab " gives 2, and one emoji outside
// the basic plane gives 2 by itself.
qint64 units(const QString& text)
{
    return text.trimmed().size();
}

// The field's integer when the trimmed text is one, else none.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    // toLongLong() clears ok for empty text, stray characters and overflow, so " 12 " gives 12
    // while "12a" and "3.5" give none.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

// Accepts 2 to 50 units, both ends included. Zero is tested first so that a blank or all-space
// name is told it is missing instead of too short.
std::optional<QString> studioNameValidator(const QString& text)
{
    const qint64 n = units(text);
    if (n == 0)
        return QStringLiteral("请输入工作室名称");
    if (n < 2)
        return QStringLiteral("工作室名称至少2个字");
    if (n > 50)
        return QStringLiteral("工作室名称不超过50个字");
    return std::nullopt;
}

// Accepts 10 to 200 units, both ends included: 9 is refused, 10 passes, 201 is refused.
std::optional<QString> studioDescriptionValidator(const QString& text)
{
    const qint64 n = units(text);
    if (n == 0)
        return QStringLiteral("请输入工作室描述");
    if (n < 10)
        return QStringLiteral("工作室描述至少10个字");
    if (n > 200)
        return QStringLiteral("工作室描述不超过200个字");
    return std::nullopt;
}

std::optional<QString> maxMembersValidator(const QString& text)
{
    // Blank text is caught here because wholeNumber() would also answer none for it, and the user
    // would then read the range message.
    if (text.trimmed().isEmpty())
        return QStringLiteral("请输入最大成员数");
    const std::optional<qint64> value = wholeNumber(text);
    // Text that is no integer shares the message of a number out of range: "abc", "0" and "51" get
    // the same answer. The test for a value has to stay ahead of the dereferences. The message
    // spells the limits out, so it must change together with the two constants.
    if (!value || *value < DetailMetrics::kMembersMin || *value > DetailMetrics::kMembersMax)
        return QStringLiteral("最大成员数应在1到50之间");
    return std::nullopt;
}

// `lines` picks the editor: above 1 a plain-text area, otherwise a single-line edit. Exactly one
// of m_line and m_area is set from then on, and text(), setText(), editor() and restyle() tell the
// two apart by whether m_line is null.
StudioFormField::StudioFormField(const QString& label, const QString& hint, Check check, int lines, QWidget* parent)
    : QWidget(parent), m_check(std::move(check))
{
    const StudioPalette& palette = studioPalette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(2);
    head->addWidget(detailText(label, 14, 600, palette.text));
    head->addWidget(detailText(QStringLiteral("*"), 14, 600, detailRed()));
    head->addStretch(1);
    column->addLayout(head);
    if (lines > 1) {
        m_area = new QPlainTextEdit;
        m_area->setPlaceholderText(hint);
        // Each line gets 24 pixels and the box 20 more, so a two-line field is 68 high.
        m_area->setFixedHeight(24 * lines + 20);
        column->addWidget(m_area);
    } else {
        m_line = new QLineEdit;
        m_line->setPlaceholderText(hint);
        m_line->setFixedHeight(44);
        column->addWidget(m_line);
    }
    m_message = detailText(QString(), 12, 400, detailRed());
    // A hidden widget takes no room in the layout, so the field grows by the message's height once
    // a check fails.
    m_message->hide();
    column->addWidget(m_message);
    // Has to follow the creation of the editor, which restyle() reaches through editor().
    restyle();
}

QString StudioFormField::text() const
{
    return m_line ? m_line->text() : m_area->toPlainText();
}

void StudioFormField::setText(const QString& text)
{
    if (m_line)
        m_line->setText(text);
    else
        m_area->setPlainText(text);
}

QWidget* StudioFormField::editor() const
{
    return m_line ? static_cast<QWidget*>(m_line) : m_area;
}

// A field without a check passes. Nothing here reruns the check while the user types, so a message
// stays until the next call.
bool StudioFormField::validate()
{
    m_error = m_check ? m_check(text()) : std::nullopt;
    m_message->setText(m_error.value_or(QString()));
    m_message->setVisible(m_error.has_value());
    // Comes after m_error is set, since restyle() chooses the red or the normal border from it.
    restyle();
    return !m_error;
}

void StudioFormField::restyle()
{
    const StudioPalette& palette = studioPalette();
    // The normal border is translucent, so its name is written with the alpha part; the plain
    // name() form would drop it and draw the line at full strength.
    const QString border = m_error ? detailRed().name() : detailFaded(palette.outlineGrey, 0.3).name(QColor::HexArgb);
    const QString focus = m_error ? detailRed().name() : accentBlue(palette).name();
    const QString type = m_line ? QStringLiteral("QLineEdit") : QStringLiteral("QPlainTextEdit");
    // The five texts are put in by one arg() call, which replaces both uses of %1 and does not
    // look for placeholders inside the inserted values.
    editor()->setStyleSheet(QStringLiteral("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: 10px;"
                                           " padding: 6px 12px; font-size: 14px; }"
                                           "%1:focus { border: 2px solid %5; }")
                                .arg(type, palette.sectionFill.name(QColor::HexArgb), palette.text.name(), border, focus));
}

// Shows one mode as a selectable row. A click on the radio button or on the row only reports the
// mode through onChoose; the row does not mark itself, so the owner must call setSelected() on all
// the rows to keep a single one chosen.
CollaborationModeOption::CollaborationModeOption(CollaborationMode mode, bool selected,
                                                 std::function<void(CollaborationMode)> onChoose, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_selected(selected), m_onChoose(std::move(onChoose))
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(new RadioButton(selected, [this] {
        if (m_onChoose)
            m_onChoose(m_mode);
    }));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(detailIconBox(kDialogModeIcon, 20, 14, detailGreen(), 0.15));
    // The title and the description start with an invalid colour; setSelected() at the end of the
    // constructor gives them their real ones.
    title->addWidget(detailText(collaborationModeLabel(mode), 16, 600, QColor()));
    title->addStretch(1);
    texts->addLayout(title);
    texts->addWidget(detailText(collaborationModeDescription(mode), 13, 400, QColor(), 2));
    row->addLayout(texts, 1);
    setSelected(selected);
}

// Recolours the labels and the radio button found among the children, so labels added later to the
// row are included without being kept in a field.
void CollaborationModeOption::setSelected(bool selected)
{
    m_selected = selected;
    const StudioPalette& palette = studioPalette();
    const auto texts = findChildren<AppText*>();
    // The font size tells the labels apart: 13 is the description and gets the secondary colour
    // when unselected, while the 16 title gets the main one. Changing the description's size in
    // the constructor means changing this test too.
    for (AppText* t : texts)
        t->setColor(selected ? detailGreen() : (t->options().fontSize == 13 ? palette.secondaryText : palette.text));
    for (RadioButton* radio : findChildren<RadioButton*>())
        radio->setSelected(selected);
    update();
}

void CollaborationModeOption::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        // The outline is centred on the rectangle's edge, so the rectangle is drawn in by half the
        // pen: 1 for this pen of 2, and 0.5 for the pen of 1 below. Otherwise the outer half would
        // be clipped.
        p.setPen(QPen(detailGreen(), 2));
        p.setBrush(detailFaded(detailGreen(), 0.06));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    } else {
        p.setPen(QPen(detailFaded(palette.outlineGrey, 0.3), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
}

void CollaborationModeOption::mouseReleaseEvent(QMouseEvent* event)
{
    // The release has to fall inside the row, so a user can press, drag away and let go without
    // choosing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onChoose)
        m_onChoose(m_mode);
}

// Builds the form first and fills it afterwards, because the values of an edited studio go into
// fields and mode rows that must already exist.
CreateStudioDialog::CreateStudioDialog(std::optional<Studio> studio, StudioManagementCubit* management,
                                       std::function<void(const Studio&)> onStudioUpdated, QWidget* parent)
    : DetailDialogSurface(parent),
      m_studio(std::move(studio)),
      m_management(management),
      m_onStudioUpdated(std::move(onStudioUpdated))
{
    const StudioPalette& palette = studioPalette();
    setObjectName(QStringLiteral("createStudioDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    auto* headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(24, 18, 16, 18);
    headRow->setSpacing(12);
    headRow->addWidget(detailIconBox(isEditing() ? kDialogEditIcon : kDialogCreateIcon, 36, 20, detailViolet(), 0.18));
    headRow->addWidget(detailText(isEditing() ? QStringLiteral("编辑工作室") : QStringLiteral("创建工作室"), 20, 700,
                                  palette.text),
                       1);
    headRow->addWidget(new AppIconButton(32, kDialogCloseIcon, [this] { closeModalPanel(this); }));
    column->addWidget(header);
    column->addWidget(detailDivider());

    // Page 0 is the form and page 1 the spinner; setSubmitting() switches by these numbers, so the
    // order of the two addWidget() calls matters.
    m_body = new QStackedWidget;
    auto* scroll = makeTransparentScrollArea();
    scroll->setWidgetResizable(true);
    scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* form = new QWidget;
    form->setAttribute(Qt::WA_TranslucentBackground);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(24, 20, 24, 20);
    fields->setSpacing(18);
    m_name = new StudioFormField(QStringLiteral("工作室名称"), QStringLiteral("输入工作室名称"), studioNameValidator);
    m_description = new StudioFormField(QStringLiteral("工作室描述"), QStringLiteral("描述工作室的用途和目标"),
                                        studioDescriptionValidator, 2);
    fields->addWidget(m_name);
    fields->addWidget(m_description);
    auto* modes = new QVBoxLayout;
    modes->setSpacing(8);
    modes->addWidget(detailText(QStringLiteral("协作模式"), 14, 600, palette.text));
    // Rows are appended in the order of enumValues(), which lets the loops below pair m_modes[i]
    // with the i-th enum value.
    for (CollaborationMode mode : enumValues<CollaborationMode>()) {
        auto* option = new CollaborationModeOption(mode, mode == m_mode, [this](CollaborationMode chosen) {
            // setSubmitting() does not disable the mode rows, and a create leaves them in view, so
            // this keeps the displayed mode equal to the one being sent.
            if (m_submitting)
                return;
            m_mode = chosen;
            for (std::size_t i = 0; i < m_modes.size(); ++i)
                m_modes[i]->setSelected(enumValues<CollaborationMode>()[i] == chosen);
        });
        m_modes.push_back(option);
        modes->addWidget(option);
    }
    fields->addLayout(modes);
    fields->addWidget(detailText(QStringLiteral("工作室设置"), 14, 600, palette.text));
    m_maxMembers = new StudioFormField(QStringLiteral("最大成员数"), QStringLiteral("输入最大成员数"), maxMembersValidator);
    fields->addWidget(m_maxMembers);
    fields->addStretch(1);
    scroll->setWidget(form);
    m_body->addWidget(scroll);
    auto* busy = new QWidget;
    auto* busyColumn = new QVBoxLayout(busy);
    busyColumn->addStretch(1);
    busyColumn->addWidget(new Spinner(32, 3, accentBlue(palette)), 0, Qt::AlignCenter);
    busyColumn->addStretch(1);
    m_body->addWidget(busy);
    column->addWidget(m_body, 1);

    column->addWidget(detailDivider());
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 16, 24, 20);
    footer->setSpacing(16);
    m_cancel = new AppButton(ButtonSize::large, ButtonType::outline, QStringLiteral("取消"), [this] { closeModalPanel(this); });
    // The task is dropped on purpose: a QCoro task starts running when called and carries on
    // without its handle. The cast answers the [[nodiscard]] on submit().
    m_submit = new AppButton(ButtonSize::large, ButtonType::primary,
                             isEditing() ? QStringLiteral("更新工作室") : QStringLiteral("创建工作室"),
                             [this] { (void)submit(); });
    m_cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    footer->addWidget(m_cancel, 1);
    footer->addWidget(m_submit, 1);
    column->addLayout(footer);

    if (m_studio) {
        m_name->setText(m_studio->name);
        m_description->setText(m_studio->description);
        // The form has no field for the cover, so the current address is kept here and sent back
        // with the update.
        m_coverImageUrl = m_studio->coverImageUrl.value_or(QString());
        m_maxMembers->setText(QString::number(m_studio->settings.maxMembers));
        m_mode = m_studio->collaborationMode;
        // The rows were built while m_mode still held its default, so their marks have to be
        // brought in line with the studio's mode.
        for (std::size_t i = 0; i < m_modes.size(); ++i)
            m_modes[i]->setSelected(enumValues<CollaborationMode>()[i] == m_mode);
    } else {
        m_maxMembers->setText(QString::number(kDefaultMaxMembers));
    }
}

QSize CreateStudioDialog::sizeHint() const
{
    return {DetailMetrics::kDialogWidth, DetailMetrics::kDialogMaxHeight};
}

// With an edited studio whose limit is 20 and an entry of 30, the result is a copy of its settings
// in which just that 20 has become 30.
StudioSettings CreateStudioDialog::settingsToSend(qint64 maxMembers) const
{
    StudioSettings settings = m_studio ? m_studio->settings : StudioSettings {};
    if (!m_studio) {
        settings.autoTaskAssignment = true;
        settings.enableNotifications = true;
        settings.allowMemberInvites = false;
        settings.customSettings = Json::object();
    }
    settings.maxMembers = maxMembers;
    return settings;
}

void CreateStudioDialog::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    m_cancel->setEnabled(!submitting);
    m_submit->setEnabled(!submitting);
    m_submit->setLoading(submitting);
    m_submit->setText(submitting ? QString()
                                 : (isEditing() ? QStringLiteral("更新工作室") : QStringLiteral("创建工作室")));
    // An edit hides the form behind the spinner. A create leaves the form visible and shows
    // progress on the button alone.
    m_body->setCurrentIndex(submitting && isEditing() ? 1 : 0);
}

QCoro::Task<> CreateStudioDialog::submit()
{
    // Stops a second call while a request is running, which would otherwise send the same form
    // twice.
    if (m_submitting)
        co_return;
    bool valid = m_name->validate();
    // validate() stands on the left of && so that it runs even after an earlier failure, and every
    // bad field shows its message in one go.
    valid = m_description->validate() && valid;
    valid = m_maxMembers->validate() && valid;
    if (!valid)
        co_return;
    const QPointer<CreateStudioDialog> self(this);
    // Taken before the await, while the dialog still sits in its window; the success toast needs a
    // place that outlasts the dialog.
    const QPointer<QWidget> window = this->window();
    const auto stillShown = [&self] { return self && !self->m_closed; };
    const QPointer<StudioManagementCubit> management = m_management;
    // A copy, because the callback must still be callable for a finished create after the dialog
    // and its members are gone.
    const std::function<void(const Studio&)> onUpdated = m_onStudioUpdated;
    const bool editing = isEditing();
    // Tested before setSubmitting(true), so this exit leaves the form unlocked.
    if (!management) {
        showErrorToast(this, QStringLiteral("操作失败: 无法访问工作室操作，请刷新页面重试"));
        co_return;
    }
    setSubmitting(true);
    const QString name = m_name->text().trimmed();
    const QString description = m_description->text().trimmed();
    const QString coverText = m_coverImageUrl.trimmed();
    // A blank address is sent as no cover at all, not as an empty text.
    const std::optional<QString> cover = coverText.isEmpty() ? std::nullopt : std::optional(coverText);
    // maxMembersValidator() has just passed the same text, so the number is there and the default
    // is a mere fallback.
    const StudioSettings settings = settingsToSend(wholeNumber(m_maxMembers->text()).value_or(kDefaultMaxMembers));
    std::optional<Studio> answered;
    if (!editing) {
        answered = co_await management->createStudio(name, description, cover, m_mode, settings);
    } else {
        const UpdateStudioRequest request {name, description, cover, m_mode, settings};
        answered = co_await management->updateStudio(m_studio->id, request);
    }
    // From the await on, members may be touched only once this has passed: it tests that the
    // dialog still exists before it reads m_closed.
    if (!stillShown()) {
        // A user who closed the dialog while the create was under way would not see the new studio
        // and might make it a second time: the list still hears of it, without a toast over
        // whatever is shown now.
        if (!editing && answered) {
            writeConsoleLine(QStringLiteral("[CreateStudioDialog] 触发创建回调，工作室ID: ") + answered->id);
            if (onUpdated)
                onUpdated(*answered);
        }
        co_return;
    }
    if (!answered) {
        if (!editing)
            writeConsoleLine(QStringLiteral("[CreateStudioDialog] 跳过创建回调: onStudioUpdated=true, createdStudio=false"));
        // The refusal's text is in the management state; no page listener hears of it (the
        // page's own state did not change), so it is shown here once and cleared. The dialog
        // stays open with everything typed, for the user to mend and send again.
        const std::optional<QString> error = management ? management->state().errorMessage : std::nullopt;
        // `error` is a copy, so clearError() below cannot empty it. A vanished cubit or a missing
        // text ends in the generic wording.
        showErrorToast(self, QStringLiteral("操作失败: ") + error.value_or(QStringLiteral("未知错误")));
        if (management)
            management->clearError();
        self->setSubmitting(false);
        co_return;
    }
    // The panel is closed before the callback runs, and the steps after it work on locals because
    // the dialog may already be gone.
    closeModalPanel(self);
    if (!editing)
        writeConsoleLine(QStringLiteral("[CreateStudioDialog] 触发创建回调，工作室ID: ") + answered->id);
    if (onUpdated)
        onUpdated(*answered);
    if (window)
        showSuccessToast(window, editing ? QStringLiteral("工作室更新成功") : QStringLiteral("工作室创建成功"));
    // If the dialog is still alive after closing, it is returned to its unlocked state.
    if (self)
        self->setSubmitting(false);
}

CreateStudioDialog* openCreateStudioDialog(const QWidget* context, std::optional<Studio> studio,
                                           StudioManagementCubit* management,
                                           std::function<void(const Studio&)> onStudioUpdated)
{
    auto* dialog = new CreateStudioDialog(std::move(studio), management, std::move(onStudioUpdated));
    ModalPanel* panel = openModalPanel(dialog, context);
    // With the dialog as context object the connection ends when the dialog is destroyed, so the
    // captured raw pointer is not used after that.
    QObject::connect(panel, &ModalPanel::closed, dialog, [dialog] { dialog->markClosed(); });
    return dialog;
}

} // namespace ltt::studio

#include "moc_create_studio_dialog.cpp"
