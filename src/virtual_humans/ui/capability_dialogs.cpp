/*
 * Builds the dialogs that create, copy and edit an ability, and the form inside them. A
 * CapabilityDialog, set up by its kind, fills a CapabilityForm from the given ability; from then
 * on the text widgets hold the typed texts, while the form's values hold the category and status.
 * Confirming runs submit(), which checks the fields, builds a request and awaits the cubit; on
 * success it calls the owner's callback and then closes the panel. Text limits are counted in
 * Unicode code points, in the live counters as well as in the checks. A request may outlast its
 * dialog, so after the wait the dialog is reached only through a guarded pointer.
 */
#include "virtual_humans/ui/capability_dialogs.h"

#include "core/logging.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/text_fields.h"
#include "kit/toasts.h"
#include "virtual_humans/ui/capability_metrics.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ltt::virtual_humans {

namespace {


// Cuts by code points, not by QString units, so a surrogate pair is never split: with a limit of
// 1, two emoji (4 units, 2 code points) become one whole emoji of 2 units. A text within the limit
// comes back unchanged, which lets callers compare the result with the input to see whether a cut
// was made.
QString cutToCodePoints(const QString& text, int limit)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= limit)
        return text;
    // The list has no terminating zero, so the length must be passed; it is below points.size()
    // here.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), limit);
}

// A prompt's font: the system's fixed-pitch family stands in for the product's mono faces.
QFont promptFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    return font;
}

// Fixes the height to a number of text lines, so a longer text scrolls inside the box instead of
// stretching the form. With a line spacing of 20, two lines give 2 * 20 + 24 = 64 pixels. The
// spacing is measured on the same font that the edit gets; a different one would make the line
// count wrong.
void styleTextArea(QPlainTextEdit* edit, int lines, const QFont& font)
{
    const AppColors& c = appColors();
    edit->setFont(font);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                                       "border-radius: 8px; padding: 6px; }")
                            .arg(c.card.name(), c.text.name(), c.border.name()));
    const int lineHeight = QFontMetrics(font).lineSpacing();
    edit->setFixedHeight(lines * lineHeight + 24);
}

AppText* captionText(const QString& text, QWidget* parent = nullptr)
{
    AppText::Options o;
    o.fontSize = 12;
    o.color = appColors().secondaryText;
    return new AppText(text, o, parent);
}

AppText* fieldLabel(const QString& text)
{
    AppText::Options o;
    o.fontSize = 14;
    o.fontWeight = 600;
    return new AppText(text, o);
}

// A field with its label and counter above it and its message below it.
QWidget* fieldBlock(const QString& label, QWidget* field, AppText* counter, AppText* error)
{
    // The block has no parent yet; it and the widgets in its layout get their owner once the
    // caller adds it to a layout of its own.
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(fieldLabel(label));
    head->addStretch(1);
    head->addWidget(counter);
    column->addLayout(head);
    column->addWidget(field);
    error->setColor(capabilityDangerColor());
    // The message starts hidden and takes no room until showFieldError() shows it.
    error->hide();
    column->addWidget(error);
    return block;
}

// A card with a title over its rows.
QWidget* formCard(const QString& title, QVBoxLayout*& rows)
{
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("capabilityFormCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    const AppColors& c = appColors();
    // The rule is bound to the object name so that the background and border stay on the card; a
    // sheet without a selector would pass them on to every child widget.
    card->setStyleSheet(QStringLiteral("#capabilityFormCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(c.card.name(), c.border.name()));
    // Hands the layout back through the reference, with the title as its first row; what the
    // caller adds lands below it.
    rows = new QVBoxLayout(card);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(14);
    AppText::Options o;
    o.fontSize = 16;
    o.fontWeight = 700;
    rows->addWidget(new AppText(title, o));
    return card;
}

// No message means valid: the label is emptied and hidden, which also clears a message from an
// earlier check.
void showFieldError(AppText* label, const std::optional<QString>& message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

// Returns the message of the first rule broken, or nullopt for a valid name. It does not trim, so
// the caller decides whether outer spaces count. The limit stands in the message as plain text
// too, so a change of kNameLimit must be made in both places.
std::optional<QString> nameCheck(const QString& text)
{
    const qsizetype n = codePointCount(text);
    if (n == 0)
        return QStringLiteral("请输入能力名称");
    if (n < 2)
        return QStringLiteral("能力名称至少需要2个字符");
    if (n > CapabilityMetrics::kNameLimit)
        return QStringLiteral("能力名称不能超过100个字符");
    return std::nullopt;
}

std::optional<QString> descriptionCheck(const QString& text)
{
    if (codePointCount(text) > CapabilityMetrics::kDescriptionLimit)
        return QStringLiteral("描述不能超过200个字符");
    return std::nullopt;
}

// The empty case comes first to get its own message; otherwise 0 would fall under the "at least
// 10" rule. A prompt of 9 code points fails, one of 10 passes.
std::optional<QString> promptCheck(const QString& text)
{
    const qsizetype n = codePointCount(text);
    if (n == 0)
        return QStringLiteral("请输入提示词");
    if (n < 10)
        return QStringLiteral("提示词至少需要10个字符");
    if (n > CapabilityMetrics::kPromptLimit)
        return QStringLiteral("提示词不能超过1000个字符");
    return std::nullopt;
}

// Keeps the edit within its limit and its counter current. The edit and the counter must both
// exist before the call, and the limit should be the one that the matching check uses.
void bindCounter(QPlainTextEdit* edit, AppText* counter, int limit)
{
    const auto refresh = [edit, counter, limit] {
        const QString text = edit->toPlainText();
        const QString cut = cutToCodePoints(text, limit);
        if (cut != text) {
            // Setting the text emits textChanged again, so this handler runs nested once; that run
            // finds a text that fits and stops there. setPlainText() also puts the cursor at the
            // start, hence the move to the end, where typing can go on.
            edit->setPlainText(cut);
            edit->moveCursor(QTextCursor::End);
        }
        counter->setText(QStringLiteral("%1/%2").arg(codePointCount(edit->toPlainText())).arg(limit));
    };
    // The counter is the context object, so the connection ends with either widget and the handler
    // never touches a deleted one.
    QObject::connect(edit, &QPlainTextEdit::textChanged, counter, refresh);
    // The first text was set before the connection was made, so the counter needs one run by hand.
    refresh();
}

// A tap on a plain widget.
class CapabilityTapFilter : public QObject {
public:
    // The filter is a child of its target and is deleted with it, so callers create it with new
    // and keep no pointer.
    CapabilityTapFilter(QWidget* target, std::function<void()> onTap) : QObject(target), m_onTap(std::move(onTap))
    {
        target->installEventFilter(this);
        target->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Acts on the release of the left button and consumes it, so the target does not
            // handle that release as well. Other events pass through.
            m_onTap();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onTap;
};

// The painted knob of the status switch.
class StatusKnob : public QWidget {
public:
    // Keeps a reference to the switch's flag, not a copy: after a toggle an update() is enough to
    // paint the new state. The flag must therefore live as long as the knob can be painted.
    explicit StatusKnob(const bool& on, QWidget* parent) : QWidget(parent), m_on(on) { setFixedSize(44, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_on ? capabilityStatusColor(CapabilityStatus::active) : appColors().border);
        p.drawRoundedRect(rect(), 12, 12);
        p.setBrush(Qt::white);
        // The 20 pixel circle sits at x = 2 when off and at x = 22 when on; 22 + 20 leaves the
        // same 2 pixel margin in the 44 pixel track.
        p.drawEllipse(QRectF(m_on ? 22 : 2, 2, 20, 20));
    }

private:
    const bool& m_on;
};

// The section's arrow, turned by the fold's progress.
class TurningArrow : public QWidget {
public:
    explicit TurningArrow(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(16, 16); }
    void setTurn(double degrees)
    {
        m_turn = degrees;
        update();
    }
    double turn() const { return m_turn; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moves the origin to the centre before rotating, so the arrow turns on the spot; the
        // pixmap is then drawn from minus half its size.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_turn);
        const QPixmap arrow = renderSvgIcon(QStringLiteral("assets/icons/24x/arrow-right.svg"), size(),
                                            appColors().secondaryText, IconBlendMode::srcIn, devicePixelRatioF());
        p.drawPixmap(QPointF(-width() / 2.0, -height() / 2.0), arrow);
    }

private:
    double m_turn = 0;
};

} // namespace

// Each entry serves both as the label shown and as the value stored in a request, so rewording one
// also changes what gets saved.
const QStringList& capabilityCategories()
{
    static const QStringList categories {QStringLiteral("通用"), QStringLiteral("写作"), QStringLiteral("编程"),
                                         QStringLiteral("分析"), QStringLiteral("创意"), QStringLiteral("客服"),
                                         QStringLiteral("翻译"), QStringLiteral("教育"), QStringLiteral("娱乐")};
    return categories;
}

// Counts an emoji outside the basic plane as 1, where QString::size() would give 2.
qsizetype codePointCount(const QString& text)
{
    return text.toUcs4().size();
}

// Checks the trimmed texts in the order name, description, prompt and returns the first failure
// only, or nullopt if all pass. A name made of spaces alone is thus reported as empty.
std::optional<QString> validateCapabilityTexts(const QString& name, const QString& description, const QString& prompt)
{
    if (auto failed = nameCheck(name.trimmed()))
        return failed;
    if (auto failed = descriptionCheck(description.trimmed()))
        return failed;
    return promptCheck(prompt.trimmed());
}

// Any status other than active shows as off, so the first tap then reports active.
CapabilityStatusSwitch::CapabilityStatusSwitch(CapabilityStatus status, std::function<void(CapabilityStatus)> onChanged,
                                               QWidget* parent)
    : QWidget(parent), m_on(status == CapabilityStatus::active), m_onChanged(std::move(onChanged))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(fieldLabel(QStringLiteral("启用状态")));
    texts->addWidget(captionText(QStringLiteral("控制能力是否可用")));
    row->addLayout(texts, 1);
    m_knob = new StatusKnob(m_on, this);
    row->addWidget(m_knob);
    new CapabilityTapFilter(m_knob, [this] { toggle(); });
}

// The flag flips before the repaint and the callback, so both see the new state.
void CapabilityStatusSwitch::toggle()
{
    m_on = !m_on;
    m_knob->update();
    if (m_onChanged)
        m_onChanged(m_on ? CapabilityStatus::active : CapabilityStatus::inactive);
}

// Starts folded. The body stays in the layout the whole time, and folding only limits the height
// of its holder, so the fields inside keep their state.
CollapsibleFormSection::CollapsibleFormSection(const QString& title, const QString& subtitle, QWidget* body,
                                               QWidget* parent)
    : QWidget(parent), m_body(body), m_animation(new QVariantAnimation(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_header = new QWidget;
    auto* head = new QHBoxLayout(m_header);
    head->setContentsMargins(0, 0, 0, 0);
    m_arrow = new TurningArrow;
    head->addWidget(m_arrow);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(fieldLabel(title));
    texts->addWidget(captionText(subtitle));
    head->addLayout(texts, 1);
    column->addWidget(m_header);
    new CapabilityTapFilter(m_header, [this] { toggle(); });

    m_bodyHolder = new QWidget;
    auto* holder = new QVBoxLayout(m_bodyHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(body);
    m_bodyHolder->setMaximumHeight(0);
    column->addWidget(m_bodyHolder);

    m_animation->setDuration(CapabilityMetrics::kSectionMs);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_animation->setEasingCurve(curve);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        // The body's size hint is read on each step, so the fold follows its present height. With
        // a hint of 80 and t at 0.5, the holder may be 40 pixels high and the arrow stands at 45
        // degrees.
        m_bodyHolder->setMaximumHeight(int(t * m_body->sizeHint().height()));
        static_cast<TurningArrow*>(m_arrow)->setTurn(90 * t);
    });
    // Once open, the limit is lifted so that the body can still grow; leaving it at the last
    // animated height would clip a body that gets taller later.
    connect(m_animation, &QVariantAnimation::finished, this,
            [this] { m_bodyHolder->setMaximumHeight(m_expanded ? QWIDGETSIZE_MAX : 0); });
}

double CollapsibleFormSection::arrowTurn() const
{
    return static_cast<const TurningArrow*>(m_arrow)->turn();
}

// A tap during the animation only reverses its direction, so the fold turns back from where it is
// without a jump. start() is needed only at rest, where a backward run begins at the end value.
void CollapsibleFormSection::toggle()
{
    m_expanded = !m_expanded;
    m_animation->setDirection(m_expanded ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
}

// The given values fill the widgets once. Later the three texts are read from the widgets alone,
// while category and status are written back to m_values by their callbacks.
CapabilityForm::CapabilityForm(CapabilityFormValues values, bool editing, QWidget* parent)
    : QWidget(parent), m_values(std::move(values))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The labels are made first because each field block takes its own. The index is fixed as 0
    // name, 1 description, 2 prompt, and checkFields() and fieldError() rely on it.
    for (AppText*& error : m_errors)
        error = captionText(QString());

    QVBoxLayout* rows = nullptr;
    QWidget* basic = formCard(QStringLiteral("基本信息"), rows);

    KitTextField::Options nameOptions;
    nameOptions.decoration.hintText = QStringLiteral("起一个方便了解能力的名称");
    nameOptions.decoration.borderRadius = 8;
    nameOptions.initialText = m_values.name;
    m_name = new KitTextField(nameOptions);
    AppText* nameCounter = captionText(QString());
    const auto countName = [this, nameCounter](const QString& text) {
        const QString cut = cutToCodePoints(text, CapabilityMetrics::kNameLimit);
        if (cut != text)
            m_name->setText(cut);
        nameCounter->setText(QStringLiteral("%1/%2").arg(codePointCount(m_name->text())).arg(CapabilityMetrics::kNameLimit));
    };
    connect(m_name, &KitTextField::textChanged, this, countName);
    // Also cuts a prefilled name that is too long: 98 characters plus "_copy" make 103, so the
    // last three are dropped.
    countName(m_name->text());
    rows->addWidget(fieldBlock(QStringLiteral("能力名称"), m_name, nameCounter, m_errors[0]));

    m_description = new QPlainTextEdit(m_values.description);
    m_description->setPlaceholderText(QStringLiteral("简要描述能力用途"));
    styleTextArea(m_description, 2, uiFont(14));
    AppText* descriptionCounter = captionText(QString());
    bindCounter(m_description, descriptionCounter, CapabilityMetrics::kDescriptionLimit);
    rows->addWidget(fieldBlock(QStringLiteral("描述（可选）"), m_description, descriptionCounter, m_errors[1]));

    m_prompt = new QPlainTextEdit(m_values.prompt);
    m_prompt->setPlaceholderText(QStringLiteral("请输入详细的提示词内容..."));
    styleTextArea(m_prompt, 8, promptFont());
    AppText* promptCounter = captionText(QString());
    bindCounter(m_prompt, promptCounter, CapabilityMetrics::kPromptLimit);
    rows->addWidget(fieldBlock(QStringLiteral("提示词"), m_prompt, promptCounter, m_errors[2]));
    column->addWidget(basic);

    if (editing) {
        // The switch reports changes only, so an untouched status is sent back as it was. Without
        // a status, both the switch and buildUpdateRequest() take active.
        m_status = new CapabilityStatusSwitch(m_values.status.value_or(CapabilityStatus::active),
                                              [this](CapabilityStatus s) { m_values.status = s; });
        column->addWidget(m_status);
    }

    OptionList choices;
    for (const QString& c : capabilityCategories())
        choices.append({c, c});
    auto* categoryBlock = new QWidget;
    auto* categoryColumn = new QVBoxLayout(categoryBlock);
    categoryColumn->setContentsMargins(24, 0, 0, 4);
    categoryColumn->addWidget(fieldLabel(QStringLiteral("分类")));
    // A category outside the choices (the back end's "general") stays as it is and shows none chosen.
    m_category = new AppSelect(choices, std::optional<QString>(m_values.category),
                               [this](std::optional<QString> chosen) {
                                   // An empty choice is ignored and the last category stays.
                                   if (chosen)
                                       m_values.category = *chosen;
                               },
                               AppSelect::Options {QStringLiteral("选择分类"), ButtonSize::medium, false});
    categoryColumn->addWidget(m_category);
    m_other = new CollapsibleFormSection(QStringLiteral("其他属性"), QStringLiteral("分类等"), categoryBlock);
    column->addWidget(m_other);
    column->addStretch(1);
}

QString CapabilityForm::nameText() const
{
    return m_name->text();
}

QString CapabilityForm::descriptionText() const
{
    return m_description->toPlainText();
}

QString CapabilityForm::promptText() const
{
    return m_prompt->toPlainText();
}

// Runs all three checks before showing anything, so each faulty field gets its message at once and
// fields that now pass lose theirs. The texts are taken as typed, without trimming; validate()
// does the trimmed check.
bool CapabilityForm::checkFields()
{
    const std::optional<QString> checks[3] = {nameCheck(nameText()), descriptionCheck(descriptionText()),
                                              promptCheck(promptText())};
    bool passed = true;
    for (int i = 0; i < 3; ++i) {
        showFieldError(m_errors[i], checks[i]);
        passed = passed && !checks[i];
    }
    m_name->setError(checks[0].has_value());
    return passed;
}

// Asks for visibility relative to the form, so the answer is right even while the form itself is
// not on screen. The field must be 0 to 2.
QString CapabilityForm::fieldError(int field) const
{
    return m_errors[field]->isVisibleTo(this) ? m_errors[field]->text() : QString();
}

std::optional<QString> CapabilityForm::validate() const
{
    return validateCapabilityTexts(nameText(), descriptionText(), promptText());
}

// Filled by position, so the values must follow the member order of the request; the two {} leave
// their members at the default. The form's status is not passed on.
CreateSoftCapabilityRequest CapabilityForm::buildCreateRequest() const
{
    return {nameText().trimmed(), descriptionText().trimmed(), promptText().trimmed(), {}, m_values.category, {}};
}

UpdateSoftCapabilityRequest CapabilityForm::buildUpdateRequest() const
{
    UpdateSoftCapabilityRequest request;
    request.name = nameText().trimmed();
    request.description = descriptionText().trimmed();
    request.prompt = promptText().trimmed();
    request.category = m_values.category;
    request.status = m_values.status.value_or(CapabilityStatus::active);
    return request;
}

// Copy and edit need an ability: the copy notice and the edit request read it without a check.
// Create works without one.
CapabilityDialog::CapabilityDialog(CapabilityDialogKind kind, std::shared_ptr<SoftCapabilityCubit> holder,
                                   std::optional<SoftCapability> ability, Completed onCompleted, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_holder(std::move(holder)), m_ability(std::move(ability)),
      m_onCompleted(std::move(onCompleted))
{
    const bool copying = kind == CapabilityDialogKind::copy;
    setFixedSize(copying ? CapabilityMetrics::kCopyDialogWidth : CapabilityMetrics::kDialogWidth, copying ? CapabilityMetrics::kCopyDialogHeight : CapabilityMetrics::kDialogHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(CapabilityMetrics::kDialogPadding, 20, CapabilityMetrics::kDialogPadding, 20);
    column->setSpacing(16);

    // These arrays, like the confirm labels and the error prefixes in submit(), are indexed by the
    // kind, so their order must match the enum: create, copy, edit.
    static const char* const titles[] = {"创建能力", "复制能力", "编辑能力"};
    static const char* const icons[] = {"assets/icons/16x/add.svg", "assets/icons/16x/copy.svg", "assets/icons/16x/edit.svg"};
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SvgIcon(QString::fromLatin1(icons[int(kind)]), 20, appColors().primary, IconBlendMode::srcIn));
    AppText::Options titleLook;
    titleLook.fontSize = 20;
    titleLook.fontWeight = 700;
    m_title = new AppText(QString::fromUtf8(titles[int(kind)]), titleLook);
    header->addWidget(m_title, 1);
    m_close = new AppIconButton(28, QStringLiteral("assets/icons/16x/close.svg"), [this] { closeDialog(); });
    header->addWidget(m_close);
    column->addLayout(header);

    CapabilityFormValues values;
    if (m_ability) {
        values = {m_ability->name, m_ability->description, m_ability->prompt, m_ability->category, m_ability->status};
        if (copying)
            values.name += QStringLiteral("_copy");
    }
    m_form = new CapabilityForm(values, kind == CapabilityDialogKind::edit);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(16);
    if (copying) {
        QVBoxLayout* notice = nullptr;
        QWidget* card = formCard(QStringLiteral("基于原能力创建副本"), notice);
        card->setObjectName(QStringLiteral("CopySourceNotice"));
        notice->addWidget(captionText(QStringLiteral("原能力: ") + m_ability->name));
        bodyColumn->addWidget(card);
    }
    bodyColumn->addWidget(m_form);
    auto* scroll = new ScrollFrame(body);
    fillScrollFrameBackground(scroll, [] { return appColors().surface; });
    column->addWidget(scroll, 1);

    static const char* const confirms[] = {"创建能力", "创建副本", "保存修改"};
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"), [this] { closeDialog(); });
    m_confirm = new AppButton(ButtonSize::medium, ButtonType::primary, QString::fromUtf8(confirms[int(kind)]),
                              [this] { submit(); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_confirm);
    column->addLayout(actions);
}

QString CapabilityDialog::title() const
{
    return m_title->text();
}

// The size is fixed in the constructor, so the hint simply repeats it for whatever lays the dialog
// out.
QSize CapabilityDialog::sizeHint() const
{
    return size();
}

void CapabilityDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(appColors().surface);
    // The inset of half a pixel puts the middle of the 1 pixel pen on pixel centres, which keeps
    // the straight edges sharp and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CapabilityMetrics::kDialogRadius, CapabilityMetrics::kDialogRadius);
}

// The close icon stays enabled, so the dialog can be closed while a request runs; submit() allows
// for that.
void CapabilityDialog::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    m_confirm->setLoading(submitting);
    m_confirm->setEnabled(!submitting);
    m_cancel->setEnabled(!submitting);
}

void CapabilityDialog::closeDialog()
{
    closeModalPanel(this);
}

// Does nothing while a request is running, so a second call cannot send the same data twice. The
// confirm button drops the returned task, so failures are logged and shown here rather than passed
// to a caller.
QCoro::Task<> CapabilityDialog::submit()
{
    if (m_submitting || !m_form->checkFields())
        co_return;
    if (m_kind != CapabilityDialogKind::copy) {
        // Catches what passed the field check only through outer spaces: a name of two spaces has
        // length 2 there but is empty once trimmed.
        if (const std::optional<QString> failed = m_form->validate()) {
            showErrorToast(this, *failed);
            co_return;
        }
    }
    // The dialog may be deleted during the wait, and then this pointer turns null. A dialog that
    // still exists in a closed panel counts as gone too; one outside any panel counts as open.
    QPointer<CapabilityDialog> self(this);
    const auto stillOpen = [&self] {
        const ModalPanel* panel = self ? ModalPanel::containing(self) : nullptr;
        return self && (!panel || !panel->isClosed());
    };
    static const char* const prefixes[] = {"创建失败: ", "创建副本失败: ", "更新失败: "};
    const QString prefix = QString::fromUtf8(prefixes[int(m_kind)]);
    // These copies live in the coroutine's frame, so the cubit and the callback stay valid even if
    // the dialog and its members are gone when the wait ends.
    std::shared_ptr<SoftCapabilityCubit> holder = m_holder;
    const Completed onCompleted = m_onCompleted;
    setSubmitting(true);
    try {
        bool done = false;
        if (m_kind == CapabilityDialogKind::edit) {
            // The id and the request are taken before the wait, while the dialog surely exists.
            const QString id = m_ability->id;
            UpdateSoftCapabilityRequest change = m_form->buildUpdateRequest();
            done = co_await holder->updateCapability(id, std::move(change));
        } else {
            CreateSoftCapabilityRequest creation = m_form->buildCreateRequest();
            done = co_await holder->createCapability(std::move(creation));
        }
        if (done && stillOpen()) {
            if (onCompleted)
                onCompleted();
            // Asked again because the owner's callback may itself have closed or deleted the
            // dialog.
            if (stillOpen())
                self->closeDialog();
        }
    } catch (const std::exception& error) {
        logError(prefix, error);
        if (stillOpen())
            showErrorToast(self, prefix + exceptionText(error));
    }
    // After a false result or an error the dialog stays open with its texts, and the buttons work
    // again for another try.
    if (stillOpen())
        self->setSubmitting(false);
}

CreateCapabilityDialog::CreateCapabilityDialog(std::shared_ptr<SoftCapabilityCubit> holder, Completed onCompleted,
                                               QWidget* parent)
    : CapabilityDialog(CapabilityDialogKind::create, std::move(holder), std::nullopt, std::move(onCompleted), parent)
{
}

// The source is copied into the dialog and only fills the form and the notice; submitting creates
// a new ability and leaves the source alone.
CopyCapabilityDialog::CopyCapabilityDialog(std::shared_ptr<SoftCapabilityCubit> holder, const SoftCapability& source,
                                           Completed onCompleted, QWidget* parent)
    : CapabilityDialog(CapabilityDialogKind::copy, std::move(holder), source, std::move(onCompleted), parent)
{
}

// Works on a copy of the ability, whose id names the one to update; the caller's object is not
// changed by a save.
EditCapabilityDialog::EditCapabilityDialog(std::shared_ptr<SoftCapabilityCubit> holder, const SoftCapability& ability,
                                           Completed onCompleted, QWidget* parent)
    : CapabilityDialog(CapabilityDialogKind::edit, std::move(holder), ability, std::move(onCompleted), parent)
{
}

// The task ends when showModalPanel() does and carries no result; a caller learns of a successful
// save through the dialog's onCompleted.
QCoro::Task<> showCapabilityDialog(CapabilityDialog* dialog, const QWidget* context)
{
    co_await showModalPanel(dialog, context);
}

} // namespace ltt::virtual_humans

#include "moc_capability_dialogs.cpp"
