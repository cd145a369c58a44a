/*
 * Builds the accounts screen: platform tiles for new logins on the left, a paged and filterable
 * table of bound accounts on the right. The page owns the bloc and lends it to the table, which
 * turns taps, filters and page choices into events and redraws itself from the states that come
 * back. rebuild() does that redrawing: it picks the spinner, the error, the empty picture or the
 * table, and makes the rows anew. A login reported from a tile or a row reloads the current page.
 * Page numbers count from 1 here and from 0 in the events.
 */
#include "platforms/ui/platform_accounts_page.h"

#include "core/logging.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/avatars.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/svg_icon.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "platforms/cookie_cipher.h"
#include "platforms/ui/ellipsis_text.h"
#include "platforms/ui/platform_bind_tile.h"
#include "platforms/ui/platform_logo.h"
#include "platforms/ui/platform_tile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ltt::platforms {

namespace {

using M = PlatformAccountsMetrics;

const QString kReloadIcon = QStringLiteral("assets/icons/16x/reload.svg");
const QString kDeleteIcon = QStringLiteral("assets/icons/16x/delete.svg");
// The one empty-state picture the build ships.
const QString kEmptyStateImage = QStringLiteral("assets/images/empty_states/empty-states-4.svg");

// A tile that opens the unseeded login of `key`; a login that takes calls `onBound` while the
// tiles' box still lives.
PlatformBindTile* bindTile(const QString& key, const std::function<void()>& onBound, QWidget* box)
{
    const PlatformTile tile = platformTile(box, key);
    // Both closures hold the box by QPointer because a login can end after the screen has been
    // left. The tile is copied into the closure, so the tap does not depend on this function's
    // locals.
    auto open = [box = QPointer<QWidget>(box), tile, onBound] {
        if (!box)
            return;
        TileTapOptions options;
        options.owner = box.data();
        // The flag is not looked at: onBound runs whatever value the login reports.
        options.onAuthorized = [box, onBound](bool) {
            if (box && onBound)
                onBound();
        };
        tile.onTap(options);
    };
    auto* view = new PlatformBindTile(key, tile.name, std::move(open), box);
    view->setToolTip(tile.name);
    return view;
}

QScrollArea* tilesArea(const QString& kind, int height, const std::function<void()>& onBound, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setFixedHeight(height);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    auto* box = new QWidget(area);
    box->setAutoFillBackground(false);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setSpacing(4);
    const QStringList keys = platformKeysForKind(kind);
    // Tiles fill the grid row by row. With three columns, say, the fifth tile (i = 4) lands in row
    // 4 / 3 = 1, column 4 % 3 = 1.
    for (int i = 0; i < keys.size(); ++i)
        grid->addWidget(bindTile(keys[i], onBound, box), i / M::kTileColumns, i % M::kTileColumns,
                        Qt::AlignTop | Qt::AlignHCenter);
    // Spare height goes to the last row of tiles or to an empty one below it; with the tiles
    // aligned to the top of their cells, they stay packed upward.
    grid->setRowStretch(int(keys.size() + 1) / M::kTileColumns, 1);
    area->setWidget(box);
    // setWidget turns the fill on; the panel's own background shows through instead.
    box->setAutoFillBackground(false);
    return area;
}

// A small round picture with the platform's logo at its lower right corner.
class AccountAvatar : public QWidget {
public:
    AccountAvatar(const QString& url, const QString& platform, QWidget* parent) : QWidget(parent), m_platform(platform)
    {
        // Four pixels larger than the picture, so the logo in the lower right corner reaches that
        // far beyond it on both sides. A 36-pixel picture, say, would sit in a 40-pixel widget.
        setFixedSize(M::kAvatarSize + 4, M::kAvatarSize + 4);
        auto* avatar = new NetworkAvatar(url, this);
        avatar->setFixedSize(M::kAvatarSize, M::kAvatarSize);
        avatar->move(0, 0);
        auto* logo = new QWidget(this);
        // width() and height() already give the new size, since setFixedSize() resizes the widget
        // at once. The logo is made after the avatar and so lies above it.
        logo->setGeometry(width() - M::kAvatarLogoSize, height() - M::kAvatarLogoSize, M::kAvatarLogoSize, M::kAvatarLogoSize);
        logo->installEventFilter(this);
        m_logo = logo;
    }

protected:
    // Paints the logo on a plain child widget, which spares a class of its own. Returning true
    // ends the paint event there; other events take the normal path.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_logo && event->type() == QEvent::Paint) {
            QPainter p(m_logo);
            p.drawPixmap(0, 0, platformLogo(m_platform, M::kAvatarLogoSize, devicePixelRatioF()));
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QString m_platform;
    QWidget* m_logo = nullptr;
};

class StatusDot : public QWidget {
public:
    StatusDot(QColor color, QWidget* parent) : QWidget(parent), m_color(color)
    {
        setFixedSize(M::kStatusDotSize, M::kStatusDotSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};

class AccountsRule : public QWidget {
public:
    // Only the thickness is fixed, at one pixel; the length is left to the layout.
    AccountsRule(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
    {
        if (orientation == Qt::Vertical)
            setFixedWidth(1);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), appColors().divider); }
};

AppButton* iconButton(ButtonSize size, ButtonType type, const QString& text, const QString& icon, QWidget* parent)
{
    AppButtonOptions options;
    options.text = text;
    // The icon has to stand out from the button's fill: onPrimary on a filled button, the normal
    // text colour on the others.
    const QColor tint = type == ButtonType::primary ? applicationTheme().colorScheme.onPrimary : appColors().text;
    options.icon = new SvgIcon(icon, 14, tint, IconBlendMode::srcIn);
    return new AppButton(size, type, options, parent);
}

// Wraps the child in a box that becomes its parent. To hide a centred widget together with its
// row, go through parentWidget(), as rebuild() does with the pager.
QWidget* centred(QWidget* child, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(child);
    row->addStretch();
    child->setParent(box);
    return box;
}

} // namespace

// The order of a list is the order of its tiles. A key may belong to several kinds, as "zhihu"
// does to "capable" and "graphic"; an unknown kind gives an empty list and so an empty grid.
QStringList platformKeysForKind(const QString& kind)
{
    if (kind == QLatin1String("capable"))
        return {"zhihu", "xiaohongshu", "toutiao", "douyin", "kuaishou", "shipinhao"};
    if (kind == QLatin1String("only_manager"))
        return {"baijiahao", "bilibili", "weixin", "yidianhao", "weibo", "wangyi", "pinduoduo", "souhuhao"};
    if (kind == QLatin1String("graphic"))
        return {"zhihu", "xiaohongshu", "toutiao", "baijiahao"};
    if (kind == QLatin1String("video"))
        return {"douyin", "shipinhao"};
    return {};
}

// Gives the tile descriptions in the order of platformKeysForKind(), without making widgets.
QList<PlatformTile> platformTilesForKind(const QWidget* context, const QString& kind)
{
    QList<PlatformTile> tiles;
    for (const QString& key : platformKeysForKind(kind))
        tiles.append(platformTile(context, key));
    return tiles;
}

// --- tiles ---------------------------------------------------------------------------------

PlatformTilesPanel::PlatformTilesPanel(std::function<void()> onBound, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(M::kTilesPanelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(M::kPadding, M::kPadding, M::kPadding / 2, M::kPadding);
    column->setSpacing(8);
    column->addWidget(ellipsisText(translate(QStringLiteral("platform.left.mediaText")), 15, this, 600));
    // Each tile copies onBound into its own closure, so the parameter need not outlive this
    // constructor.
    column->addWidget(tilesArea(QStringLiteral("graphic"), M::kGraphicTilesHeight, onBound, this));
    column->addWidget(ellipsisText(translate(QStringLiteral("platform.left.mediaVideo")), 15, this, 600));
    column->addWidget(tilesArea(QStringLiteral("video"), M::kVideoTilesHeight, onBound, this));
    column->addStretch(1);
}

QList<PlatformBindTile*> PlatformTilesPanel::tiles() const
{
    // Searches the whole subtree, because the tiles sit inside the two scroll areas and are not
    // direct children.
    return findChildren<PlatformBindTile*>();
}

// --- rows ----------------------------------------------------------------------------------

PlatformAccountRowView::PlatformAccountRowView(PlatformAccountRow row, std::function<void()> onLogin,
                                               std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), m_row(std::move(row))
{
    // From here on the account is read from m_row, since the parameter has been moved from. The
    // view keeps its own copy and has no update path: a new state brings new views.
    setFixedHeight(M::kRowHeight);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(M::kPadding, 0, M::kPadding, 0);
    line->setSpacing(0);

    auto* account = new QWidget(this);
    auto* accountRow = new QHBoxLayout(account);
    accountRow->setContentsMargins(0, 0, 0, 0);
    accountRow->setSpacing(10);
    accountRow->addWidget(new AccountAvatar(m_row.avatar, m_row.platform, account));
    auto* names = new QVBoxLayout();
    names->setSpacing(2);
    names->addStretch();
    names->addWidget(ellipsisText(m_row.userName, 14, account, 500));
    names->addWidget(ellipsisText(QStringLiteral("ID: ") + m_row.platform_uuid, 11, account, 400, appColors().secondaryText));
    names->addStretch();
    accountRow->addLayout(names, 1);

    auto* status = new QWidget(this);
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    statusRow->addStretch();
    statusRow->addWidget(new StatusDot(m_row.isInvalid ? M::kInvalidDot : M::kValidDot, status));
    statusRow->addWidget(ellipsisText(translate(m_row.isInvalid ? QStringLiteral("platform.right.loginInvalid")
                                                                : QStringLiteral("platform.right.loginSuccess")),
                                      13, status));
    statusRow->addStretch();

    auto* actions = new QWidget(this);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    actionRow->addStretch();
    // Both buttons run the same onLogin; a lapsed account differs only in the label and the
    // outlined style.
    m_login = m_row.isInvalid
        ? new AppButton(ButtonSize::small, ButtonType::outline, translate(QStringLiteral("platform.right.reLogin")), onLogin, actions)
        : new AppButton(ButtonSize::small, ButtonType::primary, translate(QStringLiteral("platform.left.top_access")), onLogin, actions);
    m_delete = iconButton(ButtonSize::small, ButtonType::primary, translate(QStringLiteral("platform.right.delete")), kDeleteIcon, actions);
    // iconButton() takes no callback, so the tap is set afterwards.
    m_delete->setOnTap(std::move(onDelete));
    actionRow->addWidget(m_login);
    actionRow->addWidget(m_delete);
    actionRow->addStretch();

    // Three equal shares and the same side padding as the table's header keep each part under its
    // title; change both together.
    line->addWidget(account, 1);
    line->addWidget(status, 1);
    line->addWidget(actions, 1);
}

// --- table ---------------------------------------------------------------------------------

PlatformAccountsTable::PlatformAccountsTable(PlatformBloc* bloc, QWidget* parent) : QWidget(parent), m_bloc(bloc)
{
    m_stack = new QStackedLayout(this);

    m_spinnerBox = new QWidget(this);
    auto* spinnerColumn = new QVBoxLayout(m_spinnerBox);
    spinnerColumn->addStretch();
    spinnerColumn->addWidget(centred(new Spinner(28, 2), m_spinnerBox));
    spinnerColumn->addStretch();

    m_emptyState = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(m_emptyState);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch();
    emptyColumn->addWidget(centred(new SvgIcon(kEmptyStateImage, 160), m_emptyState));
    emptyColumn->addWidget(ellipsisText(translate(QStringLiteral("emptyStates.bindAccountHintTitle")), 16, m_emptyState, 600, std::nullopt, Qt::AlignCenter));
    emptyColumn->addWidget(ellipsisText(translate(QStringLiteral("emptyStates.bindAccountHintText")), 13, m_emptyState, 400,
                                        appColors().secondaryText, Qt::AlignCenter));
    emptyColumn->addStretch();

    // A first page that could not be loaded: what went wrong and another try, not a spinner
    // that never ends.
    m_errorBox = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(m_errorBox);
    errorColumn->setSpacing(12);
    errorColumn->addStretch();
    m_errorText = ellipsisText(QString(), 14, m_errorBox, 400, appColors().secondaryText, Qt::AlignCenter);
    errorColumn->addWidget(m_errorText);
    m_retry = new AppButton(ButtonSize::medium, ButtonType::primary, translate(QStringLiteral("platform.loginBrowser.retry")),
                            [this] {
                                // The spinner replaces the error at once, as the request may take
                                // a while. If it fails again, the eventHandled connection below
                                // brings the error back.
                                m_stack->setCurrentWidget(m_spinnerBox);
                                reloadCurrentPage();
                            },
                            m_errorBox);
    m_retry->setFixedWidth(M::kRetryWidth);
    errorColumn->addWidget(centred(m_retry, m_errorBox));
    errorColumn->addStretch();

    m_tableBox = new QWidget(this);
    auto* column = new QVBoxLayout(m_tableBox);
    column->setContentsMargins(M::kPadding, M::kPadding, M::kPadding, M::kPadding);
    column->setSpacing(12);

    auto* toolbar = new QHBoxLayout();
    toolbar->setSpacing(12);
    m_search = new SearchBox(translate(QStringLiteral("platform.right.searchUsername")), m_tableBox);
    m_search->setFixedWidth(M::kSearchWidth);
    // Typing alone sends nothing; the query goes out when the field loses the focus.
    connect(m_search, &KitTextField::focusChanged, this, [this](bool focused) {
        if (!focused)
            searchAccounts();
    });
    // The "×" of a chosen status lifts the filter as 重置 does.
    m_select = new AppSelect({{QStringLiteral("1"), QStringLiteral("已失效")}, {QStringLiteral("0"), QStringLiteral("登录成功")}},
                             std::nullopt,
                             [this](const std::optional<QString>& value) {
                                 // The choice is stored before the search, because currentQuery()
                                 // reads m_status.
                                 m_status = value;
                                 searchAccounts();
                             },
                             AppSelectOptions {translate(QStringLiteral("platform.right.searchAccountStatus")), ButtonSize::medium, true},
                             m_tableBox);
    m_select->setFixedWidth(M::kSelectWidth);
    m_reset = new AppButton(ButtonSize::medium, ButtonType::outline, translate(QStringLiteral("platform.right.resetSearch")),
                            [this] {
                                // All parts of the filter are cleared before the one search that
                                // follows, so its query carries neither the old name nor the old
                                // status.
                                m_search->setText(QString());
                                m_status.reset();
                                m_select->setValue(QString());
                                searchAccounts();
                            },
                            m_tableBox);
    m_check = iconButton(ButtonSize::medium, ButtonType::outline, translate(QStringLiteral("platform.left.oneKeyCheck")), kReloadIcon, m_tableBox);
    // A tap during a running check is ignored. The event carries the page and the filter as they
    // stand at the tap.
    m_check->setOnTap([this] {
        if (m_bloc && !m_bloc->state().checkLoginStatus)
            m_bloc->add(platform_event::ValidateLoginStatus {m_currentPage - 1, currentQuery()});
    });
    toolbar->addWidget(m_search);
    toolbar->addWidget(m_select);
    toolbar->addWidget(m_reset);
    toolbar->addWidget(m_check);
    toolbar->addStretch(1);
    column->addLayout(toolbar);

    auto* header = new QHBoxLayout();
    // The rows have this same side padding; without it the titles would not stand over their
    // columns.
    header->setContentsMargins(M::kPadding, 0, M::kPadding, 0);
    for (const QString& title : {QStringLiteral("账号"), QStringLiteral("状态"), QStringLiteral("操作")})
        header->addWidget(ellipsisText(title, 13, m_tableBox, 600, appColors().secondaryText, Qt::AlignCenter), 1);
    column->addLayout(header);
    column->addWidget(new AccountsRule(Qt::Horizontal, m_tableBox));

    auto* scroll = new QScrollArea(m_tableBox);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    m_rowsBox = new QWidget(scroll);
    m_rowsBox->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // This stretch stays the last item: rebuild() inserts the rows in front of it, which keeps a
    // short list at the top.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(m_rowsBox);
    m_rowsBox->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // One page of one is a placeholder until rebuild() sets the real numbers.
    m_pager = new AppPager(1, 1, [this](int page) { choosePage(page); }, M::kPagerButtons, m_tableBox);
    column->addWidget(centred(m_pager, m_tableBox));

    m_stack->addWidget(m_spinnerBox);
    m_stack->addWidget(m_errorBox);
    m_stack->addWidget(m_emptyState);
    m_stack->addWidget(m_tableBox);

    if (m_bloc) {
        m_bloc->subscribe(this, [this](const PlatformState& state) { rebuild(state); });
        connect(m_bloc, &PlatformBloc::deleteRefused, this, [this](const QString& message) { showErrorToast(this, message); });
        // A failed retry leaves the state as it was: no new state, but the spinner must go.
        connect(m_bloc, &PlatformBloc::eventHandled, this, [this] {
            // Once a page has been loaded the table is not waiting behind a spinner, so only a
            // table without a result needs this redraw.
            if (m_bloc && !m_bloc->state().paginationResult)
                rebuild(m_bloc->state());
        });
    }
    // Comes last, as rebuild() touches the widgets made above. Without a bloc the table draws a
    // default state.
    rebuild(m_bloc ? m_bloc->state() : PlatformState {});
}

// Reads the filter at the moment of the call, so each event carries what the controls show then.
// The table's page 1 goes out as index 0.
platform_event::Pagination PlatformAccountsTable::currentQuery() const
{
    return platform_event::Pagination {m_currentPage - 1, kAccountsPageSize, QString(), m_search->text(), m_status};
}

// A changed filter starts again at page 1: someone on page 5 whose new filter leaves a single page
// would otherwise ask beyond its end.
void PlatformAccountsTable::searchAccounts()
{
    m_currentPage = 1;
    if (m_bloc)
        m_bloc->add(currentQuery());
}

// Keeps the page and the filter, so the user stays in place after a login or a retry.
void PlatformAccountsTable::reloadCurrentPage()
{
    if (m_bloc)
        m_bloc->add(currentQuery());
}

void PlatformAccountsTable::choosePage(int page)
{
    // Set before the answer arrives, because both currentQuery() and the pager in rebuild() go by
    // it.
    m_currentPage = page;
    if (m_bloc)
        m_bloc->add(currentQuery());
}

// Opens the platform's login with the account's stored cookies, unlike the tiles, which pass none.
// The table may be gone when the login ends, so the callback holds it by QPointer.
void PlatformAccountsTable::openLogin(const PlatformAccountRow& row)
{
    QPointer<PlatformAccountsTable> self(this);
    TileTapOptions options;
    options.cookies = cookiesByDomain(row.cookie);
    options.owner = this;
    options.onAuthorized = [self](bool success) {
        if (!self)
            return;
        // The flag only goes into the log; the page is reloaded for true and false alike.
        logInfo(QStringLiteral("更新账号成功, 执行回调函数: ") + (success ? QStringLiteral("true") : QStringLiteral("false")));
        self->reloadCurrentPage();
    };
    platformTile(this, row.platform).onTap(options);
}

// Sends the page and the filter along with the account's id. If that was the last account on the
// last page, rebuild() moves the table back a page.
void PlatformAccountsTable::deleteAccount(const PlatformAccountRow& row)
{
    if (m_bloc)
        m_bloc->add(platform_event::DeletePlatform {row.id, m_currentPage - 1, currentQuery()});
}

// Direct children only: rebuild() detaches old rows before their delayed deletion, so they drop
// out of this list at once.
QList<PlatformAccountRowView*> PlatformAccountsTable::rows() const
{
    return m_rowsBox->findChildren<PlatformAccountRowView*>(Qt::FindDirectChildrenOnly);
}

bool PlatformAccountsTable::showsEmptyState() const
{
    return m_stack->currentWidget() == m_emptyState;
}

bool PlatformAccountsTable::showsSpinner() const
{
    return m_stack->currentWidget() == m_spinnerBox;
}

bool PlatformAccountsTable::showsLoadError() const
{
    return m_stack->currentWidget() == m_errorBox;
}

QString PlatformAccountsTable::loadErrorText() const
{
    // Holds the latest text set by a state without a page, and it may remain after a page has
    // loaded; showsLoadError() tells whether it is on screen.
    return m_errorText->text();
}

// Draws the whole table from one state: first the outcome of a check, then the error or spinner
// when there is no page, else the rows and the pager. It may itself send a query, when the current
// page no longer exists.
void PlatformAccountsTable::rebuild(const PlatformState& state)
{
    m_check->setLoading(state.checkLoginStatus);
    // The outcome of a check, once as it ends: whether anything was written back, and why not.
    if (m_checking && !state.checkLoginStatus) {
        if (state.checkLoginStatusFailed)
            showErrorToast(this, state.checkLoginStatusMsg);
        else
            showSuccessToast(this, state.checkLoginStatusMsg);
    }
    // Remembered so that only the change from running to ended raises a toast; further states
    // after that stay silent.
    m_checking = state.checkLoginStatus;
    // Without a page, an empty message means the first load is still under way, and any other
    // message means it failed.
    if (!state.paginationResult) {
        m_errorText->setText(state.errorMessage);
        m_stack->setCurrentWidget(state.errorMessage.isEmpty() ? m_spinnerBox : m_errorBox);
        return;
    }
    const PagedResponse& page = *state.paginationResult;
    QList<PlatformAccountRow> rows;
    for (const Json& item : page.items) {
        // One unreadable account is logged and left out, so it does not cost the user the rest of
        // the page.
        const Result<PlatformEntity> account = PlatformEntity::fromJson(item);
        if (account.ok())
            rows.append(PlatformAccountRow::fromEntity(account.value()));
        else
            logWarn(QStringLiteral("[PlatformAccountsTable] an account that cannot be read: ") + account.error().message);
    }
    // Rounds up, with at least one page. With a page size of 10, say, 21 accounts give (21 + 9) /
    // 10 = 3 pages, and none give 0, raised to 1.
    m_totalPages = int(std::max<qint64>(1, (page.total + kAccountsPageSize - 1) / kAccountsPageSize));
    // The page shown is gone (its last account deleted): the last page that exists takes its
    // place, and the table stays meanwhile instead of saying no account is bound.
    const bool pageGone = rows.isEmpty() && m_currentPage > m_totalPages;
    if (pageGone) {
        // With 10 to a page, deleting the 21st account leaves 2 pages while m_currentPage is 3; it
        // becomes 2, and only then is the query built. The next state no longer meets the
        // condition for the same total, so this does not repeat.
        m_currentPage = m_totalPages;
        if (m_bloc)
            m_bloc->add(currentQuery());
    }

    // An empty string in m_status counts as no filter. A filter that finds nothing must keep the
    // table up, because the empty picture has no toolbar from which to lift it.
    const bool noFilter = m_search->text().isEmpty() && (!m_status || m_status->isEmpty());
    if (rows.isEmpty() && noFilter && !pageGone) {
        m_stack->setCurrentWidget(m_emptyState);
        return;
    }
    m_stack->setCurrentWidget(m_tableBox);
    // A row may be the sender of the tap that led here: it goes once the tap has returned.
    for (PlatformAccountRowView* old : this->rows()) {
        old->hide();
        // Leaving the parent takes the row out of the layout and out of rows() now, though the
        // object lives until the event loop deletes it.
        old->setParent(nullptr);
        old->deleteLater();
    }
    int index = 0;
    for (const PlatformAccountRow& row : rows) {
        // The callbacks hold their own copy of the account, as the list of rows ends with this
        // function.
        auto* view = new PlatformAccountRowView(
            row, [this, row] { openLogin(row); }, [this, row] { deleteAccount(row); }, m_rowsBox);
        m_rowsLayout->insertWidget(index++, view);
    }
    // The pager is never given a page beyond the last, even when the total shrank while rows still
    // came back.
    m_pager->setPages(m_totalPages, std::min(m_currentPage, m_totalPages));
    // The box around the pager is hidden, not just the pager, when a filter has no hits. It stays
    // while a vanished page is being replaced.
    m_pager->parentWidget()->setVisible(!rows.isEmpty() || pageGone);
}

// --- page ----------------------------------------------------------------------------------

PlatformAccountsPage::PlatformAccountsPage(QWidget* parent) : PlatformAccountsPage(new PlatformBloc(), parent) {}

// Takes ownership of the bloc, which must not be null: it becomes a child of the page and is
// deleted with it.
PlatformAccountsPage::PlatformAccountsPage(PlatformBloc* bloc, QWidget* parent) : QWidget(parent), m_bloc(bloc)
{
    m_bloc->setParent(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The table is made before the tiles because their callback needs it; the order on screen
    // comes from the addWidget() calls.
    m_table = new PlatformAccountsTable(m_bloc, this);
    m_tiles = new PlatformTilesPanel([table = QPointer<PlatformAccountsTable>(m_table)] {
        if (table)
            table->reloadCurrentPage();
    }, this);
    row->addWidget(m_tiles);
    row->addWidget(new AccountsRule(Qt::Vertical, this));
    row->addWidget(m_table, 1);
    // The table's constructor asks for nothing, so this sends the first query, for page 1 without
    // a filter.
    m_table->searchAccounts();
}

void PlatformAccountsPage::paintEvent(QPaintEvent*)
{
    // The surface colour shows through the table's scroll area, whose viewport and row box do not
    // fill their own background.
    QPainter(this).fillRect(rect(), appColors().surface);
}

} // namespace ltt::platforms

#include "moc_platform_accounts_page.cpp"
