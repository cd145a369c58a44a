/*
 * Turns a key press into text in a read-only field and, on Enter, writes that text into the
 * shortcut. The field's text is the one record of the pending combination: keyPressEvent sets it
 * and submit reads it back. Conflicts are looked for on submit, so a combination in use elsewhere
 * can be shown but not taken. Focus has to sit on the dialog itself, because the keys arrive in
 * its own keyPressEvent.
 */
#include "settings/key_recording_dialog.h"

#include "core/translator.h"
#include "editor/view/key_names.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "settings/shortcut_catalogue.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::settings {

namespace {
const QColor kErrorRed(0xF4, 0x43, 0x36);
}

// The shortcut must not be null, as its command fills the field here. The catalogue is kept as a
// reference and has to outlive the dialog.
KeyRecordingDialog::KeyRecordingDialog(editor::CommandShortcutPtr shortcut, editor::CommandShortcutList list,
                                       const ShortcutCatalogue& catalogue, std::function<void()> onChanged,
                                       QWidget* parent)
    : QWidget(parent), m_shortcut(std::move(shortcut)), m_list(std::move(list)), m_catalogue(catalogue),
      m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("KeyRecordingDialog"));
    // The dialog itself listens for the keys; the field only shows what was recorded.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppText::Options titleLook;
    titleLook.fontSize = 16;
    titleLook.fontWeight = 500;
    column->addWidget(new AppText(translate(QStringLiteral("settings.shortcuts.updateShortcutStep")), titleLook, this));
    column->addSpacing(16);

    KitTextField::Options fieldOptions;
    fieldOptions.initialText = m_shortcut->command();
    fieldOptions.readOnly = true;
    fieldOptions.decoration.border = InputBorder::outline;
    fieldOptions.decoration.borderRadius = 4;
    fieldOptions.decoration.enabledBorderWidth = 1;
    fieldOptions.decoration.focusedBorderWidth = 1;
    fieldOptions.decoration.minimumHeight = 40;
    m_field = new KitTextField(fieldOptions, this);
    // Both the field and its inner line edit refuse focus; a click on either would otherwise take
    // the keys away from the dialog.
    m_field->lineEdit()->setFocusPolicy(Qt::NoFocus);
    m_field->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_field);
    column->addSpacing(6);

    AppText::Options errorLook;
    errorLook.fontSize = 12;
    errorLook.color = kErrorRed;
    errorLook.overflow = TextOverflow::ellipsis;
    m_error = new AppText(QString(), errorLook, this);
    m_error->setMinimumHeight(16);
    column->addWidget(m_error);
}

QString KeyRecordingDialog::fieldText() const
{
    return m_field->text();
}

QString KeyRecordingDialog::errorText() const
{
    return m_error->text();
}

QString KeyRecordingDialog::validate(const QString& command) const
{
    const editor::CommandShortcutPtr conflict = findShortcutConflict(m_catalogue, m_list, *m_shortcut, command);
    if (!conflict)
        return {};
    return translate(QStringLiteral("settings.shortcuts.shortcutIsAlreadyUsed"), {},
                     {{QStringLiteral("conflict"), conflict->key()}});
}

void KeyRecordingDialog::submit()
{
    const QString command = fieldText();
    // An unchanged combination closes the dialog without a conflict check and without m_onChanged,
    // for example when Enter is the first key pressed.
    if (command == m_shortcut->command()) {
        closeModalPanel(this);
        return;
    }
    const QString message = validate(command);
    if (!message.isEmpty()) {
        m_error->setText(message);
        m_field->setError(true);
        return;
    }
    // Set before the callback, so that m_onChanged already finds the new command.
    m_shortcut->setCommand(command);
    if (m_onChanged)
        m_onChanged();
    closeModalPanel(this);
}

void KeyRecordingDialog::keyPressEvent(QKeyEvent* e)
{
    // Accepted before any early return, so that repeats do not travel on to the parent widgets
    // either.
    e->accept();
    // A held key records once, and an Enter still held down from opening the dialog does not
    // submit through its repeats.
    if (e->isAutoRepeat())
        return;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Only Shift is looked at: Shift+Enter falls through and is recorded, while Ctrl+Enter submits
    // like plain Enter.
    if (enter && !(e->modifiers() & Qt::ShiftModifier)) {
        submit();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        closeModalPanel(this);
        return;
    }
    m_field->setText(editor::combinationText(*e));
    m_field->setError(false);
    m_error->setText(QString());
}

void KeyRecordingDialog::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    QPointer<KeyRecordingDialog> self = this;
    // Focus is requested on the next turn of the event loop, once the current show handling is
    // over. The timer is bound to the dialog and does not fire after its deletion.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->setFocus(Qt::OtherFocusReason);
    });
}

ModalPanel* openKeyRecordingDialog(const QWidget* context, editor::CommandShortcutPtr shortcut,
                                   editor::CommandShortcutList list, const ShortcutCatalogue& catalogue,
                                   std::function<void()> onChanged)
{
    auto* dialog = new KeyRecordingDialog(std::move(shortcut), std::move(list), catalogue, std::move(onChanged));
    return openModalPanel(new DialogPanel(dialog), context);
}

} // namespace ltt::settings

#include "moc_key_recording_dialog.cpp"
