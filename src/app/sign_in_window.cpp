/*
 * Builds a fixed-size window with a title and a hint centred in it. The texts are translated once
 * in the constructor, so a window already open does not follow a later change of language.
 */
#include "app/sign_in_window.h"

#include "core/translator.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ltt {

SignInWindow::SignInWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SignInWindow"));
    setWindowTitle(QStringLiteral("岚拓拓"));
    setFixedSize(kSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    // This stretch and the equal one at the end share the spare height, which keeps the two labels
    // vertically centred.
    layout->addStretch(1);
    auto* title = new QLabel(translate(QStringLiteral("launcher.signInTitle")), this);
    title->setObjectName(QStringLiteral("signInTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPixelSize(28);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto* hint = new QLabel(translate(QStringLiteral("launcher.signInHint")), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch(1);
}

} // namespace ltt

#include "moc_sign_in_window.cpp"
