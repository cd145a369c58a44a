#pragma once

// The text field of the sign-in and sign-up views: an outlined field with a leading icon, and
// for a password an eye at the end that shows or hides the text, only while there is text to
// show. A message under the field says what is wrong with it.

#include "kit/svg_icon.h"

#include <QWidget>

#include <functional>

class QLineEdit;

namespace ltt {
class AppIconButton;
class AppText;
class KitTextField;
} // namespace ltt

namespace ltt::account {

class SignInTextField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool password = false;   // the view's password flag
        QString hint;
        IconAsset leadingIcon;   // none when empty
        std::function<void(const QString&)> onChanged;
        std::function<void()> onSubmit;
        QWidget* trailing = nullptr; // beside the field (the send-code button)
    };

    explicit SignInTextField(Options options, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool isPassword() const { return m_options.password; }
    bool isObscured() const { return m_obscured; }
    // The eye is there only for a password with text.
    bool showsObscureToggle() const;
    void toggleObscured();
    AppIconButton* obscureToggle() const { return m_toggle; }

    void setError(const QString& message); // empty clears it
    QString errorText() const;
    bool hasError() const { return !errorText().isEmpty(); }

    QLineEdit* lineEdit() const;
    KitTextField* field() const { return m_field; }

private:
    void textEdited(const QString& text);
    void refreshToggle();

    Options m_options;
    QString m_text;
    bool m_obscured;
    KitTextField* m_field;
    AppIconButton* m_toggle = nullptr;
    AppText* m_error;
};

} // namespace ltt::account
