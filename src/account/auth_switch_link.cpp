/*
 * Lays out a question and a flat text button side by side, held in the middle by equal stretches
 * at both ends. A tap hands the route given at construction to the router. One lambda sets both
 * colours, run once by hand at the end of the constructor and again on a theme change.
 */
#include "account/auth_switch_link.h"

#include "account/account_metrics.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "shell/navigation_history.h"

#include <QHBoxLayout>

namespace ltt::account {

AuthSwitchLink::AuthSwitchLink(const QString& question, const QString& linkText, const QString& route,
                               const QString& linkName, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    auto* questionText = new AppText(question, textLook(13, 400, Qt::AlignLeft | Qt::AlignVCenter, 1, std::nullopt, TextOverflow::clip), this);
    row->addWidget(questionText);
    FlatTextButton::Options look;
    // The kit leaves the minimum unset (-1 × -1), which Qt refuses with a warning.
    look.minimumSize = QSize(0, 0);
    look.fontSize = 13;
    look.padding = QMargins(4, 2, 4, 2);
    // `route` is captured by value, because the tap comes after the constructor's reference
    // parameter has ended.
    auto* button = new FlatTextButton(linkText, [this, route] { routerGo(this, route); }, look, this);
    button->setObjectName(linkName);
    row->addWidget(button);
    row->addStretch(1);
    m_link = button;
    const auto restyle = [questionText, button] {
        questionText->setColor(appColors().secondaryText);
        button->label()->setColor(appColors().primary);
    };
    onThemeChanged(this, restyle);
    restyle();
}

} // namespace ltt::account

#include "moc_auth_switch_link.cpp"
