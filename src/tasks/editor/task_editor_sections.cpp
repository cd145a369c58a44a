/*
 * Builds the scrolling column of cards in which a task is edited and keeps it in step with the
 * TaskEditorModel. The build methods run once, in the constructor, and fix the order on screen; an
 * edit then goes to the model, whose stateChanged runs refresh(), and that brings the cards up to
 * date from the form. Parts that are rebuilt remember what they last showed and skip the work when
 * it is unchanged. The picture settings are also held locally, since the form may lack some of
 * them, and takeImageInputs reconciles the two.
 */
#include "tasks/editor/task_editor_sections.h"

#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/user_bloc.h"
#include "creation/input/ui/creation_config_form.h"
#include "creation/input/ui/creation_domain_picker.h"
#include "creation/input/ui/image_generation_settings_dialog.h"
#include "creation/templates/ai_article_template_bloc.h"
#include "creation/templates/ui/template_picker_dialog.h"
#include "kit/buttons.h"
#include "kit/layout_items.h"
#include "kit/lottie_view.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toggle_switch.h"
#include "kit/wrap_layout.h"
#include "models/value_record.h"
#include "tasks/editor/core/task_editor_model.h"
#include "tasks/editor/core/task_editor_rules.h"
#include "tasks/editor/task_editor_metrics.h"
#include "tasks/editor/task_editor_parts.h"

#include <QCalendarWidget>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ltt::tasks {

namespace {

using M = TaskEditorMetrics;

const QString kWarningIcon = QStringLiteral("assets/icons/kit/toast_warning.svg");
const QString kInfoIcon = QStringLiteral("assets/icons/kit/toast_info.svg");
const QString kCalendarIcon = QStringLiteral("assets/icons/24x/calendar.svg");
const QString kClockIcon = QStringLiteral("assets/icons/kit/clock.svg");
const QString kPencilIcon = QStringLiteral("assets/icons/memory/pencil.svg");
const QString kPublishIcon = QStringLiteral("assets/icons/24x/sidebar-twitter-x.svg");
const QString kCloseIcon = QStringLiteral("assets/icons/16x/close.svg");
const QString kCheckIcon = QStringLiteral("assets/icons/16x/check.svg");
const QString kOpenIcon = QStringLiteral("assets/icons/16x/drop_menu_show.svg");
const QString kShutIcon = QStringLiteral("assets/icons/16x/drop_menu_hide.svg");
const QString kSearchIcon = QStringLiteral("assets/icons/material/e567.svg");
const QString kImageIcon = QStringLiteral("assets/icons/16x/image_placeholder.svg");

// Reduces an optional object to its id, so that two choices can be compared by id. Two empty
// choices are equal, and an empty one differs from any object.
template <typename T>
std::optional<QString> idOf(const std::optional<T>& object)
{
    return object ? std::optional<QString>(object->id) : std::nullopt;
}

QWidget* warningRow(const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SvgIcon(kWarningIcon, 14, editorColors().warning, IconBlendMode::srcIn, row));
    layout->addWidget(makeText(text, 12, 400, editorColors().warning, row));
    layout->addStretch();
    return row;
}

QWidget* avatar(const QString& animation, int diameter, bool playing, QWidget* parent)
{
    auto* view = new LottieView(animation, parent);
    view->setFixedSize(diameter, diameter);
    // The mask cuts the square animation view to a circle.
    view->setMask(QRegion(0, 0, diameter, diameter, QRegion::Ellipse));
    view->setPlaying(playing);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

} // namespace

// The order matters here: the cards must exist before the first refresh, because the refresh
// methods use their widgets unchecked. A null storage is replaced by the shared image settings
// storage, and a null template holder means that templates are not preloaded.
TaskEditorSections::TaskEditorSections(TaskEditorModel* model, std::shared_ptr<templates::AIArticleTemplateBloc> templates,
                                       std::shared_ptr<UserBloc> points, std::shared_ptr<KeyValueStorage> storage,
                                       QWidget* parent)
    : QScrollArea(parent), m_model(model), m_templates(std::move(templates)), m_points(std::move(points)),
      m_storage(storage ? std::move(storage) : creation::imageSettingsStorage())
{
    // The column takes the viewport's width. With the horizontal bar switched off, content has to
    // wrap or shrink instead of scrolling sideways.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget(this);
    m_column->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(24, 16, 24, 24);
    m_layout->setSpacing(M::kSectionGap);
    // The column must have its layout before it is handed to the scroll area, or it would not be
    // shown properly.
    setWidget(m_column);

    // The notice is meant for new tasks alone. Once closeAutoSetNotice clears the flag, nothing
    // sets it again for the life of this widget.
    m_showAutoSetNotice = !m_model->form().isEditing;
    // Runs from 0 to 1 as a share of the list's full height rather than in pixels, because that
    // height depends on the width and on the number of tiles.
    m_expandAnimation = new QVariantAnimation(this);
    m_expandAnimation->setDuration(M::kRevealMs);
    m_expandAnimation->setStartValue(0.0);
    m_expandAnimation->setEndValue(1.0);
    m_expandAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_expandAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The connection is made before buildVirtualHumans creates the area, hence the check.
        if (!m_listArea)
            return;
        // Measured anew on each step, so a resize during the animation is followed. Five tiles at
        // four per row take 188 px plus the 16 px top margin, 204 in all; at 0.5 the area is 102
        // px high. The lower bound of 1 covers an area that has no width yet.
        const int full = m_listArea->layout()->heightForWidth(std::max(m_listArea->width(), 1));
        m_listArea->setFixedHeight(int(value.toDouble() * full));
    });

    // These calls append to the column, so their order is the order on screen.
    buildTitle();
    buildSchedule();
    buildPublish();
    buildNotice();
    buildVirtualHumans();
    buildSwitches();
    // Takes up spare height so that the cards stay at the top. refreshForms inserts its widgets
    // above this stretch.
    m_layout->addStretch();

    // Must come before refresh(), which calls takeImageInputs(false): only this first call may
    // fill gaps in the picture settings from the storage.
    takeImageInputs(true);
    connect(m_model, &StateHolderBase::stateChanged, this, [this] { refresh(); });
    // preloadTemplates gives up while a load is running; the holder's next state change brings it
    // back here to try again.
    if (m_templates)
        connect(m_templates.get(), &StateHolderBase::stateChanged, this, [this] { preloadTemplates(); });
    refresh();
    // refreshForms preloads only when a virtual human is chosen as well. This call also covers a
    // form that arrives with a domain but without a human.
    if (m_model->form().domain)
        QTimer::singleShot(0, this, [this] { preloadTemplates(); });
}

TaskEditorSections::~TaskEditorSections()
{
    // The picture panel sits in the overlay and not in the column, so it would stay on screen
    // after the editor is gone.
    removeImagePanel();
}

// Appends an empty card to the column and hands back both the box and, through the reference, the
// layout to fill. The box is a TapBox without a callback, so its pointing-hand cursor is turned
// back into the arrow.
QWidget* TaskEditorSections::card(QVBoxLayout*& layout)
{
    auto* box = new TapBox({}, m_column);
    box->setCursor(Qt::ArrowCursor);
    const EditorColors c = editorColors();
    box->setLook({c.card, c.border, double(M::kCardRadius)});
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(M::kSectionPadding, M::kSectionPadding, M::kSectionPadding, M::kSectionPadding);
    layout->setSpacing(10);
    m_layout->addWidget(box);
    return box;
}

// ---- title ---------------------------------------------------------------------------------

void TaskEditorSections::buildTitle()
{
    QVBoxLayout* layout = nullptr;
    QWidget* box = card(layout);
    const EditorColors c = editorColors();
    layout->addWidget(makeText(QStringLiteral("任务标题"), 15, 600, c.text, box));
    // Made once and kept; refresh() only shows or hides it.
    m_titleWarning = warningRow(kEmptyTitleMessage, box);
    layout->addWidget(m_titleWarning);
    m_titleField = new QLineEdit(box);
    m_titleField->setPlaceholderText(QStringLiteral("输入任务标题"));
    m_titleField->setFixedHeight(M::kFieldHeight);
    m_titleField->setFont(uiFont(14));
    // Rendered at the screen's pixel ratio so that the icon stays sharp on scaled displays.
    m_titleField->addAction(QIcon(renderSvgIcon(kPencilIcon, {16, 16}, c.secondary, IconBlendMode::srcIn, devicePixelRatioF())),
                            QLineEdit::LeadingPosition);
    m_titleField->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 0 8px; }")
                                    .arg(c.field.name(), c.text.name(), c.border.name()));
    // Set before the signal is connected, so that filling in the stored title does not reach the
    // model as an edit.
    m_titleField->setText(m_model->state().titleText);
    connect(m_titleField, &QLineEdit::textChanged, this, [this](const QString& text) { m_model->onTitleChanged(text); });
    layout->addWidget(m_titleField);
}

// ---- schedule ------------------------------------------------------------------------------

void TaskEditorSections::buildSchedule()
{
    QVBoxLayout* layout = nullptr;
    QWidget* box = card(layout);
    const EditorColors c = editorColors();
    layout->addWidget(makeText(QStringLiteral("计划执行时间"), 15, 600, c.text, box));
    m_timeWarning = warningRow(kPastTimeMessage, box);
    layout->addWidget(m_timeWarning);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    // Builds one captioned box and adds it to the row. The value label goes out through the
    // reference, so that refreshSchedule can rewrite its text, and the box is returned so that it
    // can be disabled during a save. The lambda captures locals by reference and must not outlive
    // this method.
    const auto field = [&](const QString& caption, const QString& icon, QLabel*& value, std::function<void()> onTap) {
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        column->addWidget(makeText(caption, 12, 400, c.secondary, box));
        auto* tap = new TapBox(std::move(onTap), box);
        tap->setLook({c.field, c.border, 8});
        tap->setFixedHeight(M::kFieldHeight);
        auto* row = new QHBoxLayout(tap);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(8);
        auto* glyph = new SvgIcon(icon, 16, c.primary, IconBlendMode::srcIn, tap);
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(glyph);
        value = makeText(QString(), 14, 500, c.text, tap);
        row->addWidget(value, 1);
        column->addWidget(tap);
        fields->addLayout(column, 1);
        return tap;
    };
    m_dateField = field(QStringLiteral("日期"), kCalendarIcon, m_dateLabel, [this] { pickDate(); });
    m_timeField = field(QStringLiteral("时间"), kClockIcon, m_timeLabel, [this] { pickTime(); });
    layout->addLayout(fields);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(makeText(QStringLiteral("快捷选择时间"), 13, 500, c.secondary, box));
    auto* rule = new QFrame(box);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: %1;").arg(c.border.name()));
    heading->addWidget(rule, 1);
    layout->addLayout(heading);

    auto* panel = new TapBox({}, box);
    panel->setCursor(Qt::ArrowCursor);
    panel->setLook({withAlpha(c.primary, 0.05), Qt::transparent, 10});
    auto* flow = new WrapLayout(M::kChipGap, M::kChipGap, panel);
    flow->setContentsMargins(12, 12, 12, 12);
    // m_chips is filled in the order of quickPickChips(), because refreshSchedule pairs the two
    // lists by index. Skipping a chip here would light up the wrong ones.
    for (const QuickPickChip& chip : tasks::quickPickChips()) {
        // The chip is captured by value. The current time and the form's scheduled time are read
        // at the tap, not when the chip is built, so the pick starts from what is set at that
        // moment, even after midnight.
        auto* tile = new TapBox([this, chip] {
            const QDateTime now = m_model->now();
            m_model->onScheduledTimeChanged(quickPickTime(chip, m_model->form().scheduledTime, now.date()));
        }, panel);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(4);
        auto* glyph = new SvgIcon(chip.isFixed() ? kClockIcon : QStringLiteral("assets/icons/16x/add.svg"), 12, c.secondary,
                                  IconBlendMode::srcIn, tile);
        // refreshSchedule finds the icon and the label by these object names to recolour them;
        // renaming one here alone would silently stop that.
        glyph->setObjectName(QStringLiteral("chipIcon"));
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(glyph);
        auto* label = makeText(chip.label, 12, 400, c.text, tile);
        label->setObjectName(QStringLiteral("chipLabel"));
        row->addWidget(label);
        flow->addWidget(tile);
        m_chips.push_back(tile);
    }
    layout->addWidget(panel);
}

// Brings the schedule card in line with the form. It changes texts, looks and enabled states in
// place and rebuilds nothing, so it can run on each state change without disturbing a press.
void TaskEditorSections::refreshSchedule()
{
    const EditorColors c = editorColors();
    const QDateTime scheduled = m_model->form().scheduledTime;
    // Read once, so that the warning, the date text and the lit chips are judged against the same
    // moment.
    const QDateTime now = m_model->now();
    const bool saving = m_model->state().isSaving;
    // Strictly earlier: a time equal to now does not count as past.
    m_timeWarning->setVisible(scheduled < now);
    m_dateLabel->setText(scheduleDateLabel(scheduled.date(), now.date()));
    m_timeLabel->setText(scheduleTimeText(scheduled.time()));
    m_dateField->setEnabled(!saving);
    m_timeField->setEnabled(!saving);
    const auto& chips = tasks::quickPickChips();
    for (std::size_t i = 0; i < m_chips.size(); ++i) {
        // Works from the scheduled time and today's date, not from the last chip tapped, so a time
        // set in the picker can light a chip too.
        const bool lit = quickPickHighlighted(chips[i], scheduled, now.date());
        m_chips[i]->setEnabled(!saving);
        m_chips[i]->setLook({lit ? withAlpha(c.primary, 0.1) : c.field, lit ? c.primary : c.border, 14});
        m_chips[i]->setProperty("highlighted", lit);
        if (auto* label = m_chips[i]->findChild<QLabel*>(QStringLiteral("chipLabel")))
            setTextLook(label, 12, lit ? 500 : 400, lit ? c.primary : c.text);
        if (auto* glyph = m_chips[i]->findChild<SvgIcon*>(QStringLiteral("chipIcon")))
            glyph->setColor(lit ? c.primary : c.secondary);
    }
}

namespace {

// One part of the time, two digits: a click selects it, so that typing replaces it and
// Backspace clears it; the arrow keys step it round.
class TimePartBox : public QSpinBox {
public:
    TimePartBox(int maximum, int value, QWidget* parent) : QSpinBox(parent)
    {
        // The range comes before the value, because a spin box clips its value to the range it
        // has.
        setRange(0, maximum);
        setValue(value);
        // Stepping up from the maximum goes to 0 and down from 0 to the maximum: 23 to 0 for
        // hours, 59 to 0 for minutes.
        setWrapping(true);
        setFixedHeight(TaskEditorMetrics::kFieldHeight);
        setAlignment(Qt::AlignCenter);
    }

protected:
    // Pads to two digits, so 7 is shown as 07. Only the display changes; value() stays 7.
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
    void focusInEvent(QFocusEvent* event) override
    {
        QSpinBox::focusInEvent(event);
        // After the click that focused the box has placed its caret.
        QTimer::singleShot(0, this, [this] { selectAll(); });
    }
};

} // namespace

// Opens a calendar limited to the days from today to kDatePickerDays later. A click on a day is
// the whole choice: it updates the form and closes the panel, with no separate confirm button.
void TaskEditorSections::pickDate()
{
    const QDate today = m_model->now().date();
    auto* calendar = new QCalendarWidget;
    calendar->setMinimumDate(today);
    calendar->setMaximumDate(today.addDays(kDatePickerDays));
    // The form's date may lie outside the calendar's range, for instance in a stored task whose
    // day has passed, so the day to preselect is worked out from both that date and today.
    calendar->setSelectedDate(datePickerInitialDate(m_model->form().scheduledTime.date(), today));
    calendar->setFixedSize(360, 280);
    auto* panel = new DialogPanel(calendar);
    QPointer<TaskEditorSections> self(this);
    // The calendar is the connection's context, so the handler ends with it. The editor may
    // disappear while the panel is open, which is why it is held through a QPointer and checked
    // before the model is touched.
    connect(calendar, &QCalendarWidget::clicked, calendar, [self, calendar](const QDate& date) {
        if (self)
            self->m_model->onScheduledTimeChanged(withScheduleDate(self->m_model->form().scheduledTime, date));
        // Runs even when the editor is gone, so that the panel does not stay behind.
        closeModalPanel(calendar);
    });
    openModalPanel(panel, this);
}

// Opens two number boxes preset to the form's hour and minute. Unlike the calendar, nothing
// reaches the model until the confirm callback runs.
void TaskEditorSections::pickTime()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    const QTime shown = m_model->form().scheduledTime.time();
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* hours = new TimePartBox(23, shown.hour(), body);
    hours->setObjectName(QStringLiteral("scheduleHours"));
    auto* minutes = new TimePartBox(59, shown.minute(), body);
    minutes->setObjectName(QStringLiteral("scheduleMinutes"));
    row->addWidget(hours, 1);
    row->addWidget(new QLabel(QStringLiteral(":"), body));
    row->addWidget(minutes, 1);
    layout->addLayout(row);
    QPointer<TaskEditorSections> self(this);
    // The first callback confirms and the second cancels, which only closes the panel. Both hold
    // the number boxes as plain pointers; the boxes and the actions share the parent body, so they
    // live equally long.
    auto* actions = new ConfirmActions(
        [self, hours, minutes] {
            // What is typed but not yet taken by the box counts as well.
            hours->interpretText();
            minutes->interpretText();
            if (self)
                self->m_model->onScheduledTimeChanged(withScheduleTime(self->m_model->form().scheduledTime, hours->value(), minutes->value()));
            closeModalPanel(hours);
        },
        [hours] { closeModalPanel(hours); }, body);
    layout->addWidget(actions);
    openModalPanel(new DialogPanel(body), this);
}

// ---- publish -------------------------------------------------------------------------------

void TaskEditorSections::buildPublish()
{
    QVBoxLayout* layout = nullptr;
    QWidget* box = card(layout);
    // The card's usual padding is removed so that the tappable row covers its full width; the row
    // and the area below set their own margins.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const EditorColors c = editorColors();
    // The row and the switch make the same model call, without an account id. The switch's own new
    // value is ignored: the form decides, and refreshPublish writes the result back to the switch.
    m_publishRow = new TapBox([this] { m_model->onAccountToggled(QString()); }, box);
    m_publishRow->setFixedHeight(56);
    auto* row = new QHBoxLayout(m_publishRow);
    row->setContentsMargins(M::kSectionPadding, 0, M::kSectionPadding, 0);
    row->setSpacing(8);
    auto* glyph = new SvgIcon(kPublishIcon, 18, c.text, IconBlendMode::srcIn, m_publishRow);
    glyph->setObjectName(QStringLiteral("publishIcon"));
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(glyph);
    m_publishLabel = makeText(QStringLiteral("发布到自媒体平台"), 15, 400, c.text, m_publishRow);
    row->addWidget(m_publishLabel, 1);
    m_publishSwitch = new ToggleSwitch(false, [this](bool) { m_model->onAccountToggled(QString()); }, m_publishRow);
    row->addWidget(m_publishSwitch);
    layout->addWidget(m_publishRow);

    // Holds what refreshPublish creates and clears; the row above it is permanent.
    m_publishArea = new QWidget(box);
    m_publishLayout = new QVBoxLayout(m_publishArea);
    m_publishLayout->setContentsMargins(M::kSectionPadding, 12, M::kSectionPadding, M::kSectionPadding);
    m_publishLayout->setSpacing(10);
    layout->addWidget(m_publishArea);
}

// Updates the permanent row on each call, but rebuilds the area with warnings and account tiles
// only when a key made of its inputs has changed.
void TaskEditorSections::refreshPublish()
{
    const EditorColors c = editorColors();
    const TaskForm& form = m_model->form();
    const bool saving = m_model->state().isSaving;
    m_publishRow->setEnabled(!saving);
    m_publishSwitch->setEnabled(!saving);
    m_publishSwitch->setValue(form.shouldPublish);
    setTextLook(m_publishLabel, 15, form.shouldPublish ? 500 : 400, form.shouldPublish ? c.primary : c.text);
    if (auto* glyph = m_publishRow->findChild<SvgIcon*>(QStringLiteral("publishIcon")))
        glyph->setColor(form.shouldPublish ? c.primary : c.text);
    m_publishArea->setVisible(form.shouldPublish);

    // Rebuilt only when what it shows changed, so that a tap is not lost to a rebuild.
    const QString key = form.targetAccountIds.join(QLatin1Char(',')) + QLatin1Char('|')
                        + QString::number(form.imageGenerationEnabled.value_or(false)) + QLatin1Char('|')
                        + QString::number(saving) + QLatin1Char('|') + QString::number(form.shouldPublish);
    // With accounts a and b chosen, pictures on, no save running and publishing on, the key is
    // a,b|1|0|1. Any further value the area is to show must be added to the key, or a change of it
    // alone would not appear.
    if (key == m_shownAccountsKey)
        return;
    // Stored before the early returns below, so an area left empty or showing just a message
    // counts as up to date too.
    m_shownAccountsKey = key;
    clearLayout(m_publishLayout);
    // These point to widgets of the area that has just been cleared, so they must go with it.
    m_accountTiles.clear();
    m_publishTexts.clear();
    // Nothing is built while publishing is off. The flag is part of the key, so switching it on
    // comes past here again and fills the area.
    if (!form.shouldPublish)
        return;

    auto* heading = new QHBoxLayout;
    heading->addWidget(makeText(QStringLiteral("选择发布账号"), 14, 500, c.text, m_publishArea));
    heading->addWidget(makeText(QStringLiteral("（当前仅支持今日头条、小红书）"), 12, 400, c.secondary, m_publishArea));
    heading->addStretch();
    // The heading's layout is wrapped in a widget, so the area's layout directly contains widgets
    // only.
    auto* headingBox = new QWidget(m_publishArea);
    headingBox->setLayout(heading);
    heading->setContentsMargins(0, 0, 0, 0);
    m_publishLayout->addWidget(headingBox);

    const PlatformAccounts candidates = candidateAccounts(form.availableAccounts);
    // Without candidates the message stands alone: no warnings and no tiles follow.
    if (candidates.empty()) {
        auto* empty = makeText(QStringLiteral("没有可用的自媒体账号"), 13, 400, c.secondary, m_publishArea);
        // m_publishTexts collects the messages as they are added, so that publishTexts() can
        // report what is shown without searching the widgets.
        m_publishTexts.push_back(empty->text());
        empty->setAlignment(Qt::AlignCenter);
        m_publishLayout->addWidget(empty);
        return;
    }
    const PublishMarks marks = publishMarks(form.targetAccountIds, form.availableAccounts);
    // An unset flag counts as off, so choosing a xiaohongshu account brings up the warning below
    // until pictures are switched on.
    const bool images = form.imageGenerationEnabled.value_or(false);
    if (form.targetAccountIds.isEmpty()) {
        QWidget* warning = warningRow(kNoAccountMessage, m_publishArea);
        m_publishTexts.push_back(kNoAccountMessage);
        m_publishLayout->addWidget(warning);
    }
    if (marks.xiaohongshu && !images) {
        QWidget* warning = warningRow(kXiaohongshuImagesMessage, m_publishArea);
        m_publishTexts.push_back(kXiaohongshuImagesMessage);
        m_publishLayout->addWidget(warning);
    }
    if (marks.toutiao) {
        auto* note = new QWidget(m_publishArea);
        auto* noteRow = new QHBoxLayout(note);
        noteRow->setContentsMargins(0, 0, 0, 0);
        noteRow->addWidget(new SvgIcon(kInfoIcon, 14, c.secondary, IconBlendMode::srcIn, note));
        auto* text = makeText(QStringLiteral("头条：如果生成的内容中包含图片，那么将会使用内容中的前3张或第1张图片作为作品封面进行发布"), 12,
                              400, c.secondary, note);
        QFont italic = text->font();
        italic.setItalic(true);
        text->setFont(italic);
        text->setWordWrap(true);
        noteRow->addWidget(text, 1);
        m_publishTexts.push_back(text->text());
        m_publishLayout->addWidget(note);
    }
    auto* tiles = new QWidget(m_publishArea);
    auto* grid = new TileGridLayout(tiles);
    for (const platforms::PlatformEntity& account : candidates) {
        const bool chosen = form.targetAccountIds.contains(account.id);
        // A xiaohongshu account without pictures takes the warning colour, matching the warning
        // row above. The colour shows only on a chosen tile; the others use neutral ones.
        const QColor mark = account.platform == QLatin1String("xiaohongshu") && !images ? c.warning : c.primary;
        const PublishPlatformInfo info = publishPlatformInfo(account.platform);
        // Copied for the lambda: account refers into the local candidates list, which is gone by
        // the time of a tap.
        const QString id = account.id;
        auto* tile = new TapBox([this, id] { m_model->onAccountToggled(id); }, tiles);
        tile->setEnabled(!saving);
        tile->setLook({chosen ? withAlpha(mark, 0.08) : Qt::transparent, chosen ? mark : Qt::transparent, 10});
        tile->setProperty("accountId", id);
        tile->setProperty("chosen", chosen);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(4, 8, 4, 6);
        column->setSpacing(2);
        auto* disc = new LetterDisc(info.name.left(1), M::kAccountDisc, tile);
        disc->setColors(chosen ? withAlpha(c.primary, 0.25) : withAlpha(c.secondary, 0.15), chosen ? mark : c.secondary);
        column->addWidget(disc, 0, Qt::AlignHCenter);
        column->addWidget(makeElidedText(info.name, 12, chosen ? 500 : 400, chosen ? mark : c.text, tile));
        column->addWidget(makeElidedText(account.platformUsername, 10, 400, c.secondary, tile));
        if (chosen) {
            // The check mark is not in the tile's layout and is placed by hand. At x = 80 and 12
            // px wide it ends at 92, which fits a tile of 100 px or more.
            auto* badge = new SvgIcon(kCheckIcon, 12, mark, IconBlendMode::srcIn, tile);
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            badge->move(80, 4);
        }
        grid->addWidget(tile);
        m_accountTiles.push_back(tile);
    }
    m_publishLayout->addWidget(tiles);
}

QStringList TaskEditorSections::publishTexts() const
{
    // Answers from the form first, so the list is empty whenever publishing is off, whatever was
    // collected earlier.
    return m_model->form().shouldPublish ? m_publishTexts : QStringList();
}

// ---- notice --------------------------------------------------------------------------------

void TaskEditorSections::buildNotice()
{
    const EditorColors c = editorColors();
    // A tap anywhere on the notice closes it, just as the button at its end does.
    auto* notice = new TapBox([this] { closeAutoSetNotice(); }, m_column);
    notice->setLook({withAlpha(c.warning, 0.08), withAlpha(c.warning, 0.3), 10});
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* disc = new QWidget(notice);
    disc->setFixedSize(32, 32);
    disc->setObjectName(QStringLiteral("noticeDisc"));
    // The object name in the selector keeps the style off the child icon. HexArgb is needed
    // because a plain colour name drops the alpha, which would paint the disc in full colour.
    disc->setStyleSheet(QStringLiteral("#noticeDisc { background: %1; border-radius: 16px; }").arg(withAlpha(c.warning, 0.15).name(QColor::HexArgb)));
    auto* discRow = new QHBoxLayout(disc);
    discRow->setContentsMargins(0, 0, 0, 0);
    discRow->addWidget(new SvgIcon(kInfoIcon, 16, c.warning, IconBlendMode::srcIn, disc), 0, Qt::AlignCenter);
    disc->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(disc);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(makeText(QStringLiteral("以下选项已为您自动设置 “即时创作” 中最近一次的创作配置"), 13, 500, c.text, notice));
    lines->addWidget(makeText(QStringLiteral("点击展开各项配置可进行修改"), 12, 400, c.secondary, notice));
    row->addLayout(lines, 1);
    row->addWidget(new AppIconButton(16, kCloseIcon, [this] { closeAutoSetNotice(); }, {}, notice));
    m_notice = notice;
    m_layout->addWidget(notice);
}

void TaskEditorSections::closeAutoSetNotice()
{
    // Only the flag changes here; refresh() does the hiding, so that the conditions for showing
    // the notice stay in one place.
    m_showAutoSetNotice = false;
    refresh();
}

// ---- virtual humans ------------------------------------------------------------------------

void TaskEditorSections::buildVirtualHumans()
{
    QVBoxLayout* layout = nullptr;
    m_humanCard = card(layout);
    const EditorColors c = editorColors();
    auto* header = new QHBoxLayout;
    header->addWidget(makeText(QStringLiteral("选择虚拟人"), 15, 600, c.text, m_humanCard));
    header->addStretch();
    auto* toggle = new AppIconButton(20, kOpenIcon, [this] { toggleVirtualHumanList(); }, {}, m_humanCard);
    toggle->setObjectName(QStringLiteral("humanToggle"));
    header->addWidget(toggle);
    layout->addLayout(header);
    // The card has two alternating contents: this holder shows the chosen human while the list is
    // folded, and the area below shows the tiles while it is open.
    m_summaryHolder = new QWidget(m_humanCard);
    auto* summaryLayout = new QVBoxLayout(m_summaryHolder);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_summaryHolder);
    m_listArea = new QWidget(m_humanCard);
    auto* listLayout = new QVBoxLayout(m_listArea);
    // The 16 px gap lies inside the area, so it vanishes together with the list when the height is
    // 0.
    listLayout->setContentsMargins(0, 16, 0, 0);
    m_listTiles = new QWidget(m_listArea);
    // The layout installs itself on its parent widget, and refreshVirtualHumans reaches it through
    // layout().
    new TileGridLayout(m_listTiles);
    listLayout->addWidget(m_listTiles);
    m_listArea->setFixedHeight(0);
    layout->addWidget(m_listArea);
}

// Opens or folds the list. The flag flips before the refresh, because refreshVirtualHumans decides
// by it whether to build the summary; the animation then moves the height.
void TaskEditorSections::toggleVirtualHumanList()
{
    m_listExpanded = !m_listExpanded;
    if (auto* toggle = m_humanCard->findChild<AppIconButton*>(QStringLiteral("humanToggle")))
        toggle->setIcon(m_listExpanded ? kShutIcon : kOpenIcon);
    refreshVirtualHumans();
    // Reversing a running animation continues from where it is.
    m_expandAnimation->setDirection(m_listExpanded ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (m_expandAnimation->state() != QAbstractAnimation::Running)
        m_expandAnimation->start();
}

// Rebuilds the summary and the tiles when the chosen human, the open state or the saving state has
// changed, and otherwise leaves them alone, so that running avatars and presses are not
// interrupted.
void TaskEditorSections::refreshVirtualHumans()
{
    const EditorColors c = editorColors();
    const TaskForm& form = m_model->form();
    const QString chosenId = form.virtualHuman ? form.virtualHuman->id : QString();
    const QString key = chosenId + QLatin1Char('|') + QString::number(m_listExpanded) + QLatin1Char('|')
                        + QString::number(m_model->state().isSaving);
    // Despite its name, m_shownHumanId holds the whole key: human 7 with the list folded during a
    // save gives 7|0|1.
    if (key == m_shownHumanId)
        return;
    m_shownHumanId = key;

    clearLayout(m_summaryHolder->layout());
    // The old card went with the cleared holder; the pointer stays null unless a new card is built
    // below.
    m_summaryCard = nullptr;
    // An open list marks the choice on its tile, so the summary appears only when the list is
    // folded and a human is chosen.
    if (!m_listExpanded && form.virtualHuman) {
        const auto& human = *form.virtualHuman;
        // A tap opens the list, which clears this very card out of the holder; TapBox runs its
        // callback on a copy for such cases.
        m_summaryCard = new TapBox([this] { toggleVirtualHumanList(); }, m_summaryHolder);
        m_summaryCard->setLook({withAlpha(c.primary, 0.06), withAlpha(c.primary, 0.25), 10});
        auto* row = new QHBoxLayout(m_summaryCard);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(10);
        row->addWidget(avatar(human.animation, M::kSummaryDisc, true, m_summaryCard));
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(makeText(human.name, 14, 500, c.primary, m_summaryCard));
        if (!human.title.isEmpty())
            names->addWidget(makeText(human.title, 12, 400, c.secondary, m_summaryCard));
        row->addLayout(names, 1);
        auto* badge = new QWidget(m_summaryCard);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setObjectName(QStringLiteral("chosenBadge"));
        badge->setStyleSheet(QStringLiteral("#chosenBadge { background: %1; border-radius: 10px; }").arg(withAlpha(c.primary, 0.12).name(QColor::HexArgb)));
        auto* badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(8, 2, 8, 2);
        badgeRow->setSpacing(4);
        badgeRow->addWidget(new SvgIcon(kCheckIcon, 12, c.primary, IconBlendMode::srcIn, badge));
        badgeRow->addWidget(makeText(QStringLiteral("已选择"), 11, 500, c.primary, badge));
        row->addWidget(badge);
        m_summaryHolder->layout()->addWidget(m_summaryCard);
    }

    clearLayout(m_listTiles->layout());
    m_humanTiles.clear();
    for (const virtual_humans::VirtualHumanPtr& human : m_model->inputs().virtualHumans) {
        // The list may contain null entries; they get no tile.
        if (!human)
            continue;
        const bool chosen = human->id == chosenId;
        // The human is captured by value and not as a reference into the model's list. The open
        // state is checked at the tap, because toggling an already folded list would open it
        // again.
        auto* tile = new TapBox([this, human] {
            m_model->onVirtualHumanSelected(human);
            if (m_listExpanded)
                toggleVirtualHumanList();
        }, m_listTiles);
        tile->setEnabled(!m_model->state().isSaving);
        tile->setProperty("humanId", human->id);
        tile->setLook({chosen ? withAlpha(c.primary, 0.08) : Qt::transparent, chosen ? c.primary : Qt::transparent, 10});
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(4, 6, 4, 4);
        column->setSpacing(2);
        // Only the chosen human's avatar plays; the others stand still.
        column->addWidget(avatar(human->animation, M::kHumanDisc, chosen, tile), 0, Qt::AlignHCenter);
        column->addWidget(makeElidedText(human->name, 12, chosen ? 500 : 400, chosen ? c.primary : c.text, tile));
        if (!human->title.isEmpty())
            column->addWidget(makeElidedText(human->title, 10, 400, c.secondary, tile));
        if (chosen) {
            auto* badge = new SvgIcon(kCheckIcon, 12, c.primary, IconBlendMode::srcIn, tile);
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            badge->move(80, 4);
        }
        m_listTiles->layout()->addWidget(tile);
        m_humanTiles.push_back(tile);
    }
    // While the animation runs, its valueChanged handler sets the height, and setting it here
    // would make the list jump. Otherwise the final height is set outright, which also fits it to
    // rebuilt tiles.
    if (m_expandAnimation->state() != QAbstractAnimation::Running)
        m_listArea->setFixedHeight(m_listExpanded ? m_listArea->layout()->heightForWidth(std::max(m_listArea->width(), 1)) : 0);
}

// ---- switches and forms --------------------------------------------------------------------

void TaskEditorSections::buildSwitches()
{
    const EditorColors c = editorColors();
    m_switches = new QWidget(m_column);
    auto* row = new QHBoxLayout(m_switches);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(M::kSwitchGap);
    // Builds one of the two equal tiles and hands back its box and switch through the references.
    // The tile and its switch get separate callbacks, since a tap on the tile carries no value
    // while the switch reports its new one.
    const auto tile = [&](const QString& label, const QString& icon, TapBox*& box, ToggleSwitch*& toggle,
                          std::function<void()> onTap, std::function<void(bool)> onSwitch) {
        box = new TapBox(std::move(onTap), m_switches);
        box->setLook({c.card, c.border, double(M::kCardRadius)});
        box->setFixedHeight(56);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(16, 0, 16, 0);
        line->setSpacing(8);
        auto* glyph = new SvgIcon(icon, 18, c.secondary, IconBlendMode::srcIn, box);
        glyph->setObjectName(QStringLiteral("switchIcon"));
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(glyph);
        line->addWidget(makeText(label, 14, 600, c.text, box), 1);
        toggle = new ToggleSwitch(false, std::move(onSwitch), box);
        line->addWidget(toggle);
        row->addWidget(box, 1);
    };
    // The tile inverts the form's value, with unset counting as off, so a first tap switches
    // search on. The switch passes on the value it has already moved to.
    tile(QStringLiteral("联网搜索"), kSearchIcon, m_webTile, m_webSwitch,
         [this] { m_model->onWebSearchChanged(!m_model->form().webSearchEnabled.value_or(false)); },
         [this](bool value) { m_model->onWebSearchChanged(value); });
    // Tile and switch both lead to the panel. The switch has moved by the time its callback runs,
    // so it is first set back to the form's value; closing the panel without a change then leaves
    // it correct.
    tile(QStringLiteral("图片生成"), kImageIcon, m_imageTile, m_imageSwitch, [this] { showImageGenerationPanel(); },
         [this](bool) {
             // The switch only opens the panel: the value changes when the panel changes it.
             m_imageSwitch->setValue(m_model->form().imageGenerationEnabled.value_or(false));
             showImageGenerationPanel();
         });
    m_layout->addWidget(m_switches);
}

// Sets both switches from the form, so they follow changes made elsewhere, such as in the picture
// panel.
void TaskEditorSections::refreshSwitches()
{
    const EditorColors c = editorColors();
    const TaskForm& form = m_model->form();
    const bool web = form.webSearchEnabled.value_or(false);
    const bool images = form.imageGenerationEnabled.value_or(false);
    m_webSwitch->setValue(web);
    m_imageSwitch->setValue(images);
    if (auto* glyph = m_webTile->findChild<SvgIcon*>(QStringLiteral("switchIcon")))
        glyph->setColor(web ? c.primary : c.secondary);
    if (auto* glyph = m_imageTile->findChild<SvgIcon*>(QStringLiteral("switchIcon")))
        glyph->setColor(images ? c.primary : c.secondary);
}

// Creates, updates or removes the three parts below the switches. The config form needs a virtual
// human, the domain picker a human with domains, and the template picker a human and a chosen
// domain. They are handled in that order, because each is inserted relative to the ones before it.
void TaskEditorSections::refreshForms()
{
    const TaskEditorState& state = m_model->state();
    const TaskForm& form = state.form;
    const bool humanChosen = bool(form.virtualHuman);
    const EditorColors c = editorColors();
    // Looked up rather than fixed. The cards take places 0 to 4 and the switches 5, so the config
    // form goes to 6, the domain picker to 7 and the template picker to 8, with the stretch pushed
    // behind them.
    const int formsAt = m_layout->indexOf(m_switches) + 1;

    if (humanChosen && !m_configForm) {
        m_configForm = new creation::CreationConfigForm(
            state.configFields, state.selectedOptions, state.selectedCategories,
            [this](const Json& options) { m_model->onConfigChanged(options); },
            [this](const Json& categories) { m_model->onCategoryChanged(categories); }, c.card, m_column);
        m_layout->insertWidget(formsAt, m_configForm);
        // Copies of what the form was given. Later refreshes compare against them, so that a
        // change elsewhere, such as typing a title, does not touch the form.
        m_shownFields = state.configFields;
        m_shownOptions = state.selectedOptions;
        m_shownCategories = state.selectedCategories;
    } else if (m_configForm
               && (m_shownFields != state.configFields || m_shownOptions != state.selectedOptions
                   || m_shownCategories != state.selectedCategories)) {
        // The form keeps its controls for the same fields and moves only those whose value changed.
        m_shownFields = state.configFields;
        m_shownOptions = state.selectedOptions;
        m_shownCategories = state.selectedCategories;
        m_configForm->setValues(state.configFields, state.selectedOptions, state.selectedCategories);
    }
    // Without a human the form is hidden and not deleted, so it keeps its controls for the next
    // choice; the two pickers below are removed instead.
    if (m_configForm)
        m_configForm->setVisible(humanChosen);

    // The human is tested first, because the domains are read through its pointer.
    const bool hasDomains = humanChosen && !form.virtualHuman->domains.empty();
    const creation::CreationDomainSelection selection {form.domain, form.subDomain, form.track};
    // Two selections are the same when their ids match at all three levels.
    const auto sameSelection = [&](const creation::CreationDomainSelection& shown) {
        return idOf(shown.domain) == idOf(selection.domain) && idOf(shown.subDomain) == idOf(selection.subDomain)
               && idOf(shown.track) == idOf(selection.track);
    };
    // A restore or a reset may change the choice behind the picker's back: then it shows the form's.
    if (m_domainPicker && (!hasDomains || !sameSelection(m_domainPicker->selection()) || m_shownDomainHuman != form.virtualHuman)) {
        // The change may have come from the picker's own callback, so it must not be deleted on
        // the spot. It is hidden at once and deleted later from the event loop; clearing the
        // pointer lets a new picker be built in this same pass.
        m_domainPicker->hide();
        m_domainPicker->deleteLater();
        m_domainPicker = nullptr;
    }
    if (hasDomains && !m_domainPicker) {
        creation::CreationDomainPickerCallbacks callbacks;
        callbacks.onDomainChanged = [this](const auto& domain) { m_model->onDomainChanged(domain); };
        callbacks.onSubDomainChanged = [this](const auto& subDomain) { m_model->onSubDomainChanged(subDomain); };
        callbacks.onTrackChanged = [this](const auto& track) { m_model->onTrackChanged(track); };
        m_domainPicker = new creation::CreationDomainPicker(form.virtualHuman, std::move(callbacks), selection, c.card, m_column);
        m_shownDomainHuman = form.virtualHuman;
        // The config form exists here: domains imply a chosen human, and for one the form was
        // created above.
        m_layout->insertWidget(m_layout->indexOf(m_configForm) + 1, m_domainPicker);
    }

    const bool showTemplates = humanChosen && form.domain.has_value();
    if (showTemplates) {
        templates::TemplatePickerParams params;
        params.domainId = form.domain->id;
        params.subDomain = form.subDomain;
        params.track = form.track;
        params.selectedTemplate = form.chosenTemplate;
        params.onTemplateSelected = [this](const templates::ArticleTemplatePtr& tpl) { m_model->onTemplateChanged(tpl); };
        params.backgroundColor = c.card;
        if (!m_templatePicker) {
            m_templatePicker = new templates::TemplatePickerDialog(std::move(params), m_templates, m_points, m_column);
            // Goes below the domain picker, or directly below the config form when the human has
            // no domains and so no picker.
            const int after = m_domainPicker ? m_layout->indexOf(m_domainPicker) : m_layout->indexOf(m_configForm);
            m_layout->insertWidget(after + 1, m_templatePicker);
        } else {
            // refresh() runs for any change of the form, so the picker gets new parameters only
            // when the domain, sub-domain, track or template id differs.
            const auto& shown = m_templatePicker->params();
            const bool changed = shown.domainId != params.domainId || idOf(shown.subDomain) != idOf(params.subDomain)
                                 || idOf(shown.track) != idOf(params.track)
                                 || (shown.selectedTemplate ? shown.selectedTemplate->id : QString())
                                        != (params.selectedTemplate ? params.selectedTemplate->id : QString());
            if (changed)
                m_templatePicker->setParams(std::move(params));
        }
        // Called on each refresh while the picker is shown; preloadTemplates itself filters out
        // repeats.
        preloadTemplates();
    } else if (m_templatePicker) {
        m_templatePicker->hide();
        m_templatePicker->deleteLater();
        m_templatePicker = nullptr;
    }
}

// Requests the system and user templates for the form's domain, sub-domain and track. It is called
// from refreshes and from the template holder's state changes, so it must recognise what it has
// already asked for.
void TaskEditorSections::preloadTemplates()
{
    if (!m_templates)
        return;
    const TaskForm& form = m_model->form();
    if (!form.domain)
        return;
    const std::optional<QString> domainId = idOf(form.domain);
    const std::optional<QString> subDomainId = idOf(form.subDomain);
    const std::optional<QString> trackId = idOf(form.track);
    const templates::AIArticleTemplateState& state = m_templates->state();
    // Returns before the new ids are recorded. When the running load ends, the holder's state
    // change calls this again, and the difference is still seen.
    if (state.isLoadingSystem || state.isLoadingUser)
        return;
    // Moving from domain A to B makes this true once: the ids are recorded just below, so the next
    // call with B finds no change.
    const bool changed = domainId != m_lastDomainId || subDomainId != m_lastSubDomainId || trackId != m_lastTrackId;
    if (changed) {
        m_templatesRequested = false;
        m_lastDomainId = domainId;
        m_lastSubDomainId = subDomainId;
        m_lastTrackId = trackId;
    }
    if (m_templatesRequested)
        return;
    QPointer<TaskEditorSections> self(this);
    // Deferred to the event loop, because this may be running inside a state change of the model
    // or the template holder. The changed flag travels by value, as the recorded ids already match
    // by then.
    QTimer::singleShot(0, this, [self, domainId, subDomainId, trackId, changed] {
        if (!self)
            return;
        // The domain may have been changed or cleared in the meantime; the request would then
        // fetch templates for the wrong one.
        if (idOf(self->m_model->form().domain) != domainId)
            return;
        // The state is read again, since a load may have started after the check above.
        const templates::AIArticleTemplateState& now = self->m_templates->state();
        if (now.isLoadingSystem || now.isLoadingUser)
            return;
        // After a change the lists are loaded even when they are not empty, because what they hold
        // belongs to the previous choice.
        if (now.systemTemplates.empty() || changed)
            self->m_templates->add(templates::template_event::LoadSystemTemplates {domainId, subDomainId, trackId});
        if (now.userTemplates.empty() || changed)
            self->m_templates->add(templates::template_event::LoadUserTemplates {domainId, subDomainId, trackId, std::nullopt, changed});
        // Without this mark a result with no templates would repeat for ever: the list stays
        // empty, the end of the load changes the state, and that would ask again.
        self->m_templatesRequested = true;
    });
}

// ---- pictures ------------------------------------------------------------------------------

void TaskEditorSections::takeImageInputs(bool first)
{
    const TaskForm& form = m_model->form();
    const std::optional<bool> flag = form.imageGenerationEnabled;
    const std::optional<Json>& map = form.imageGenerationSettings;
    if (!first && flag == m_lastImageFlag && map == m_lastImageMap)
        return;
    m_lastImageFlag = flag;
    m_lastImageMap = map;
    m_imageEnabled = flag.value_or(false);
    if (map)
        m_image = creation::readImageGenerationSettingsMap(*map, m_image);
    // The storage is read at most once, and only if the form left the mode, the count or the
    // super-resolution choice open.
    if (!first || (m_image.mode && m_image.count && m_image.useSuperResolution))
        return;
    KeyValueStorage& store = *m_storage;
    // With nothing stored, the open values stay unset and showImageGenerationPanel supplies its
    // defaults.
    if (const std::optional<creation::ImageSettingsValues> stored = creation::loadImageGenerationSettings(store, m_image)) {
        m_image = *stored;
        writeConsoleLine(QStringLiteral("读取缓存图片初始化设置: ") + m_image.mode.value_or(QString()) + QLatin1Char(' ')
                         + QString::number(m_image.count.value_or(1)) + QLatin1Char(' ')
                         + (m_image.useSuperResolution.value_or(false) ? QStringLiteral("true") : QStringLiteral("false"))
                         + QLatin1Char(' ') + enumTextForm(m_image.engine.value_or(ImageEngine::stepsCipher)) + QLatin1Char(' ')
                         + m_image.resolution.value_or(QString()));
    }
}

// Opens the picture settings over the window, starting from the local copies. Its changes arrive
// through the second callback below and are passed straight to the model; closing it needs no
// further step.
void TaskEditorSections::showImageGenerationPanel()
{
    writeConsoleLine(QStringLiteral("[TaskEditor] 界面交互: 显示图片生成设置 - ")
                     + (m_imageEnabled ? QStringLiteral("true") : QStringLiteral("false")));
    // Takes away a panel that is still open, so that there is at most one.
    removeImagePanel();
    Overlay* overlay = Overlay::of(this);
    if (!overlay)
        return;
    creation::ImageSettingsDialogInputs inputs;
    // Values still unset get defaults: with nothing known the panel starts with the main image
    // mode, one picture, no super-resolution and square_512.
    inputs.enabled = m_imageEnabled;
    inputs.values.mode = m_image.mode.value_or(creation::kMainImageMode);
    inputs.values.count = m_image.count.value_or(1);
    inputs.values.useSuperResolution = m_image.useSuperResolution.value_or(false);
    inputs.values.engine = m_image.engine.value_or(ImageEngine::stepsCipher);
    inputs.values.resolution = m_image.resolution.value_or(QStringLiteral("square_512"));
    // The callbacks belong to the panel in the overlay, so they check that the editor still
    // exists.
    QPointer<TaskEditorSections> self(this);
    auto* panel = new creation::ImageGenerationSettingsDialog(
        inputs, [self] { if (self) self->removeImagePanel(); },
        [self](const creation::ImageGenerationSettings& settings) {
            if (!self)
                return;
            self->m_imageEnabled = settings.enabled;
            self->m_image = {settings.mode, settings.count, settings.useSuperResolution, settings.engine, settings.preset.id};
            const Json map = settings.toSettingsMap();
            // Recorded before the model is told. The refresh that follows then finds the flag and
            // the map unchanged in takeImageInputs and does not read the panel's own values back
            // in.
            self->m_lastImageFlag = settings.enabled;
            self->m_lastImageMap = map;
            self->m_model->onImageGenerationSettingsUpdated(settings.enabled, map);
        });
    m_imagePanel = panel;
    overlay->insert(panel, true);
}

// Takes the panel off the overlay and deletes it later, because the panel's own close callback
// leads here. Does nothing when no panel is open.
void TaskEditorSections::removeImagePanel()
{
    if (!m_imagePanel)
        return;
    // There may be no overlay to be found, for instance during teardown; the panel is hidden and
    // deleted all the same.
    if (Overlay* overlay = Overlay::of(this))
        overlay->remove(m_imagePanel);
    m_imagePanel->hide();
    m_imagePanel->deleteLater();
    m_imagePanel = nullptr;
}

// ---- the whole column ----------------------------------------------------------------------

void TaskEditorSections::refresh()
{
    const TaskEditorState& state = m_model->state();
    const TaskForm& form = state.form;
    // Judged by the field's own text. The text is never written back from the model here, so the
    // caret stays put while someone types.
    m_titleWarning->setVisible(m_titleField->text().isEmpty());
    m_titleField->setEnabled(!state.isSaving);
    refreshSchedule();
    refreshPublish();
    // Needs a chosen human, because the switches and forms the notice speaks of appear only then,
    // and it stays hidden for a stored task.
    m_notice->setVisible(m_showAutoSetNotice && !form.isEditing && form.virtualHuman);
    refreshVirtualHumans();
    m_switches->setVisible(bool(form.virtualHuman));
    takeImageInputs(false);
    refreshSwitches();
    refreshForms();
}

void TaskEditorSections::scrollToTop()
{
    writeConsoleLine(QStringLiteral("[TaskEditor] 滚动到顶部"));
    // No start value is set, so the animation begins wherever the bar stands.
    auto* animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation->setDuration(TaskEditorMetrics::kScrollToTopMs);
    animation->setEndValue(0);
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    // A curve that starts fast and slows down towards the end.
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    animation->setEasingCurve(easeOut);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace ltt::tasks

#include "moc_task_editor_sections.cpp"
