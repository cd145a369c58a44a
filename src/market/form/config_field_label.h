#pragma once

// The frame of every field of a card's form: the name (with " *" when required), a help icon
// whose tooltip is the description, the control 6 px below and the field's message under it.

#include <QWidget>

#include <optional>

class QLabel;

namespace ltt {
class AppText;
}

namespace ltt::market {

// A field's message: a small error icon and the text in light red, wrapping; hidden when there
// is no message.
class FieldErrorLine : public QWidget {
    Q_OBJECT
public:
    explicit FieldErrorLine(QWidget* parent = nullptr);
    void setMessage(const std::optional<QString>& message);
    QString message() const;

private:
    QLabel* m_text;
};

class ConfigFieldLabel : public QWidget {
    Q_OBJECT
public:
    ConfigFieldLabel(const QString& label, bool required, QWidget* control, const std::optional<QString>& errorText,
                     const QString& description, QWidget* parent = nullptr);

    void setErrorText(const std::optional<QString>& errorText);
    QString labelText() const;
    // None when the description is empty.
    QWidget* helpIcon() const { return m_help; }
    FieldErrorLine* errorLine() const { return m_error; }
    QWidget* control() const { return m_control; }

private:
    AppText* m_label;
    QWidget* m_help = nullptr;
    QWidget* m_control;
    FieldErrorLine* m_error;
};

} // namespace ltt::market
