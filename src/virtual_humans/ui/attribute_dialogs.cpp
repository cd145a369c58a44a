/*
 * Builds three modal input dialogs from shared helpers and turns each into an awaitable question.
 * The ask functions create a dialog and hand it to askDialog(), which listens for answered(),
 * shows the panel and waits for it to close. A dialog's confirm() checks the input, stores the
 * result, emits answered() and closes, in that order. Closing in any other way emits nothing, so
 * the caller gets an empty optional.
 */
#include "virtual_humans/ui/attribute_dialogs.h"

#include "kit/app_text.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "virtual_humans/virtual_human_making.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace ltt::virtual_humans {

namespace {

constexpr int kAttributeDialogWidth = 420;

// The body has to carry a QVBoxLayout, because bodyColumn() casts its layout to that type
// unchecked and the other helpers add their rows through it.
QWidget* attributeDialogBody()
{
    auto* body = new QWidget;
    body->setMinimumWidth(kAttributeDialogWidth);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return body;
}

QVBoxLayout* bodyColumn(DialogPanel* panel)
{
    return static_cast<QVBoxLayout*>(panel->child()->layout());
}

void addDialogTitle(DialogPanel* panel, const QString& title)
{
    AppText::Options o;
    o.fontSize = 18;
    o.fontWeight = 700;
    bodyColumn(panel)->addWidget(new AppText(title, o, panel->child()));
}

// An empty label adds no label row, as in the single-field dialog, whose title already names the
// value. Without onSubmit the field has no submit handler of its own.
KitTextField* addLabelledField(DialogPanel* panel, const QString& label, const QString& hint, std::function<void()> onSubmit = {})
{
    QVBoxLayout* column = bodyColumn(panel);
    if (!label.isEmpty()) {
        AppText::Options o;
        o.fontSize = 13;
        o.color = appColors().secondaryText;
        column->addWidget(new AppText(label, o, panel->child()));
    }
    KitTextFieldOptions o;
    o.decoration.hintText = hint;
    o.decoration.minimumHeight = 40;
    o.onSubmit = std::move(onSubmit);
    auto* field = new KitTextField(o, panel->child());
    column->addWidget(field);
    return field;
}

QWidget* addDialogActions(DialogPanel* panel, std::function<void()> onOk)
{
    // The second handler only closes the panel. No result is stored and answered() is not emitted,
    // which makes the question end with nothing.
    auto* actions = new ConfirmActions(std::move(onOk), [panel] { closeModalPanel(panel); }, panel->child());
    bodyColumn(panel)->addWidget(actions, 0, Qt::AlignRight);
    return actions->okButton();
}

// Shows `dialog`, waits until its panel has closed and answers what it held when it answered.
template <typename Dialog, typename Value>
QCoro::Task<std::optional<Value>> askDialog(Dialog* dialog, const QWidget* context)
{
    // The answer is kept outside the dialog and filled while answered() is being emitted, so
    // reading it after the wait does not touch a dialog that may be gone by then.
    auto answer = std::make_shared<std::optional<Value>>();
    QObject::connect(dialog, &Dialog::answered, dialog, [dialog, answer] { *answer = dialog->result(); });
    co_await showModalPanel(dialog, context);
    co_return *answer;
}

} // namespace

AttributeItemDialog::AttributeItemDialog(const QString& label, QWidget* parent) : DialogPanel(attributeDialogBody(), parent)
{
    setObjectName(QStringLiteral("AttributeItemDialog"));
    addDialogTitle(this, QStringLiteral("添加") + label);
    // Enter in the field and the confirm button both lead to confirm(), so the same check applies
    // to both.
    m_field = addLabelledField(this, {}, QStringLiteral("请输入") + label, [this] { confirm(); });
    m_field->lineEdit()->setFocus();
    m_ok = addDialogActions(this, [this] { confirm(); });
}

void AttributeItemDialog::confirm()
{
    const QString text = m_field->text();
    if (text.isEmpty())
        return;
    // The result must be set before the signal, since the listener in askDialog() reads result()
    // during the emission.
    m_result = text;
    Q_EMIT answered();
    closeModalPanel(this);
}

KeyEventDialog::KeyEventDialog(QWidget* parent) : DialogPanel(attributeDialogBody(), parent)
{
    setObjectName(QStringLiteral("KeyEventDialog"));
    addDialogTitle(this, QStringLiteral("添加关键事件"));
    m_title = addLabelledField(this, QStringLiteral("标题"), {});
    m_description = addLabelledField(this, QStringLiteral("描述"), {});
    m_impact = addLabelledField(this, QStringLiteral("影响"), {});
    m_year = addLabelledField(this, QStringLiteral("年份"), {});
    // The hint only steers on-screen keyboards and does not stop other text, so the handler below
    // has to cope with input that is no number.
    m_year->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_year->setText(QStringLiteral("0"));
    // Typing 1990 stores 1, 19, 199 and then 1990; a letter added after that leaves 1990 stored. A
    // real number is stored too, but confirm() reads the stored text as a whole number and refuses
    // it if that fails.
    connect(m_year, &KitTextField::textChanged, this, [this](const QString& text) {
        // An emptied field holds no year, not the first digit of the one just deleted.
        if (text.trimmed().isEmpty())
            m_storedYear.clear();
        else if (const std::optional<qint64> whole = readWholeNumber(text))
            m_storedYear = QString::number(*whole);
        else if (const std::optional<double> real = readRealNumber(text))
            m_storedYear = heightText(*real);
    });
    // The 0 shown at first was not typed, so it stores nothing.
    m_storedYear.clear();
    m_ok = addDialogActions(this, [this] { confirm(); });
}

// Checks the stored year rather than the text in the field, so the 0 shown at first is refused. A
// 0 that was typed passes, because the test asks whether a year is present, not whether it differs
// from zero. The impact may stay empty.
void KeyEventDialog::confirm()
{
    const std::optional<qint64> year = readWholeNumber(m_storedYear);
    if (!year || m_title->text().isEmpty() || m_description->text().isEmpty()) {
        showWarningToast(this, QStringLiteral("请填写必要的信息(标题、描述和年份)"));
        return;
    }
    m_result = VirtualHumanKeyEvent {m_title->text(), m_description->text(), m_impact->text(), *year};
    Q_EMIT answered();
    closeModalPanel(this);
}

ExtraAttributeDialog::ExtraAttributeDialog(QWidget* parent) : DialogPanel(attributeDialogBody(), parent)
{
    setObjectName(QStringLiteral("ExtraAttributeDialog"));
    addDialogTitle(this, QStringLiteral("添加新属性"));
    m_name = addLabelledField(this, QStringLiteral("属性名称"), {});
    m_value = addLabelledField(this, QStringLiteral("属性值"), {});
    m_ok = addDialogActions(this, [this] { confirm(); });
}

// An incomplete pair leaves the dialog open with what was typed, so the user can fill in the rest
// after the toast.
void ExtraAttributeDialog::confirm()
{
    if (m_name->text().isEmpty() || m_value->text().isEmpty()) {
        showWarningToast(this, QStringLiteral("请填写属性名称和值"));
        return;
    }
    m_result = std::make_pair(m_name->text(), m_value->text());
    Q_EMIT answered();
    closeModalPanel(this);
}

// Not a coroutine itself: the dialog is built from the label before the waiting starts, so the
// label need not outlive the call.
QCoro::Task<std::optional<QString>> askAttributeItem(const QWidget* context, const QString& label)
{
    return askDialog<AttributeItemDialog, QString>(new AttributeItemDialog(label), context);
}

QCoro::Task<std::optional<VirtualHumanKeyEvent>> askKeyEvent(const QWidget* context)
{
    return askDialog<KeyEventDialog, VirtualHumanKeyEvent>(new KeyEventDialog, context);
}

QCoro::Task<std::optional<std::pair<QString, QString>>> askExtraAttribute(const QWidget* context)
{
    return askDialog<ExtraAttributeDialog, std::pair<QString, QString>>(new ExtraAttributeDialog, context);
}

} // namespace ltt::virtual_humans

#include "moc_attribute_dialogs.cpp"
