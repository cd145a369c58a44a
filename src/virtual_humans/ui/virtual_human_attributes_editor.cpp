/*
 * Lets the user edit the optional attributes of a virtual human, by hand or by having them
 * generated through a paid request. The editor keeps the whole profile in m_property; each edit
 * copies it, changes the copy and hands it to change, which stores it, rebuilds the sections if
 * asked and calls onChanged. Typing in a line skips the rebuild, while list items, event cards and
 * extra attributes need it, and edits made from a chip or card go through changeLater first.
 * Generation runs in the coroutine runPropertyFillIn, which can outlive the editor and so checks
 * its QPointer after waiting. The constructor has to seed m_property before it calls rebuild.
 */
#include "virtual_humans/ui/virtual_human_attributes_editor.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/user_bloc.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "kit/wrap_layout.h"
#include "models/errors.h"
#include "shell/provided_holders.h"
#include "virtual_humans/ui/attribute_dialogs.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::virtual_humans {

namespace {

using P = VirtualHumanProperty;

const QString kAddIcon = QStringLiteral("assets/icons/16x/add.svg");
const QString kCloseIcon = QStringLiteral("assets/icons/16x/close.svg");
const QString kDeleteIcon = QStringLiteral("assets/icons/16x/delete.svg");

// Cuts after three lines with an ellipsis. A colour passed in is a fixed value taken from the
// theme at the time of the call.
AppText* editorText(const QString& text, double size, int weight, QWidget* parent, std::optional<QColor> color = {})
{
    AppText::Options o;
    o.fontSize = size;
    o.fontWeight = weight;
    o.color = color;
    o.maxLines = 3;
    o.overflow = TextOverflow::ellipsis;
    return new AppText(text, o, parent);
}

AppButton* outlinedAddButton(const QString& text, std::function<void()> onTap, QWidget* parent)
{
    AppButton::Options o;
    o.text = text;
    o.icon = new SvgIcon(kAddIcon, 14);
    auto* button = new AppButton(ButtonSize::small, ButtonType::outline, o, parent);
    // The button is also the context of the connection, so onTap is dropped together with the
    // button and can't be called after it is gone.
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(onTap));
    return button;
}

// A text chip with its remove icon.
QWidget* removableChip(const QString& text, std::function<void()> onRemove, QWidget* parent, QWidget** removeOut)
{
    auto* chip = new QWidget(parent);
    chip->setObjectName(QStringLiteral("attributeChip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    const AppColors& c = appColors();
    // The selector by object name keeps the border and background on the chip alone; declarations
    // without a selector would also reach the text and the remove button inside it. HexArgb is
    // needed because the default QColor::name() leaves out the alpha.
    chip->setStyleSheet(QStringLiteral("#attributeChip { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(withAlpha(c.primary, 0.08).name(QColor::HexArgb), withAlpha(c.primary, 0.3).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 3, 6, 3);
    row->setSpacing(4);
    AppText::Options o;
    o.fontSize = 13;
    row->addWidget(new AppText(text, o, chip));
    AppIconButton* remove = TinyIconButton(kCloseIcon, std::move(onRemove), chip);
    remove->setObjectName(QStringLiteral("attributeChipRemove"));
    row->addWidget(remove);
    *removeOut = remove;
    return chip;
}

// Uses the local calendar, not UTC. At 07:00 on 1 January in a UTC+8 zone this gives the new year,
// while UTC is still in the old one.
int currentLocalYear()
{
    return QDate::currentDate().year();
}

} // namespace

// Declared ahead because fillPropertyWithAI calls it before its definition at the end.
QCoro::Task<> runPropertyFillIn(QPointer<VirtualHumanAttributesEditor> editor);

// Shows a fixed list: m_texts is not changed by the buttons. Removing or adding builds a new list
// and passes it to store, and the owner is expected to put a new field in place of this one.
AttributeListField::AttributeListField(const QString& label, QStringList texts, std::function<void(QStringList)> store,
                                       QWidget* parent)
    : QWidget(parent), m_label(label), m_texts(std::move(texts))
{
    setObjectName(QStringLiteral("AttributeListField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(editorText(label, 13, 500, this, appColors().secondaryText));
    auto* chips = new QWidget(this);
    auto* wrap = new WrapLayout(8, 8, chips);
    for (int i = 0; i < m_texts.size(); ++i) {
        QWidget* remove = nullptr;
        // The handler holds its own copies of the list and the index, so it doesn't depend on this
        // field while store runs.
        wrap->addWidget(removableChip(m_texts[i], [store, texts = m_texts, i] {
            // Of two equal texts the first goes, whichever chip was pressed.
            QStringList next = texts;
            // From the texts a, b, a, pressing either a leaves b, a.
            next.removeAt(next.indexOf(texts[i]));
            store(next);
        }, chips, &remove));
        // Kept in the order of the texts, so that removeButton(i) belongs to m_texts[i].
        m_removes.push_back(remove);
    }
    m_add = outlinedAddButton(QStringLiteral("添加"), [this, store, label] {
        QPointer<AttributeListField> self(this);
        const QStringList texts = m_texts;
        // The lambda captures nothing and gets its data as parameters, because a coroutine copies
        // its parameters into its frame. Captures would stay in the temporary closure, which is
        // destroyed while the dialog is still open.
        [](QPointer<AttributeListField> field, QString label, QStringList texts,
           std::function<void(QStringList)> store) -> QCoro::Task<> {
            QCoro::Task<std::optional<QString>> asked = askAttributeItem(field, label);
            const std::optional<QString> text = co_await std::move(asked);
            // Ends without a change when the dialog gave no text, or when the field was destroyed
            // meanwhile, as happens in a rebuild. That second check also means the list copied
            // before the dialog is still the one this field shows.
            if (!field || !text)
                co_return;
            QStringList next = texts;
            next << *text;
            store(next);
        }(self, label, texts, store);
    }, chips);
    m_add->setObjectName(QStringLiteral("attributeAdd"));
    wrap->addWidget(m_add);
    column->addWidget(chips);
}

// Gives null for an index out of range. The sign is tested before the cast, since -1 as size_t
// would become a huge number.
QWidget* AttributeListField::removeButton(int index) const
{
    return index >= 0 && std::size_t(index) < m_removes.size() ? m_removes[std::size_t(index)] : nullptr;
}

// Shows a copy of the event's texts and leaves the deletion itself to onDelete; the card knows
// nothing of its place in the list.
KeyEventCard::KeyEventCard(const VirtualHumanKeyEvent& event, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KeyEventCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->addWidget(editorText(event.title, 14, 700, this), 1);
    m_delete = TinyIconButton(kDeleteIcon, std::move(onDelete), this);
    m_delete->setObjectName(QStringLiteral("keyEventDelete"));
    top->addWidget(m_delete);
    column->addLayout(top);
    column->addWidget(editorText(event.description, 13, 400, this));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(editorText(QStringLiteral("影响: ") + event.impact, 12, 400, this, appColors().secondaryText), 1);
    bottom->addWidget(editorText(QStringLiteral("年份: ") + QString::number(event.year), 12, 400, this, appColors().secondaryText));
    column->addLayout(bottom);
    onThemeChanged(this, [this] { update(); });
}

// findChildren follows the order in which the children were created, so the texts come as title,
// description, impact and year, the last two with their captions in front.
QStringList KeyEventCard::shownTexts() const
{
    QStringList out;
    for (AppText* t : findChildren<AppText*>())
        out << t->text();
    return out;
}

void KeyEventCard::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.surface);
    // The half pixel inset centres the 1 px border on whole pixels and keeps it inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// In the create variant initialProperty is ignored and the editor starts from an empty profile,
// collapsed; in the edit variant it starts from the given one, expanded. Either way the form's
// current name, age and gender are put in before the first rebuild.
VirtualHumanAttributesEditor::VirtualHumanAttributesEditor(Variant variant, Inputs inputs, VirtualHumanProperty initialProperty,
                                                           QWidget* parent)
    : QWidget(parent), m_variant(variant), m_inputs(std::move(inputs)), m_expanded(variant == Variant::edit)
{
    setObjectName(QStringLiteral("VirtualHumanAttributesEditor"));
    // inputs.read must hold a callable, as it is called here without a check, unlike onChanged,
    // which may be left empty.
    const FillInInputs now = m_inputs.read();
    m_property = seedBasicInfo(variant == Variant::edit ? std::move(initialProperty) : VirtualHumanProperty::empty(), now.name,
                               now.ageText, now.gender, currentLocalYear());

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    // The lambda reads m_expanded at the time of the tap, so each tap reverses the current state.
    auto* header = new TapArea([this] { setExpanded(!m_expanded); }, this);
    header->setObjectName(QStringLiteral("attributesHeader"));
    setClickCursor(header);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 6, 0, 6);
    row->addWidget(editorText(QStringLiteral("个性化属性（选填）"), 16, 700, header));
    row->addStretch(1);
    AppButton::Options aiLook;
    aiLook.text = QStringLiteral("消耗 10 点积分由 AI 生成");
    aiLook.icon = new SvgIcon(QStringLiteral("assets/icons/24x/ai_icon.svg"), 16);
    m_ai = new AppButton(ButtonSize::small, ButtonType::primary, aiLook, header);
    m_ai->setObjectName(QStringLiteral("attributesAiButton"));
    connect(m_ai, &QAbstractButton::clicked, this, [this] { fillPropertyWithAI(); });
    row->addWidget(m_ai);
    m_arrow = new SvgIcon(QStringLiteral("assets/icons/kit/chevron_down.svg"), 18, std::nullopt, IconBlendMode::none, header);
    row->addWidget(m_arrow);
    m_header = header;
    m_column->addWidget(header);
    rebuild();
}

VirtualHumanAttributesEditor::~VirtualHumanAttributesEditor()
{
    // Takes down an overlay still shown when the editor is destroyed during a generation. It is
    // also called when none is up, so hideGenerationOverlay has to accept an empty m_overlay.
    hideGenerationOverlay(m_overlay);
}

// Only hides or shows the sections; their widgets and the profile stay as they are, so collapsing
// loses no input.
void VirtualHumanAttributesEditor::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_arrow->setIcon(expanded ? QStringLiteral("assets/icons/kit/chevron_down.svg") : QStringLiteral("assets/icons/kit/chevron_right.svg"));
    if (m_sections)
        m_sections->setVisible(expanded);
}

// The one place where an edit replaces m_property. Typing passes redraw as false, because a
// rebuild would replace the very line being typed in and lose its focus and cursor. onChanged
// comes last, so a listener finds the editor already in its new state.
void VirtualHumanAttributesEditor::change(VirtualHumanProperty next, bool redraw)
{
    m_property = std::move(next);
    if (redraw)
        rebuild();
    if (m_inputs.onChanged)
        m_inputs.onChanged(m_property);
}

// Takes a complete profile and applies it with a rebuild on a later turn of the event loop.
void VirtualHumanAttributesEditor::changeLater(VirtualHumanProperty next)
{
    // After the event in hand, so that the chip that asked is not deleted under its own feet.
    QMetaObject::invokeMethod(this, [self = QPointer<VirtualHumanAttributesEditor>(this), next = std::move(next)]() mutable {
        // The lambda is mutable so that the profile can be moved out of the capture instead of
        // being copied; the queued call runs once.
        if (self)
            self->change(std::move(next), true);
    }, Qt::QueuedConnection);
}

// Makes all section widgets anew from m_property, which spares them any code for partial updates.
// Pointers to fields, cards and add buttons obtained before this call must not be used afterwards.
void VirtualHumanAttributesEditor::rebuild()
{
    if (m_sections) {
        // The old sections live on until deleteLater takes effect, so they are hidden and taken
        // out of the layout first; otherwise old and new would share the column for a moment.
        m_sections->hide();
        m_column->removeWidget(m_sections);
        m_sections->deleteLater();
    }
    m_sections = new QWidget(this);
    m_sections->setObjectName(QStringLiteral("attributeSections"));
    auto* column = new QVBoxLayout(m_sections);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    m_column->addWidget(m_sections);

    // The small accessors name a member once for both directions: the same function reads the
    // start value from m_property and writes into the edited copy. Name, age and gender have no
    // field here, since they come from the form.
    addSection(QStringLiteral("外貌特征"), [this](QVBoxLayout* r) {
        addTextField(r, QStringLiteral("体型"), [](P& p) -> QString& { return p.appearance.bodyType; });
        addTextField(r, QStringLiteral("发型"), [](P& p) -> QString& { return p.appearance.hairStyle; });
        addHeightField(r);
        addTextField(r, QStringLiteral("穿衣风格"), [](P& p) -> QString& { return p.appearance.dressStyle; });
        addTextField(r, QStringLiteral("面部特征"), [](P& p) -> QString& { return p.appearance.facialFeatures; });
    });
    addSection(QStringLiteral("家庭背景"), [this](QVBoxLayout* r) {
        addTextField(r, QStringLiteral("父亲姓名"), [](P& p) -> QString& { return p.familyBackground.fatherName; });
        addWholeNumberField(r, QStringLiteral("父亲年龄"), [](P& p) -> qint64& { return p.familyBackground.fatherAge; });
        addTextField(r, QStringLiteral("父亲职业"), [](P& p) -> QString& { return p.familyBackground.fatherCareer; });
        addTextField(r, QStringLiteral("母亲姓名"), [](P& p) -> QString& { return p.familyBackground.motherName; });
        addWholeNumberField(r, QStringLiteral("母亲年龄"), [](P& p) -> qint64& { return p.familyBackground.motherAge; });
        addTextField(r, QStringLiteral("母亲职业"), [](P& p) -> QString& { return p.familyBackground.motherCareer; });
        addListField(r, QStringLiteral("兄弟姐妹"), [](P& p) -> QStringList& { return p.familyBackground.siblings; });
        addTextField(r, QStringLiteral("家庭理念"), [](P& p) -> QString& { return p.familyBackground.familyEthos; });
    });
    addSection(QStringLiteral("教育背景"), [this](QVBoxLayout* r) {
        addListField(r, QStringLiteral("学校"), [](P& p) -> QStringList& { return p.education.schools; });
        addListField(r, QStringLiteral("学位"), [](P& p) -> QStringList& { return p.education.degrees; });
        addTextField(r, QStringLiteral("专业"), [](P& p) -> QString& { return p.education.major; });
        addListField(r, QStringLiteral("成就"), [](P& p) -> QStringList& { return p.education.achievements; });
        addListField(r, QStringLiteral("交换经历"), [](P& p) -> QStringList& { return p.education.exchangeExperience; });
    });
    addSection(QStringLiteral("职业生涯"), [this](QVBoxLayout* r) {
        addListField(r, QStringLiteral("早期工作"), [](P& p) -> QStringList& { return p.career.earlyJobs; });
        addTextField(r, QStringLiteral("当前工作"), [](P& p) -> QString& { return p.career.currentJob; });
        addTextField(r, QStringLiteral("所属行业"), [](P& p) -> QString& { return p.career.industry; });
        addListField(r, QStringLiteral("重要项目"), [](P& p) -> QStringList& { return p.career.keyProjects; });
    });
    addSection(QStringLiteral("性格特征"), [this](QVBoxLayout* r) {
        addListField(r, QStringLiteral("特质"), [](P& p) -> QStringList& { return p.personality.traits; });
        addListField(r, QStringLiteral("核心价值观"), [](P& p) -> QStringList& { return p.personality.coreValues; });
        addListField(r, QStringLiteral("优点"), [](P& p) -> QStringList& { return p.personality.strengths; });
        addListField(r, QStringLiteral("缺点"), [](P& p) -> QStringList& { return p.personality.weaknesses; });
    });
    addSection(QStringLiteral("社交圈"), [this](QVBoxLayout* r) {
        addListField(r, QStringLiteral("朋友"), [](P& p) -> QStringList& { return p.socialCircle.friends; });
        addListField(r, QStringLiteral("导师"), [](P& p) -> QStringList& { return p.socialCircle.mentors; });
        addListField(r, QStringLiteral("人脉网络"), [](P& p) -> QStringList& { return p.socialCircle.networking; });
        addListField(r, QStringLiteral("社交媒体"), [](P& p) -> QStringList& { return p.socialCircle.socialMedia; });
    });
    addSection(QStringLiteral("生活方式"), [this](QVBoxLayout* r) {
        addListField(r, QStringLiteral("兴趣爱好"), [](P& p) -> QStringList& { return p.lifestyle.hobbies; });
        addListField(r, QStringLiteral("饮食偏好"), [](P& p) -> QStringList& { return p.lifestyle.dietPreferences; });
        addTextField(r, QStringLiteral("运动习惯"), [](P& p) -> QString& { return p.lifestyle.exerciseRoutine; });
        addTextField(r, QStringLiteral("理财习惯"), [](P& p) -> QString& { return p.lifestyle.financialHabits; });
        addTextField(r, QStringLiteral("居住条件"), [](P& p) -> QString& { return p.lifestyle.livingCondition; });
    });
    addSection(QStringLiteral("内心冲突"), [this](QVBoxLayout* r) {
        addTextField(r, QStringLiteral("工作生活平衡"), [](P& p) -> QString& { return p.innerConflict.workLifeBalance; });
        addListField(r, QStringLiteral("焦虑触发点"), [](P& p) -> QStringList& { return p.innerConflict.anxietyTriggers; });
        addListField(r, QStringLiteral("道德困境"), [](P& p) -> QStringList& { return p.innerConflict.ethicalDilemmas; });
    });
    addSection(QStringLiteral("关键事件"), [this](QVBoxLayout* r) { addKeyEvents(r); });
    addSection(QStringLiteral("未来规划"), [this](QVBoxLayout* r) {
        addListField(r, QStringLiteral("规划"), [](P& p) -> QStringList& { return p.futurePlans; });
    });
    addSection(QStringLiteral("其他属性"), [this](QVBoxLayout* r) { addExtraAttributes(r); });
    // A rebuild keeps the collapsed state, as the new widget takes its visibility from m_expanded.
    m_sections->setVisible(m_expanded);
}

// Needs m_sections with its layout in place. fill runs before this returns, so its lambda may
// capture this without a guard.
void VirtualHumanAttributesEditor::addSection(const QString& title, const std::function<void(QVBoxLayout*)>& fill)
{
    auto* section = new QWidget(m_sections);
    auto* rows = new QVBoxLayout(section);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    rows->addWidget(editorText(title, 15, 700, section));
    fill(rows);
    m_sections->layout()->addWidget(section);
}

QLineEdit* VirtualHumanAttributesEditor::labelledLine(QVBoxLayout* rows, const QString& label, const QString& text)
{
    // The layout was installed on the section widget, so parentWidget gives that section, which
    // then owns the caption and the field.
    QWidget* owner = rows->parentWidget();
    rows->addWidget(editorText(label, 13, 500, owner, appColors().secondaryText));
    KitTextFieldOptions o;
    o.decoration.minimumHeight = 38;
    o.initialText = text;
    auto* field = new KitTextField(o, owner);
    // The label doubles as object name, and field() searches by it. Labels of line fields must
    // therefore stay unique, or a lookup would find just the first one.
    field->lineEdit()->setObjectName(label);
    rows->addWidget(field);
    return field->lineEdit();
}

// ref must return a reference into the profile it is given, not a copy or a reference to some
// other object; otherwise the write below would miss the new profile. Text is stored as typed,
// without trimming.
void VirtualHumanAttributesEditor::addTextField(QVBoxLayout* rows, const QString& label,
                                                std::function<QString&(VirtualHumanProperty&)> ref)
{
    QLineEdit* edit = labelledLine(rows, label, ref(m_property));
    connect(edit, &QLineEdit::textChanged, this, [this, ref](const QString& text) {
        P next = m_property;
        ref(next) = text;
        change(std::move(next), false);
    });
}

// Zero stands for "not set" and is shown as an empty field, so a 0 typed by the user is stored but
// appears empty after the next rebuild.
void VirtualHumanAttributesEditor::addWholeNumberField(QVBoxLayout* rows, const QString& label,
                                                       std::function<qint64&(VirtualHumanProperty&)> ref)
{
    const qint64 value = ref(m_property);
    QLineEdit* edit = labelledLine(rows, label, value == 0 ? QString() : QString::number(value));
    // The hint merely suggests a keypad to an input method and does not stop other characters, so
    // the text still has to be parsed.
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(edit, &QLineEdit::textChanged, this, [this, ref](const QString& text) {
        // An emptied field is unset: keeping the last number read would save the first digit of
        // a value deleted character by character.
        const std::optional<qint64> read = text.trimmed().isEmpty() ? std::optional<qint64>(0) : readWholeNumber(text);
        // While the text can't be read as a number, the profile keeps the last value that could,
        // and the field is left as typed.
        if (!read)
            return;
        P next = m_property;
        ref(next) = *read;
        change(std::move(next), false);
    });
}

// Works like the whole number field, but reads a real number; an emptied field stores 0.0.
// heightText formats the start value.
void VirtualHumanAttributesEditor::addHeightField(QVBoxLayout* rows)
{
    QLineEdit* edit = labelledLine(rows, QStringLiteral("身高 (厘米)"), heightText(m_property.appearance.heightCm));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::optional<double> read = text.trimmed().isEmpty() ? std::optional<double>(0.0) : readRealNumber(text);
        if (!read)
            return;
        P next = m_property;
        next.appearance.heightCm = *read;
        change(std::move(next), false);
    });
}

// The field passes back the complete new list, which replaces the old one.
void VirtualHumanAttributesEditor::addListField(QVBoxLayout* rows, const QString& label,
                                                std::function<QStringList&(VirtualHumanProperty&)> ref)
{
    QPointer<VirtualHumanAttributesEditor> self(this);
    auto* field = new AttributeListField(label, ref(m_property), [self, ref](QStringList texts) {
        if (!self)
            return;
        // The profile is read when the list is stored, not when the field was made, so text typed
        // into other fields in the meantime is kept.
        P next = self->m_property;
        ref(next) = std::move(texts);
        self->changeLater(std::move(next));
    }, rows->parentWidget());
    rows->addWidget(field);
}

void VirtualHumanAttributesEditor::addKeyEvents(QVBoxLayout* rows)
{
    QPointer<VirtualHumanAttributesEditor> self(this);
    // Each card holds its index, which stays right because a deletion rebuilds all cards. Of the
    // events 0, 1 and 2, deleting 1 moves the last one to place 1, and its new card is made with i
    // = 1.
    for (std::size_t i = 0; i < m_property.keyEvents.size(); ++i) {
        rows->addWidget(new KeyEventCard(m_property.keyEvents[i], [self, i] {
            if (!self)
                return;
            // The entry at this card's place, not any entry with equal content.
            P next = self->m_property;
            // An index past the end would make erase undefined, so such a call leaves the list
            // alone.
            if (i < next.keyEvents.size())
                next.keyEvents.erase(next.keyEvents.begin() + std::ptrdiff_t(i));
            self->changeLater(std::move(next));
        }, rows->parentWidget()));
    }
    m_addKeyEvent = outlinedAddButton(QStringLiteral("添加关键事件"), [self] {
        [](QPointer<VirtualHumanAttributesEditor> editor) -> QCoro::Task<> {
            QCoro::Task<std::optional<VirtualHumanKeyEvent>> asked = askKeyEvent(editor);
            const std::optional<VirtualHumanKeyEvent> event = co_await std::move(asked);
            // The editor may have been destroyed while the dialog was open, and the dialog gives
            // no event when nothing was entered.
            if (!editor || !event)
                co_return;
            // Copied after the wait, so the new event is added to the profile as it is now, not as
            // it was when the dialog opened.
            P next = editor->m_property;
            next.keyEvents.push_back(*event);
            editor->change(std::move(next), true);
        }(self);
    }, rows->parentWidget());
    rows->addWidget(m_addKeyEvent, 0, Qt::AlignLeft);
}

// Each key of the extra attributes is shown as a list field of its own, with attributeValueTexts
// turning any stored value into texts. Once such a field is edited, its value is stored as an
// array of strings, whatever its type was before.
void VirtualHumanAttributesEditor::addExtraAttributes(QVBoxLayout* rows)
{
    QPointer<VirtualHumanAttributesEditor> self(this);
    const Json& extras = m_property.extraAttributes;
    for (auto it = extras.begin(); it != extras.end(); ++it) {
        // A copy of the key, since the handler runs later, when the JSON object being walked here
        // may already have been replaced.
        const std::string key = it.key();
        rows->addWidget(new AttributeListField(toQString(key), attributeValueTexts(it.value()), [self, key](QStringList texts) {
            if (!self)
                return;
            P next = self->m_property;
            // Removing the last text removes the key as well, so no attribute with an empty list
            // stays behind.
            if (texts.isEmpty()) {
                next.extraAttributes.erase(key);
            } else {
                Json list = Json::array();
                for (const QString& t : texts)
                    list.push_back(toStd(t));
                next.extraAttributes[key] = std::move(list);
            }
            self->changeLater(std::move(next));
        }, rows->parentWidget()));
    }
    m_addExtra = outlinedAddButton(QStringLiteral("添加新属性"), [self] {
        [](QPointer<VirtualHumanAttributesEditor> editor) -> QCoro::Task<> {
            QCoro::Task<std::optional<std::pair<QString, QString>>> asked = askExtraAttribute(editor);
            const std::optional<std::pair<QString, QString>> pair = co_await std::move(asked);
            if (!editor || !pair)
                co_return;
            // For a key that exists already, the value below replaces the old one with a list of
            // the single new text; it does not append to it.
            P next = editor->m_property;
            // An existing key keeps its place in the map; a new one goes to the end.
            next.extraAttributes[toStd(pair->first)] = Json::array({toStd(pair->second)});
            editor->change(std::move(next), true);
        }(self);
    }, rows->parentWidget());
    rows->addWidget(m_addExtra, 0, Qt::AlignLeft);
}

// Finds a line field by its caption. List fields are not found here but through listField, and the
// search starts at the current m_sections, so widgets of an earlier rebuild that await deletion
// are left out.
QLineEdit* VirtualHumanAttributesEditor::field(const QString& label) const
{
    return m_sections ? m_sections->findChild<QLineEdit*>(label) : nullptr;
}

// Extra attributes use their key as label, so they are found here too. Should a key equal a
// built-in label, the built-in field wins, as it was created first.
AttributeListField* VirtualHumanAttributesEditor::listField(const QString& label) const
{
    if (!m_sections)
        return nullptr;
    for (AttributeListField* f : m_sections->findChildren<AttributeListField*>())
        if (f->label() == label)
            return f;
    return nullptr;
}

std::vector<KeyEventCard*> VirtualHumanAttributesEditor::keyEventCards() const
{
    std::vector<KeyEventCard*> out;
    if (m_sections)
        for (KeyEventCard* card : m_sections->findChildren<KeyEventCard*>())
            out.push_back(card);
    return out;
}

// m_generating is the flag by which runPropertyFillIn refuses a second start; the button and its
// text just show that state.
void VirtualHumanAttributesEditor::setGenerating(bool generating)
{
    m_generating = generating;
    m_ai->setEnabled(!generating);
    const QString busy = m_variant == Variant::create ? QStringLiteral("生成中...") : QStringLiteral("生成中...请勿离开页面");
    m_ai->setText(generating ? busy : QStringLiteral("消耗 10 点积分由 AI 生成"));
}

// Closes an earlier overlay first, so m_overlay refers to one at most. Without a ticker factory a
// null ticker is passed on.
void VirtualHumanAttributesEditor::showFillInOverlay()
{
    hideGenerationOverlay(m_overlay);
    QPointer<VirtualHumanAttributesEditor> self(this);
    m_overlay = showGenerationOverlay(this, QStringLiteral("正在生成角色属性..."), [self] {
        // This callback belongs to the overlay, so it checks that the editor still exists.
        if (self)
            self->onFillInTimeout();
    }, m_tickerFactory ? m_tickerFactory() : nullptr);
}

void VirtualHumanAttributesEditor::onFillInTimeout()
{
    hideGenerationOverlay(m_overlay);
    showWarningToast(this, QStringLiteral("AI生成任务超时，请稍后重试"));
    setGenerating(false);
}

// In the create variant the result opens a collapsed editor so that the user sees it; in the edit
// variant the state is left alone. m_expanded is set before change, so that the rebuild already
// makes the sections visible.
void VirtualHumanAttributesEditor::applyFillInResult(const VirtualHumanProperty& property)
{
    if (m_variant == Variant::create)
        m_expanded = true;
    change(property, true);
    // rebuild does not touch the arrow, so this call brings the icon in line with m_expanded.
    setExpanded(m_expanded);
}

void VirtualHumanAttributesEditor::fillPropertyWithAI()
{
    // The returned task is dropped on purpose of running detached: a QCoro task starts at once and
    // goes on after its Task object is gone.
    runPropertyFillIn(QPointer<VirtualHumanAttributesEditor>(this));
}

// Runs one generation from input check to result. It takes the editor as a QPointer because it may
// be destroyed during the request; the parameter lives in the coroutine frame.
QCoro::Task<> runPropertyFillIn(QPointer<VirtualHumanAttributesEditor> editor)
{
    // Leaving here or at the input check changes no state and does not emit fillInFinished, so a
    // caller can't count on that signal for a run that never started.
    if (!editor || editor->m_generating)
        co_return;
    const FillInInputs inputs = editor->m_inputs.read();
    if (const std::optional<QString> problem = fillInProblem(inputs)) {
        showWarningToast(editor, *problem);
        co_return;
    }
    // The fill-in costs points whatever becomes of the editor, so the holder is taken now.
    const std::shared_ptr<UserBloc> points = findHolder<UserBloc>(editor);
    editor->setGenerating(true);

    // Past this point a run ends with either an answer or a failure text, and the code after the
    // request relies on that to choose between result and error.
    std::optional<VirtualHumanProperty> answer;
    QString failure;
    const Result<Json> body = fillInBody(inputs);
    if (!body.ok()) {
        failure = AppException(body.error().message).textForm();
    } else {
        editor->showFillInOverlay();
        std::optional<Result<ApiResponse>> reply;
        // The client is declared in the if, so it stays alive across the co_await in the else
        // branch, for as long as the request needs it.
        if (const Result<TokenApiClient> client = signedInClient(); !client) {
            failure = AppException(client.error().message).textForm();
        } else {
            QCoro::Task<Result<ApiResponse>> sent = client->post(QString::fromLatin1(kGeneratePropertyPath), body.value());
            reply = co_await std::move(sent);
        }
        // The first use of the editor after the wait, hence the check. If it is gone, its
        // destructor has already closed the overlay.
        if (editor)
            hideGenerationOverlay(editor->m_overlay);
        // An empty reply means that no request was sent for want of a client; the failure text is
        // set already and both branches are skipped.
        if (reply && !reply->ok()) {
            failure = AppException(refusalMessage(reply->error(), QStringLiteral("AI生成虚拟人物属性失败"))).textForm();
        } else if (reply) {
            // Read before anything is replaced: an unreadable answer must not empty the profile.
            Result<VirtualHumanProperty> read = readFillInAnswer(reply->value().data);
            if (read.ok())
                answer = std::move(read).value();
            else
                failure = AppException(QStringLiteral("AI生成的属性无法读取: ") + read.error().message).textForm();
        }
    }
    // Logged apart from the toast, so a failure leaves a trace even when the editor no longer
    // exists.
    if (!failure.isEmpty())
        logError(QStringLiteral("AI生成虚拟人物属性失败"), failure);
    if (editor) {
        if (answer) {
            // Applied before setGenerating(false), so the button is not enabled again until the
            // new profile is in place.
            editor->applyFillInResult(*answer);
            if (editor->m_variant == VirtualHumanAttributesEditor::Variant::create)
                showSuccessToast(editor, QStringLiteral("AI生成虚拟人物属性成功"));
        } else {
            showErrorToast(editor, failure);
        }
        editor->setGenerating(false);
    }
    // Refreshes the user's points after failures too, and without the editor, thanks to the holder
    // taken before the request.
    if (points)
        points->add(UserEvent::refresh());
    // Emitted last, when the profile, button and overlay are settled, and for failed runs as well
    // as successful ones. The pointer is tested again because the calls above may have led to the
    // editor's destruction.
    if (editor)
        Q_EMIT editor->fillInFinished();
}

} // namespace ltt::virtual_humans

#include "moc_virtual_human_attributes_editor.cpp"
