/*
 * Stacks a logo above a title in one column without outer margins; the label holds the only copy
 * of the title, and title() reads it back from there.
 */
#include "account/auth_header.h"

#include "account/account_metrics.h"
#include "kit/app_text.h"
#include "kit/svg_icon.h"

#include <QVBoxLayout>

namespace ltt::account {

AuthHeader::AuthHeader(const QString& title, int logoSize, QWidget* parent) : QWidget(parent), m_logoSize(logoSize)
{
    setObjectName(QStringLiteral("AuthHeader"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The 96-pixel sign-in logo gets a gap of 14, the 60-pixel sign-up logo one of 10.
    column->setSpacing(logoSize >= AuthMetrics::kSignInLogo ? 14 : 10);
    auto* logo = new SvgIcon(QString::fromLatin1(kLogoAsset), logoSize, std::nullopt, IconBlendMode::none, this);
    logo->setObjectName(QStringLiteral("authLogo"));
    logo->setFixedSize(logoSize, logoSize);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    m_title = new AppText(title, textLook(AuthMetrics::kTitleSize, 600, Qt::AlignCenter), this);
    m_title->setObjectName(QStringLiteral("authTitle"));
    column->addWidget(m_title);
}

QString AuthHeader::title() const
{
    return m_title->text();
}

} // namespace ltt::account

#include "moc_auth_header.cpp"
