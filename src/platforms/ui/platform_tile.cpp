/*
 * Shows a platform as a clickable tile and turns a tap into a modal login dialog. The tap handler
 * built for a key looks up the platform's descriptor, asks the installed factory for a login page
 * and opens that page in a box sized by the window. The factory sits in one slot shared by the
 * whole process and is read at each tap, so a new one affects the dialogs opened later, not those
 * already on screen.
 */
#include "platforms/ui/platform_tile.h"

#include "core/logging.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/modal_panel.h"
#include "kit/theme.h"
#include "platforms/ui/platform_logo.h"
#include "platforms/ui/platform_tile_metrics.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::platforms {

namespace {

LoginPageFactory& installedLoginPageFactory()
{
    // Built on first use, so it can be set from other static initialisers; returned by reference
    // because the setter assigns through it.
    static LoginPageFactory factory;
    return factory;
}

// Until the login browser is installed: the platform's name and the page it would open.
class LoginPageStandIn : public QWidget {
public:
    explicit LoginPageStandIn(const LoginPageRequest& request)
    {
        setAutoFillBackground(true);
        auto* column = new QVBoxLayout(this);
        column->addStretch();
        for (const QString& line : {request.descriptor.displayName, translate(QStringLiteral("routePlaceholder.detail")),
                                    request.descriptor.loginUrl}) {
            AppTextOptions centred;
            centred.textAlign = Qt::AlignCenter;
            column->addWidget(new AppText(line, centred, this));
        }
        column->addStretch();
    }
};

// The dialog's box: 80 % of the window in each direction, the page filling it.
class LoginDialogBox : public QWidget {
public:
    explicit LoginDialogBox(QWidget* page)
    {
        setObjectName(QStringLiteral("platformLoginDialog"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the page a child of this box, so the page is destroyed together with
        // it.
        layout->addWidget(page);
    }

    QSize sizeHint() const override
    {
        // Inside the panel, the window is the panel's: the box follows it when it is resized.
        const QWidget* holder = parentWidget() ? window() : nullptr;
        // Without a parent there is no window to measure yet, and the layout's own hint has to do.
        if (!holder)
            return QWidget::sizeHint();
        // At a share of 0.8, a window of 1000 by 700 gives a box of 800 by 560.
        return QSize(qRound(holder->width() * PlatformTileMetrics::kLoginDialogShare),
                     qRound(holder->height() * PlatformTileMetrics::kLoginDialogShare));
    }
    // The same size as minimum keeps a layout from squeezing the box below its share.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

QWidget* makeLoginPage(const LoginPageRequest& request)
{
    if (const LoginPageFactory& factory = installedLoginPageFactory())
        return factory(request);
    return new LoginPageStandIn(request);
}

void openLoginDialog(const QWidget* context, const QString& key, const TileTapOptions& options)
{
    // An unknown key ends here with a warning, before a page is made.
    const std::optional<PlatformDescriptor> descriptor = platformDescriptorFor(key);
    if (!descriptor) {
        logWarn(QStringLiteral("[PlatformTile] no platform \"%1\": the login page is not opened").arg(key));
        return;
    }
    // Domains only: the cookie values never go into a line.
    const QStringList domains = options.cookies ? options.cookies->keys() : QStringList();
    logDebug(QStringLiteral("【平台登录】打开%1登录页，种子域名: [%2]").arg(descriptor->displayName, domains.join(QStringLiteral(", "))));
    // An owner given in the options goes first; otherwise the context widget takes that role.
    const QPointer<const QObject> owner = options.owner ? options.owner : QPointer<const QObject>(context);
    QWidget* page = makeLoginPage(LoginPageRequest {*descriptor, options.onAuthorized, options.cookies, owner});
    // A factory that returns no page cancels the opening, so no empty panel appears.
    if (!page)
        return;
    openModalPanel(new LoginDialogBox(page), context);
}

} // namespace

void setLoginPageFactory(LoginPageFactory factory)
{
    installedLoginPageFactory() = std::move(factory);
}

PlatformTile platformTile(const QWidget* context, const QString& key)
{
    // The handler can be copied and kept longer than the widget; the guarded pointer then yields
    // null instead of a dangling address.
    QPointer<const QWidget> guardedContext(context);
    return PlatformTile {
        .name = platformDisplayName(key),
        .logo = platformLogoPath(key),
        .onTap = [guardedContext, key](const TileTapOptions& options) {
            openLoginDialog(guardedContext.data(), key, options);
        },
    };
}

PlatformTileView::PlatformTileView(const QString& key, QWidget* parent)
    : PressableWidget(parent), m_key(key), m_tile(platformTile(this, key))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_tile.name);
    setToolTip(m_tile.name);
    connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

QSize PlatformTileView::sizeHint() const
{
    // The height adds up the same parts that paintEvent stacks: padding, logo, gap, name, padding.
    // A change to one has to be made in the other.
    const QFontMetrics metrics(uiFont(PlatformTileMetrics::kNameFontSize));
    return QSize(PlatformTileMetrics::kTileWidth, PlatformTileMetrics::kTilePadding * 2 + PlatformTileMetrics::kLogoSize
                                                      + PlatformTileMetrics::kNameGap + metrics.height());
}

void PlatformTileView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& colors = appColors();
    if (isHovered())
        p.fillRect(rect(), colors.hover);
    // Centred by the real width, so the logo stays in the middle if a layout makes the tile wider
    // than its hint.
    const int logoLeft = (width() - PlatformTileMetrics::kLogoSize) / 2;
    p.drawPixmap(logoLeft, PlatformTileMetrics::kTilePadding,
                 platformLogo(m_key, PlatformTileMetrics::kLogoSize, devicePixelRatioF()));
    const QFont font = uiFont(PlatformTileMetrics::kNameFontSize);
    p.setFont(font);
    p.setPen(colors.text);
    const int nameTop = PlatformTileMetrics::kTilePadding + PlatformTileMetrics::kLogoSize + PlatformTileMetrics::kNameGap;
    const QRect nameBox(0, nameTop, width(), QFontMetrics(font).height());
    p.drawText(nameBox, Qt::AlignCenter, QFontMetrics(font).elidedText(m_tile.name, Qt::ElideRight, width()));
}

void PlatformTileView::onTap()
{
    // A plain tap brings no options of its own; the dialog opens with this tile as its context.
    m_tile.onTap(TileTapOptions {});
}

} // namespace ltt::platforms

#include "moc_platform_tile.cpp"
