#pragma once

// A labelled input of the template editor bound to a field of its working copy: the label above,
// a filled input with the hint (one line, or a few lines that scroll), the field's message below.
// Typing goes into the field, a new text of the field into the input; typing stops at `limit`
// characters, and a text of the field that is longer is shown whole, never cut.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace ltt {
class AppText;
class InputLengthLimit;
class PlainTextLengthLimit;
}

namespace ltt::templates {

class TemplateTextField;

class TemplateTextInput : public QWidget {
    Q_OBJECT
public:
    // `lines` 1 gives a one-line input; a label of "" shows none.
    TemplateTextInput(const QString& label, const QString& hint, int limit, int lines, QWidget* parent = nullptr);

    // Follows `field` from now on (none: keeps its own text).
    void bind(TemplateTextField* field);
    TemplateTextField* field() const { return m_field; }
    QString text() const;
    void setText(const QString& text);
    void setError(const std::optional<QString>& message);
    std::optional<QString> error() const;
    bool hasInputFocus() const;
    void focusInput();
    // The widget that takes the keys: a QLineEdit or a QPlainTextEdit.
    QWidget* input() const;
    QLineEdit* lineEdit() const { return m_line; }
    QPlainTextEdit* textEdit() const { return m_area; }
    // Enter in a one-line input.
    void setOnSubmit(std::function<void()> onSubmit) { m_onSubmit = std::move(onSubmit); }

Q_SIGNALS:
    void edited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void userEdited(const QString& text);
    void restyle();

    QPointer<TemplateTextField> m_field;
    QMetaObject::Connection m_follow;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_area = nullptr;
    InputLengthLimit* m_lineLimit = nullptr; // on m_line
    PlainTextLengthLimit* m_areaLimit = nullptr; // on m_area
    QWidget* m_box;
    AppText* m_error;
    int m_limit;
    bool m_syncing = false;
    std::function<void()> m_onSubmit;
};

} // namespace ltt::templates
