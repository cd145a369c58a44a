/*
 * Shows a fixed-size panel with platforms on the left and the current platform's accounts on the
 * right, and edits a selection that the caller sees only on confirmation. A tap on a platform row
 * moves the mark and rebuilds the right side; a tick changes m_selection first and then rebuilds
 * the right side from it, so the drawn boxes follow the data and not the other way round.
 * chooseAccounts wraps this in a coroutine: it installs the confirm callback, waits until the
 * panel has closed and returns what the callback stored, if it ran.
 */
#include "publish/page/account_selection_dialog.h"

#include "publish/page/picker_parts.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/avatars.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/modal_panel.h"
#include "kit/pressable_widget.h"
#include "kit/theme.h"
#include "platforms/platform_registry.h"
#include "platforms/ui/platform_logo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

using DM = AccountSelectionMetrics;

// A row of either list: a tap acts, the pointer over it or the chosen row gets the hover fill.
class SelectionListRow : public PressableWidget {
public:
    SelectionListRow(bool highlighted, std::function<void()> onTap, QWidget* parent)
        : PressableWidget(parent), m_highlighted(highlighted), m_onTap(std::move(onTap))
    {
        setFixedHeight(DM::kRowHeight);
        setCursor(Qt::PointingHandCursor);
    }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted)
    {
        m_highlighted = highlighted;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A plain row paints nothing, so the dialog's own surface shows through.
        if (!m_highlighted && !isHovered())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The mark wins over the hover fill: the chosen row looks the same with the pointer on it.
        p.setBrush(m_highlighted ? withAlpha(applicationTheme().primaryColor, 0.12) : appColors().hover);
        // The fill is inset by 2 above and below, so a row of height 44 gets a fill 40 high and
        // neighbouring fills don't touch.
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 6, 6);
    }
    void onTap() override
    {
        if (m_onTap)
            m_onTap();
    }

private:
    bool m_highlighted;
    std::function<void()> m_onTap;
};

} // namespace

AccountSelectionDialog::AccountSelectionDialog(Inputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("accountSelectionDialog"));
    setFixedSize(DM::kWidth, DM::kHeight);
    // A copy with new lists: the opener's map is never touched.
    m_currentPlatform = m_inputs.openPlatform;
    for (const auto& [platform, ids] : m_inputs.initialSelection)
        m_selection.insertOrAssign(platform, QStringList(ids));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(DM::kPadding, DM::kPadding, DM::kPadding, DM::kPadding);
    column->setSpacing(12);

    auto* title = new QHBoxLayout;
    title->addWidget(new AppText(QStringLiteral("选择账号"), AppText::Options {.fontSize = 16, .fontWeight = QFont::DemiBold}, this), 1);
    // Closing here bypasses confirm(), as the cancel button does, so onConfirm isn't called and
    // the edits are dropped.
    auto* close = new AppIconButton(24, QStringLiteral("assets/icons/16x/close.svg"), [this] { closeModalPanel(this); }, {}, this);
    close->setObjectName(QStringLiteral("accountSelectionClose"));
    title->addWidget(close);
    column->addLayout(title);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* platforms = new QWidget;
    m_platformList = new QVBoxLayout(platforms);
    m_platformList->setContentsMargins(0, 0, 8, 0);
    m_platformList->setSpacing(2);
    // Both columns keep their widths whatever the names in them, so choosing another platform
    // never moves the divider.
    QScrollArea* platformScroll = seeThroughScroll(platforms, true, this);
    // A third of the inner width: (680 - 2 * 16) / 3 = 216. With the divider's 1 that leaves 431
    // for the account side.
    platformScroll->setFixedWidth((DM::kWidth - 2 * DM::kPadding) / 3);
    body->addWidget(platformScroll);
    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    // paintEvent finds the divider by this name and paints the line at its place; the widget
    // itself only reserves the space.
    divider->setObjectName(QStringLiteral("accountSelectionDivider"));
    body->addWidget(divider);
    m_accountSide = new QWidget(this);
    m_accountLayout = new QVBoxLayout(m_accountSide);
    m_accountLayout->setContentsMargins(8, 0, 0, 0);
    // Ignored drops the width hint of the account names, so a long name can't push the column
    // wider; the stretch of 1 gives it whatever is left.
    m_accountSide->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    body->addWidget(m_accountSide, 1);
    column->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    m_cancel = new AppButton(ButtonSize::small, ButtonType::outline, QStringLiteral("取消"), [this] { closeModalPanel(this); }, this);
    m_confirm = new AppButton(ButtonSize::small, ButtonType::primary, QStringLiteral("确定"), [this] { confirm(); }, this);
    m_cancel->setFixedWidth(DM::kButtonWidth);
    m_confirm->setFixedWidth(DM::kButtonWidth);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    // Last, because both builders fill layouts created above and read m_currentPlatform and
    // m_selection.
    buildPlatforms();
    buildAccounts();
}

void AccountSelectionDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(appColors().surface);
    p.drawRoundedRect(QRectF(rect()), DM::kRadius, DM::kRadius);
    // The divider is a direct child of the dialog, so its geometry is already in the coordinates
    // painted here.
    if (const QWidget* divider = findChild<QWidget*>(QStringLiteral("accountSelectionDivider")))
        p.fillRect(divider->geometry(), appColors().divider);
}

// A platform without an entry and one with an empty list both give an empty list; setAccount asks
// m_selection itself where the difference matters.
QStringList AccountSelectionDialog::idsOf(const QString& platform) const
{
    const QStringList* ids = m_selection.find(platform);
    return ids ? *ids : QStringList();
}

// Empties the list layout and makes one row per platform, in the order of accountsByPlatform.
// takeAt hands over the layout item but not the widget in it, so the two are disposed of
// separately; the closing stretch is an item without a widget.
void AccountSelectionDialog::buildPlatforms()
{
    // A row is rebuilt from its own tap: it goes once that tap has returned.
    while (QLayoutItem* item = m_platformList->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    QWidget* list = m_platformList->parentWidget();
    for (const auto& [key, accounts] : m_inputs.accountsByPlatform) {
        // The row's callback keeps its own copy of the key and so doesn't depend on the loop's
        // reference.
        const QString platform = key;
        auto* row = new SelectionListRow(platform == m_currentPlatform, [this, platform] { choosePlatform(platform); }, list);
        // choosePlatform compares against this prefix plus the key to find the row to mark; both
        // places must change together.
        row->setObjectName(QStringLiteral("platformRow:") + platform);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 0, 12, 0);
        line->setSpacing(10);
        auto* logo = new QLabel(row);
        logo->setPixmap(platforms::platformLogo(platform, DM::kLogo, devicePixelRatioF()));
        logo->setFixedSize(DM::kLogo, DM::kLogo);
        // Logo and name let the mouse through, so a tap on them reaches the row beneath.
        logo->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(logo);
        auto* name = new AppText(platforms::platformDisplayName(platform), AppText::Options {.overflow = TextOverflow::ellipsis}, row);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(name, 1);
        m_platformList->addWidget(row);
    }
    m_platformList->addStretch();
}

// Throws the right column away and builds a new one from m_selection. It runs after each change,
// often from inside the callback of a row or box in the old column, which is why that column is
// deleted later and not at once.
void AccountSelectionDialog::buildAccounts()
{
    if (m_accounts) {
        // Until the event loop deletes it the old column still exists, so it must leave the layout
        // and be hidden now, or it would share the space with the new one.
        m_accountLayout->removeWidget(m_accounts);
        m_accounts->hide();
        m_accounts->deleteLater();
    }
    // The old box goes with its column, and the early return below creates no new one, so the
    // pointer must not keep its former value.
    m_selectAll = nullptr;
    m_accounts = new QWidget(m_accountSide);
    m_accountLayout->addWidget(m_accounts);
    auto* column = new QVBoxLayout(m_accounts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (m_currentPlatform.isEmpty()) {
        column->addWidget(new AppText(QStringLiteral("请选择一个平台"),
                                      AppText::Options {.textAlign = Qt::AlignCenter, .color = applicationTheme().hintColor},
                                      m_accounts),
                          1);
        return;
    }
    const auto* found = m_inputs.accountsByPlatform.find(m_currentPlatform);
    const std::vector<platforms::PlatformEntity> accounts = found ? *found : std::vector<platforms::PlatformEntity> {};
    const QStringList ids = idsOf(m_currentPlatform);
    const QString platform = m_currentPlatform;

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    bool all = true;
    for (const platforms::PlatformEntity& account : accounts) {
        const bool ticked = ids.contains(account.id);
        // One account without a tick is enough to clear the flag: with a, b and c listed and a and
        // c chosen, it turns false at b and stays false.
        all = all && ticked;
        const QString id = account.id;
        // The tap sends the opposite of the state at build time. That holds because each change
        // rebuilds the rows, so `ticked` is never older than the selection.
        auto* row = new SelectionListRow(false, [this, platform, id, ticked] { setAccount(platform, id, !ticked); }, list);
        row->setObjectName(QStringLiteral("accountRow:") + id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 0, 12, 0);
        line->setSpacing(10);
        // Unlike the name and avatar, the box isn't made transparent to the mouse; it reports its
        // new value itself through the same setAccount.
        auto* box = new Checkbox(ticked, [this, platform, id](bool value) { setAccount(platform, id, value); }, row);
        box->setObjectName(QStringLiteral("accountCheck"));
        line->addWidget(box);
        auto* name = new AppText(account.platformUsername, AppText::Options {.overflow = TextOverflow::ellipsis}, row);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(name, 1);
        auto* avatar = new NetworkAvatar(account.platformAvatar, row);
        avatar->setFixedSize(DM::kAvatar, DM::kAvatar);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(avatar);
        rows->addWidget(row);
    }
    rows->addStretch();
    // The scroll area takes the spare height, which keeps the select-all line below it in place
    // however many accounts there are.
    column->addWidget(seeThroughScroll(list, true, m_accounts), 1);

    auto* allRow = new QHBoxLayout;
    allRow->setContentsMargins(12, 0, 12, 0);
    allRow->setSpacing(10);
    m_selectAll = new Checkbox(all, [this](bool value) { setAllAccounts(value); }, m_accounts);
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    allRow->addWidget(m_selectAll);
    allRow->addWidget(new AppText(QStringLiteral("全选"), m_accounts), 1);
    column->addLayout(allRow);
    // Laid out before it shows: a new column drawn at its default place for one frame jumps.
    m_accountLayout->activate();
    column->activate();
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_accounts->show();
}

// Switches the right side to another platform; the ticks of the others stay in m_selection. The
// key must be stored before buildAccounts, which reads it. The cast holds because the widgets in
// the platform layout are all SelectionListRow. A key without a row leaves no row marked.
void AccountSelectionDialog::choosePlatform(const QString& key)
{
    m_currentPlatform = key;
    // The rows stay where they are (and the list where it was scrolled to); only the mark moves.
    for (QWidget* row : platformRows())
        static_cast<SelectionListRow*>(row)->setHighlighted(row->objectName() == QStringLiteral("platformRow:") + key);
    buildAccounts();
}

// Works on a copy of the list and writes it back. Ticking appends without looking for the id, so
// it expects one that isn't in the list yet. Clearing a from [a, b] leaves [b]; clearing b then
// leaves an entry with an empty list. Clearing on a platform without an entry adds none.
void AccountSelectionDialog::setAccount(const QString& platform, const QString& id, bool value)
{
    QStringList ids = idsOf(platform);
    if (value) {
        ids.append(id);
        m_selection.insertOrAssign(platform, ids);
    } else if (m_selection.contains(platform)) {
        ids.removeOne(id);
        m_selection.insertOrAssign(platform, ids);
    }
    buildAccounts();
}

// Replaces the platform's list as a whole: with accounts a, b and c, a choice of [c] becomes [a,
// b, c], in group order. Ids that aren't among the listed accounts drop out. Clearing stores an
// empty list and keeps the entry.
void AccountSelectionDialog::setAllAccounts(bool value)
{
    if (m_currentPlatform.isEmpty())
        return;
    QStringList ids;
    if (value) {
        if (const auto* accounts = m_inputs.accountsByPlatform.find(m_currentPlatform)) {
            for (const platforms::PlatformEntity& account : *accounts)
                ids.append(account.id);
        }
    }
    m_selection.insertOrAssign(m_currentPlatform, ids);
    buildAccounts();
}

void AccountSelectionDialog::confirm()
{
    logDebug(QStringLiteral("【确认账号选择数据】：") + valueText(m_selection));
    // The callback comes last, as it may close the dialog; chooseAccounts installs one that does.
    if (m_inputs.onConfirm)
        m_inputs.onConfirm(m_selection);
}

QList<QWidget*> AccountSelectionDialog::platformRows() const
{
    QList<QWidget*> rows;
    for (int i = 0; i < m_platformList->count(); ++i) {
        // The stretch at the end has no widget and is skipped.
        if (QWidget* row = m_platformList->itemAt(i)->widget())
            rows.append(row);
    }
    return rows;
}

QList<QWidget*> AccountSelectionDialog::accountRows() const
{
    // Searches only the current column, so rows of an earlier one still waiting for deletion don't
    // turn up.
    return childrenNamed(m_accounts, QStringLiteral("accountRow:"));
}

QCoro::Task<std::optional<AccountSelection>> chooseAccounts(const QWidget* context, AccountSelectionDialog::Inputs inputs)
{
    // Starts empty and is filled only by the confirm callback; any other way of closing therefore
    // returns none. It is shared because the callback is stored in the dialog while this coroutine
    // reads the value later.
    auto result = std::make_shared<std::optional<AccountSelection>>();
    // The callback has to exist before the dialog that takes it, yet must close that dialog, so it
    // gets a holder that is filled afterwards. QPointer turns null if the dialog is destroyed
    // first.
    auto shown = std::make_shared<QPointer<QWidget>>();
    // Replaces any onConfirm the caller put into the inputs. The selection is copied out before
    // closing, as the reference points into the dialog.
    inputs.onConfirm = [result, shown](const AccountSelection& selection) {
        *result = selection;
        if (*shown)
            closeModalPanel(*shown);
    };
    auto* dialog = new AccountSelectionDialog(std::move(inputs));
    *shown = dialog;
    auto showing = showModalPanel(dialog, context);
    co_await std::move(showing);
    co_return *result;
}

} // namespace ltt::publish

#include "moc_account_selection_dialog.cpp"
