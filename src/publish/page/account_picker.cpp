/*
 * Maps the publish state to a plain value describing what should be drawn, and rebuilds the
 * widgets when that value differs from the last one. Each state passes through onState, which
 * fills a Look; build then replaces the header body, while showSettingsOf swaps the settings panel
 * by a key of its own, so the panel can outlive many bodies. Taps on tabs and avatars do not touch
 * the widgets: they add events to the bloc, and the state that follows brings the change back.
 * Hover is kept outside that loop, as an id in the picker that is pushed straight to the avatars.
 * The dialog and the saved choice both end in the same UpdateSelectedAccounts event.
 */
#include "publish/page/account_picker.h"

#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "kit/app_text.h"
#include "kit/avatars.h"
#include "kit/buttons.h"
#include "kit/hover_tooltip.h"
#include "kit/pressable_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "platforms/cookie_cipher.h"
#include "platforms/platform_registry.h"
#include "platforms/ui/platform_logo.h"
#include "platforms/ui/platform_tile.h"
#include "publish/controls/platform_tab_icon.h"
#include "publish/page/account_selection_dialog.h"
#include "publish/page/picker_parts.h"
#include "publish/page/publish_bar.h"
#include "publish/state/last_account_selection.h"
#include "publish/state/platform_grouping.h"
#include "publish/state/publish_bloc.h"
#include "publish/state/validation_notice.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

using PM = AccountPickerMetrics;

const IconAsset kNoAccountImage = QStringLiteral("assets/images/empty_states/empty-states-5.svg");
const IconAsset kNoPostImage = QStringLiteral("assets/images/empty_states/empty-states-3.svg");
const IconAsset kErrorIcon = QStringLiteral("assets/icons/24x/danger-circle.svg");
const IconAsset kAccountIcon = QStringLiteral("assets/icons/settings/user.svg");
const IconAsset kCloseIcon = QStringLiteral("assets/icons/16x/close.svg");
const IconAsset kReloginIcon = QStringLiteral("assets/icons/16x/reload.svg");
const IconAsset kAddIcon = QStringLiteral("assets/icons/16x/add.svg");
// Searched for in the keys of a post's error map, not in its messages; onState turns a hit into
// the re-login button.
const QString kLoginError = QStringLiteral("login_status_error");

// The error map of a pending post from the last validation, when it holds anything.
const Json* pickerErrorsOf(const PublishIIState& state, const QString& postId)
{
    // A missing entry, a value that is not an object and an empty object {} all count as no
    // errors, so callers need just the null check.
    const auto it = state.validateErrors.find(postId);
    if (it == state.validateErrors.end() || !it->second.is_object() || it->second.empty())
        return nullptr;
    // Points into the state's own map, so it must not be kept beyond the handling of that state;
    // onState uses it at once and copies out what it needs.
    return &it->second;
}

// Folds a failed lookup and a post without a link into the same nullopt, so the callers have one
// empty case to handle.
std::optional<AccountLink> pickerFirstLink(const PendingPost& post, const QString& platform)
{
    const auto link = firstAccountOfDraft(post, platform);
    return link.ok() ? link.value() : std::nullopt;
}

QString linkUsername(const AccountLink& link)
{
    // The generic lambda is compiled for each alternative of the link variant, so a record type
    // added to it must also have platformUsername, and platformAvatar for the function below.
    return std::visit([](const auto& record) { return record.platformUsername; }, link);
}

QString linkAvatar(const AccountLink& link)
{
    return std::visit([](const auto& record) { return record.platformAvatar; }, link);
}

// A round badge in a corner: a number, or an icon.
class PickerBadge : public QWidget {
public:
    PickerBadge(QString text, IconAsset icon, int size, QWidget* parent)
        : QWidget(parent), m_text(std::move(text)), m_icon(std::move(icon))
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // An icon wins over the text: a badge given both would paint the icon and return before
        // the number.
        if (!m_icon.isEmpty()) {
            p.setBrush(appColors().card);
            p.drawEllipse(QRectF(rect()));
            // The icon is inset by one pixel a side, which leaves a rim of the card colour around
            // it: a 16 pixel badge gets a 14 by 14 icon, the same size that is asked of the
            // renderer.
            p.drawPixmap(rect().adjusted(1, 1, -1, -1),
                         renderSvgIcon(m_icon, size() - QSize(2, 2), {}, IconBlendMode::none, devicePixelRatioF()));
            return;
        }
        p.setBrush(applicationTheme().primaryColor);
        p.drawEllipse(QRectF(rect()));
        QFont font = this->font();
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(applicationTheme().colorScheme.onPrimary);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    IconAsset m_icon;
};

// The avatar of one pending post: the ring of the open post, the account's picture (grey when
// its login expired), the error badge, the delete button while the pointer is over it and the
// re-login button.
class PickerAvatar : public PressableWidget {
public:
    // Filled by position in buildAccountRow, so the order of these fields matters: a field put in
    // the middle shifts the values after it.
    struct Parts {
        QString postId;
        std::optional<AccountLink> link;
        bool highlighted = false;
        bool invalid = false;
        QString errors; // the error messages, one a line; "" for none
        bool relogin = false;
    };

    // The picker serves as the first parent and is also stored, because buildAccountRow later
    // moves the avatar into its scrolled list and the parent is then no longer the picker.
    PickerAvatar(Parts parts, AccountPicker* picker, std::function<void()> onTap, std::function<void()> onDelete,
                 std::function<void()> onRelogin)
        : PressableWidget(picker), m_parts(std::move(parts)), m_picker(picker), m_onTap(std::move(onTap))
    {
        // The prefix with its colon is how AccountPicker::avatars finds these widgets again;
        // setHoveredPostId casts what it finds to PickerAvatar.
        setObjectName(QStringLiteral("pickerAvatar:") + m_parts.postId);
        setFixedSize(PM::kAvatarBox, PM::kAvatarBox);
        setCursor(Qt::PointingHandCursor);
        // Leaves (44 - 36) / 2 = 4 pixels around the picture, the room in which paintEvent draws
        // the ring.
        const int inset = (PM::kAvatarBox - PM::kAvatar) / 2;
        if (m_parts.link) {
            auto* avatar = new NetworkAvatar(linkAvatar(*m_parts.link), this);
            avatar->setGrayscale(m_parts.invalid);
            avatar->setFixedSize(PM::kAvatar, PM::kAvatar);
            avatar->move(inset, inset);
            // The picture covers most of the widget; without this it would take the mouse events
            // that the tap and the hover of the avatar depend on.
            avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            avatar->setObjectName(QStringLiteral("pickerAvatarImage"));
            // The badge sits on the avatar, whose bubble would cover the badge's own: the
            // avatar's names the account and, after a refused validation, what to fix.
            HoverTooltip::attach(this, m_parts.errors.isEmpty() ? linkUsername(*m_parts.link)
                                                                : linkUsername(*m_parts.link) + QLatin1Char('\n') + m_parts.errors);
        } else {
            auto* icon = new SvgIcon(kAccountIcon, PM::kAvatar, std::nullopt, IconBlendMode::srcIn, this);
            icon->setGeometry(inset, inset, PM::kAvatar, PM::kAvatar);
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        if (!m_parts.errors.isEmpty()) {
            auto* badge = new PickerBadge({}, kErrorIcon, PM::kBadge, this);
            badge->setObjectName(QStringLiteral("pickerErrorBadge"));
            badge->move(PM::kAvatarBox - PM::kBadge, PM::kAvatarBox - PM::kBadge);
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            // With a link the errors are already in the tooltip attached above, below the
            // username; a second attach is needed just for a post that has no link.
            if (!m_parts.link)
                HoverTooltip::attach(this, m_parts.errors);
        }
        if (m_parts.relogin) {
            AppIconButtonOptions options;
            options.tooltip = QStringLiteral("重新登录");
            options.color = withAlpha(appColors().card, 0.85);
            options.iconColor = applicationTheme().primaryColor;
            options.iconSize = 14;
            auto* relogin = new AppIconButton(22, kReloginIcon, std::move(onRelogin), options, this);
            relogin->setObjectName(QStringLiteral("pickerRelogin"));
            // Centred at (44 - 22) / 2 = 11. Unlike the picture and the badge it is not
            // transparent to the mouse, so a click on it asks for the re-login and not for the
            // opening of the post.
            relogin->move((PM::kAvatarBox - 22) / 2, (PM::kAvatarBox - 22) / 2);
        }
        AppIconButtonOptions closeOptions;
        closeOptions.color = appColors().card;
        closeOptions.iconSize = 10;
        m_delete = new AppIconButton(16, kCloseIcon, std::move(onDelete), closeOptions, this);
        m_delete->setObjectName(QStringLiteral("pickerDelete"));
        m_delete->move(PM::kAvatarBox - 16, 0);
        // A rebuild can put a new avatar under a pointer that has not moved. The picker still
        // remembers the hovered id, so the button shows from the start without a fresh hover
        // event.
        m_delete->setVisible(m_picker->hoveredPostId() == m_parts.postId);
    }

    QString postId() const { return m_parts.postId; }
    void showDelete(bool shown) { m_delete->setVisible(shown); }

protected:
    void hoverChanged() override
    {
        // Leaving clears the id just when it is still this post's. If the pointer goes from A to B
        // and B reports first, the id is already B, and A's late leave must not wipe it and hide
        // B's button.
        if (isHovered())
            m_picker->setHoveredPostId(m_parts.postId);
        else if (m_picker->hoveredPostId() == m_parts.postId)
            m_picker->setHoveredPostId(std::nullopt);
        update();
    }
    void onTap() override
    {
        if (m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!m_parts.highlighted)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(applicationTheme().primaryColor, PM::kRing));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the rectangle shrinks by half the ring plus one: with a
        // ring of 2 the path lies 2 pixels in and the stroke covers pixels 1 to 3, clear of the
        // picture that starts at 4.
        const double half = PM::kRing / 2.0;
        p.drawEllipse(QRectF(rect()).adjusted(half + 1, half + 1, -half - 1, -half - 1));
    }

private:
    Parts m_parts;
    AccountPicker* m_picker;
    std::function<void()> m_onTap;
    AppIconButton* m_delete = nullptr;
};

// The round button that opens the selection dialog.
class PickerAddButton : public PressableWidget {
public:
    PickerAddButton(std::function<void()> onTap, QWidget* parent) : PressableWidget(parent), m_onTap(std::move(onTap))
    {
        setFixedSize(PM::kAvatarBox, PM::kAvatarBox);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int inset = (PM::kAvatarBox - PM::kAvatar) / 2;
        // The extra half pixel centres the one pixel pen on a pixel row: with an inset of 4 the
        // path runs at 4.5 and the line fills 4 to 5 instead of blurring over two rows.
        const QRectF circle = QRectF(rect()).adjusted(inset + 0.5, inset + 0.5, -inset - 0.5, -inset - 0.5);
        p.setPen(QPen(isHovered() ? applicationTheme().primaryColor : appColors().border, 1, Qt::DashLine));
        p.setBrush(isHovered() ? appColors().hover : Qt::transparent);
        p.drawEllipse(circle);
        const QColor tint = isHovered() ? applicationTheme().primaryColor : applicationTheme().iconColor;
        const QSize icon(18, 18);
        // The integer centre of a 44 pixel box is 21, so the icon starts at 21 - 8 = 13 and ends
        // 13 pixels before the far edge, which centres its 18 pixels exactly.
        p.drawPixmap(QRect(rect().center() - QPoint(8, 8), icon),
                     renderSvgIcon(kAddIcon, icon, tint, IconBlendMode::srcIn, devicePixelRatioF()));
    }
    void onTap() override
    {
        if (m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The rule between the account area and the settings.
class PickerSeparator : public QWidget {
public:
    explicit PickerSeparator(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), appColors().divider); }
};

} // namespace

std::function<QWidget*(const SettingsPanelArgs&)>& settingsPanelSlot()
{
    // One slot for the whole program, handed out by reference so that a panel provider can assign
    // to it. Being local, it is created on the first call and does not depend on the order in
    // which other files' statics are set up. Until it is assigned it tests false, which
    // showSettingsOf checks.
    static std::function<QWidget*(const SettingsPanelArgs&)> slot;
    return slot;
}

// What the picker draws for one state; the picker is rebuilt only when it changes, so the
// settings panel keeps its fields while the holder's other data moves on.
struct AccountPicker::Look {
    struct Tab {
        QString key;
        bool selected = false;
        int count = 0;
        bool errors = false;
        // The defaulted comparisons take in each member, so a field added here joins the rebuild
        // decision by itself. Something drawn from the state without being in Look would not
        // refresh when it alone changes.
        friend bool operator==(const Tab&, const Tab&) = default;
    };
    struct Avatar {
        QString postId;
        std::optional<AccountLink> link;
        bool highlighted = false;
        bool invalid = false;
        QString errors;
        bool relogin = false;
        friend bool operator==(const Avatar&, const Avatar&) = default;
    };
    QStringList shown;
    std::vector<Tab> tabs; // the platforms with pending posts
    QString openPlatform;
    std::vector<Avatar> avatars;
    bool restore = false;
    std::optional<QString> title;
    std::optional<QString> openPostId; // with an account link
    QString openPostErrors;            // what its last validation refused, one field a line
    friend bool operator==(const Look&, const Look&) = default;
};

AccountPicker::AccountPicker(workspace::ViewEntity view, std::shared_ptr<PublishIIBloc> bloc, AccountPickerOptions options,
                             QWidget* parent)
    : QWidget(parent), m_view(std::move(view)), m_bloc(std::move(bloc)), m_options(std::move(options))
{
    setObjectName(QStringLiteral("accountPicker"));
    // A store given in the options wins, then the registered one, then a fresh one made here.
    // restoreLastSelection and openAccountSelection dereference the store without a check and rely
    // on this.
    if (!m_options.storage) {
        m_options.storage = ServiceRegistry::instance().isRegistered<KeyValueStorage>()
            ? ServiceRegistry::instance().get<KeyValueStorage>()
            : std::make_shared<KeyValueStorage>();
    }
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Without a bloc nothing is built, not even the publish bar, and the part accessors stay null.
    if (m_bloc) {
        m_bloc->subscribe(this, [this](const PublishIIState& state) { onState(state); });
        // Draws the current state at once instead of waiting for the next change. Should the same
        // state arrive again, its Look compares equal and nothing is rebuilt.
        onState(m_bloc->state());
    }
}

// Defined here because the unique_ptr to Look needs the complete type to delete it, and the header
// just declares Look.
AccountPicker::~AccountPicker() = default;

KeyValueStorage* AccountPicker::storage()
{
    return m_options.storage.get();
}

void AccountPicker::onState(const PublishIIState& state)
{
    const std::optional<workspace::ViewEntity> view = m_view;
    Look look;
    for (const auto& [key, accounts] : platformsForViewType(groupAccountsByPlatform(state.platforms), view))
        look.shown.append(key);
    m_shownPlatforms = look.shown;
    // With no platform to show, the rest of the Look keeps its defaults, so further states of this
    // kind compare equal and the notice is not built again.
    if (!look.shown.isEmpty()) {
        for (const auto& [key, posts] : groupDraftsByPlatform(state, view)) {
            Look::Tab tab {key, key == state.openPlatform, int(posts.size()), false};
            // One post with errors marks the whole tab; buildTabs then shows the error badge in
            // place of the count.
            for (const PendingPost& post : posts)
                tab.errors = tab.errors || pickerErrorsOf(state, pendingPostId(post));
            look.tabs.push_back(tab);
        }
        look.openPlatform = state.openPlatform;
        const std::vector<PendingPost> posts = draftsOfPlatform(state, state.openPlatform);
        const auto stored = state.openIndexPerPlatform.find(state.openPlatform);
        const qint64 index = stored == state.openIndexPerPlatform.end() ? 0 : stored->second;
        // A stored index outside the list falls back to the first avatar for the ring: with 2
        // posts and a stored 5, highlighted is 0.
        const qint64 highlighted = index >= 0 && index < qint64(posts.size()) ? index : 0;
        for (std::size_t p = 0; p < posts.size(); ++p) {
            Look::Avatar avatar;
            avatar.postId = pendingPostId(posts[p]);
            avatar.link = pickerFirstLink(posts[p], state.openPlatform);
            avatar.highlighted = qint64(p) == highlighted;
            // The conditional yields a temporary optional, which the const reference keeps alive
            // to the end of the loop body. A post without a link or without a known account is not
            // marked invalid.
            const auto& entity = avatar.link ? linkedAccount(*avatar.link) : std::nullopt;
            avatar.invalid = entity && entity->isInvalid;
            QStringList keys;
            if (const Json* errors = pickerErrorsOf(state, avatar.postId)) {
                for (const auto& [key, message] : errors->items())
                    keys.append(QString::fromStdString(key));
                avatar.errors = postValidationLines(state, avatar.postId).join(QLatin1Char('\n'));
            }
            // Either sign is enough: the account is marked invalid, or a validation key contains
            // the login error. The match is by substring, so a longer key around that text counts
            // too, while the line break between keys keeps a match from spanning two of them.
            avatar.relogin = avatar.invalid || keys.join(QLatin1Char('\n')).contains(kLoginError);
            look.avatars.push_back(avatar);
        }
        // The saved choice is offered just while the open platform has no pending post.
        look.restore = posts.empty();
        // Uses the index as stored, without the fallback above, so an index out of range leaves
        // the title, the open post id and with them the settings panel unset.
        if (!state.openPlatform.isEmpty() && index >= 0 && index < qint64(posts.size())) {
            if (const auto link = pickerFirstLink(posts[std::size_t(index)], state.openPlatform)) {
                look.title = platforms::platformDisplayName(state.openPlatform) + QStringLiteral(" > \"")
                    + linkUsername(*link) + QStringLiteral("\" 发布设置");
                look.openPostId = pendingPostId(posts[std::size_t(index)]);
                look.openPostErrors = postValidationLines(state, *look.openPostId).join(QLatin1Char('\n'));
            }
        }
    }
    // m_look is null before the first state, so that one is drawn even if its Look equals a
    // default one.
    if (m_look && *m_look == look)
        return;
    // Stored before build, which emits rebuilt: a state arriving from a slot is then compared with
    // the newest Look. build is given the local copy, so replacing m_look meanwhile cannot leave
    // it with a dangling reference.
    m_look = std::make_unique<Look>(look);
    build(state, look);
}

void AccountPicker::build(const PublishIIState& state, const Look& look)
{
    // A rebuild can come from a tap inside the old body (a tab, a delete button): it goes once
    // that tap has returned.
    if (m_body) {
        m_column->removeWidget(m_body);
        // Deletion waits for the event loop, so the old body is hidden now; otherwise it could be
        // seen next to the new one.
        m_body->hide();
        m_body->deleteLater();
    }
    // These point into the body that is about to be deleted. Clearing them first also makes the
    // accessors return null for parts that this build does not create again.
    m_notice = m_tabs = m_accountRow = m_title = m_emptyHint = m_restore = m_add = nullptr;
    m_body = nullptr;
    // Must come before the new body: it decides whether m_settingsArea exists, and both the body's
    // stretch and the closing spacer below depend on that.
    showSettingsOf(state, look);
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Inserting at 0 pushes the settings area and the bar down, giving body, settings, bar. The
    // body takes the spare height just when there is no settings area to take it.
    m_column->insertWidget(0, m_body, m_settingsArea ? 0 : 1);
    // Made once and kept through the rebuilds. It is appended at the end, and since later widgets
    // go in at index 0 it stays last.
    if (!m_bar) {
        m_bar = new PublishBar(m_bloc, this);
        m_column->addWidget(m_bar);
    }
    m_bar->setVisible(!look.shown.isEmpty());

    if (look.shown.isEmpty()) {
        m_notice = buildNotice();
        column->addWidget(m_notice, 1);
        // A child made after its parent became visible starts hidden, so the body is shown
        // explicitly here and at the end of the full build.
        m_body->show();
        Q_EMIT rebuilt();
        return;
    }
    auto* top = new QVBoxLayout;
    top->setContentsMargins(PM::kPadding, PM::kPadding, PM::kPadding, 12);
    top->setSpacing(12);
    if (!look.tabs.empty()) {
        m_tabs = buildTabs(look);
        top->addWidget(m_tabs);
    }
    m_accountRow = buildAccountRow(look);
    top->addWidget(m_accountRow);
    if (look.title) {
        auto* title = new AppText(*look.title, AppText::Options {.overflow = TextOverflow::ellipsis, .fontWeight = QFont::DemiBold},
                                  m_body);
        title->setObjectName(QStringLiteral("pickerTitle"));
        // Lets the layout make the title narrower than its text, so that a long username ends in
        // an ellipsis instead of widening the panel; the tooltip holds the full text.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        HoverTooltip::attach(title, *look.title);
        m_title = title;
        top->addWidget(title);
    }
    if (!look.openPostErrors.isEmpty()) {
        auto* errors = new AppText(look.openPostErrors, AppText::Options {.fontSize = 12, .maxLines = 6, .color = PM::errorText()}, m_body);
        errors->setObjectName(QStringLiteral("pickerPostErrors"));
        top->addWidget(errors);
    }
    column->addLayout(top);
    column->addWidget(new PickerSeparator(m_body));

    if (look.tabs.empty()) {
        auto* empty = new QWidget(m_body);
        auto* lines = new QVBoxLayout(empty);
        lines->addStretch();
        lines->addWidget(new SvgIcon(kNoPostImage, PM::kEmptyImage, std::nullopt, IconBlendMode::none, empty), 0, Qt::AlignHCenter);
        auto* text = new AppText(QStringLiteral("请先添加账号"),
                                 AppText::Options {.textAlign = Qt::AlignCenter, .color = appColors().hint}, empty);
        lines->addWidget(text);
        lines->addStretch();
        m_emptyHint = empty;
        column->addWidget(empty, 1);
    } else if (!m_settingsArea) {
        // Posts exist but no settings panel does, so the spacer keeps the header at the top of the
        // free height.
        column->addStretch(1);
    }
    m_body->show();
    Q_EMIT rebuilt();
}

void AccountPicker::showSettingsOf(const PublishIIState& state, const Look& look)
{
    // The panel of the open post stays through every other change of the picker (a refusal
    // shown or mended, another tab's count): it keeps what is typed in it, its loaded lists and
    // its cover, and follows its post's stored changes itself.
    std::optional<QString> key;
    // The key joins platform and post id, so platform "a" with post "7" gives "a/7". If a part is
    // missing the key stays empty, which below means that the current panel is removed and none is
    // made.
    if (!look.shown.isEmpty() && !look.tabs.empty() && look.openPostId && !look.openPlatform.isEmpty())
        key = look.openPlatform + QLatin1Char('/') + *look.openPostId;
    // An equal key is enough to stop when a panel is present, or when there should be none and
    // there is none.
    if (key == m_settingsKey && (m_settingsArea || !key))
        return;
    if (m_settingsArea) {
        m_column->removeWidget(m_settingsArea);
        m_settingsArea->hide();
        m_settingsArea->deleteLater();
    }
    m_settingsArea = nullptr;
    m_settings = nullptr;
    // Recorded whichever panel follows. If the slot is still empty, the blank box made below stays
    // for as long as the key does, even if the slot is filled in the meantime.
    m_settingsKey = key;
    if (!key)
        return;
    const std::vector<PendingPost> posts = draftsOfPlatform(state, look.openPlatform);
    const auto post = std::find_if(posts.begin(), posts.end(), [&](const PendingPost& p) { return pendingPostId(p) == *look.openPostId; });
    QWidget* panel = nullptr;
    // A post that is no longer in the list, an empty slot and a provider that returns null all
    // lead to the blank box. The panel is requested without a parent because it goes into the
    // scroll area below.
    if (post != posts.end() && settingsPanelSlot())
        panel = settingsPanelSlot()(SettingsPanelArgs {look.openPlatform, *post, m_view, m_bloc, nullptr});
    if (!panel)
        panel = new QWidget;
    QScrollArea* scroll = seeThroughScroll(panel, true, this);
    scroll->setObjectName(QStringLiteral("pickerSettingsScroll"));
    m_settings = panel;
    m_settingsArea = scroll;
    // Before the publish bar; the new header goes above it.
    m_column->insertWidget(0, scroll, 1);
}

QWidget* AccountPicker::buildNotice()
{
    // Parented to m_body, like the rows of buildTabs and buildAccountRow, so build has to create
    // the body before calling any of them.
    auto* notice = new QWidget(m_body);
    notice->setObjectName(QStringLiteral("pickerNoAccount"));
    auto* lines = new QVBoxLayout(notice);
    lines->setContentsMargins(PM::kPadding, PM::kPadding, PM::kPadding, PM::kPadding);
    lines->setSpacing(8);
    lines->addStretch();
    lines->addWidget(new SvgIcon(kNoAccountImage, PM::kEmptyImage, std::nullopt, IconBlendMode::none, notice), 0, Qt::AlignHCenter);
    lines->addWidget(new AppText(QStringLiteral("没有可用账号"),
                                 AppText::Options {.fontSize = 16, .fontWeight = QFont::DemiBold, .textAlign = Qt::AlignCenter},
                                 notice));
    lines->addWidget(new AppText(QStringLiteral("发布前需要先绑定平台账号~"),
                                 AppText::Options {.textAlign = Qt::AlignCenter, .color = appColors().hint}, notice));
    lines->addWidget(new GoBindAccountButton(notice), 0, Qt::AlignHCenter);
    lines->addStretch();
    return notice;
}

QWidget* AccountPicker::buildTabs(const Look& look)
{
    QHBoxLayout* line = nullptr;
    QWidget* row = namedRow(QStringLiteral("pickerTabs"), 12, m_body, &line);
    const std::shared_ptr<PublishIIBloc> bloc = m_bloc;
    for (const Look::Tab& tab : look.tabs) {
        auto* tile = new QWidget(row);
        tile->setObjectName(QStringLiteral("pickerTab:") + tab.key);
        // Copied for the handler, because the Look belongs to the onState call and is gone by the
        // time of a tap.
        const QString key = tab.key;
        auto* icon = new PlatformTabIcon(platforms::platformLogo(key, 32, devicePixelRatioF()), tab.selected,
                                         [bloc, key] {
                                             if (bloc && !bloc->isClosed())
                                                 bloc->add(publish_event::OpenPlatform {key});
                                         },
                                         tile);
        const int badge = PM::kTabBadge;
        // The tile is half a badge larger than the icon so that the badge can straddle its upper
        // right corner: with 18 the icon sits 9 down, and the badge lies 9 pixels inside and 9
        // outside on both axes.
        tile->setFixedSize(icon->width() + badge / 2, icon->height() + badge / 2);
        icon->move(0, badge / 2);
        auto* mark = tab.errors ? new PickerBadge({}, kErrorIcon, badge, tile) : new PickerBadge(QString::number(tab.count), {}, badge, tile);
        mark->setObjectName(tab.errors ? QStringLiteral("pickerTabError") : QStringLiteral("pickerTabCount:") + QString::number(tab.count));
        mark->move(tile->width() - badge, 0);
        line->addWidget(tile);
    }
    line->addStretch();
    return row;
}

QWidget* AccountPicker::buildAccountRow(const Look& look)
{
    QHBoxLayout* line = nullptr;
    QWidget* row = namedRow(QStringLiteral("pickerAccounts"), 8, m_body, &line);
    line->addWidget(new AppText(QStringLiteral("* 账号"), row));

    auto* list = new QWidget;
    auto* items = new QHBoxLayout(list);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(6);
    const std::shared_ptr<PublishIIBloc> bloc = m_bloc;
    const QString platform = look.openPlatform;
    // Holds its own reference to the bloc, so the handlers that use it do not need the picker.
    // Once the bloc is closed a tap sends nothing.
    const auto send = [bloc](PublishIIEvent event) {
        if (bloc && !bloc->isClosed())
            bloc->add(event);
    };
    for (std::size_t p = 0; p < look.avatars.size(); ++p) {
        const Look::Avatar& avatar = look.avatars[p];
        PickerAvatar::Parts parts {avatar.postId, avatar.link, avatar.highlighted, avatar.invalid, avatar.errors, avatar.relogin};
        // The position in the list from draftsOfPlatform, the same order that onState applies the
        // stored index to, so the avatars must stay in that order.
        const qint64 position = qint64(p);
        const std::optional<AccountLink> link = avatar.link;
        const QString postId = avatar.postId;
        // Re-login runs on the picker itself, unlike the other two handlers, so it checks that the
        // picker still exists.
        QPointer<AccountPicker> self(this);
        auto* item = new PickerAvatar(
            parts, this, [send, platform, position] { send(publish_event::SelectViewByIndex {platform, position}); },
            [send, link, postId] {
                if (!link)
                    return;
                const auto& entity = linkedAccount(*link);
                // Prefers the platform of the account entity and falls back to the one recorded in
                // the link when the account is not found. A post without a link has neither, so
                // nothing is sent for it.
                const QString owner = entity ? entity->platform : std::visit([](const auto& r) { return r.platform; }, *link);
                send(publish_event::DeleteAccount {owner, postId});
            },
            [self, link] {
                if (self && link)
                    self->reloginAccount(*link);
            });
        item->setParent(list);
        items->addWidget(item);
    }
    // The returned task is dropped on purpose: a QCoro task starts at once and goes on after its
    // handle is gone.
    auto* add = new PickerAddButton([this] { openAccountSelection(); }, list);
    add->setObjectName(QStringLiteral("pickerAdd"));
    m_add = add;
    items->addWidget(add);
    if (look.restore) {
        auto* restore = new AppButton(ButtonSize::small, ButtonType::outline, QStringLiteral("使用上次选择的账号"),
                                      [this] { restoreLastSelection(); }, list);
        restore->setObjectName(QStringLiteral("pickerRestore"));
        m_restore = restore;
        items->addWidget(restore);
    }
    items->addStretch();

    QScrollArea* scroll = seeThroughScroll(list, false, row);
    scroll->setFixedHeight(PM::kAvatarBox + 4);
    line->addWidget(scroll, 1);
    return row;
}

QList<QWidget*> AccountPicker::avatars() const
{
    return childrenNamed(m_accountRow, QStringLiteral("pickerAvatar:"));
}

void AccountPicker::setHoveredPostId(const std::optional<QString>& id)
{
    if (m_hoveredPostId == id)
        return;
    m_hoveredPostId = id;
    for (QWidget* widget : avatars()) {
        // The cast holds because the name prefix "pickerAvatar:" is given to PickerAvatar widgets
        // alone; the picture inside one is called "pickerAvatarImage", without the colon. An empty
        // id hides the button on each avatar.
        auto* avatar = static_cast<PickerAvatar*>(widget);
        avatar->showDelete(id && avatar->postId() == *id);
    }
}

AccountSelection AccountPicker::currentSelection() const
{
    AccountSelection selection;
    if (!m_bloc)
        return selection;
    const PublishIIState& state = m_bloc->state();
    for (const QString& platform : m_shownPlatforms) {
        QStringList ids;
        for (const PendingPost& post : draftsOfPlatform(state, platform)) {
            std::visit(
                [&](const auto& record) {
                    // A record without links adds nothing. Ids are not made unique: two posts
                    // linked to the same account list it twice.
                    if (const auto& links = record.accountLinks()) {
                        for (const auto& link : *links)
                            ids.append(link.fromCookieID);
                    }
                },
                post);
        }
        // Inserted even when the list is empty, so each shown platform has an entry.
        selection.insertOrAssign(platform, ids);
    }
    return selection;
}

QCoro::Task<> AccountPicker::openAccountSelection()
{
    if (!m_bloc)
        co_return;
    // A reference into the bloc, read in full before the wait below and not used after it, when
    // the state may have moved on.
    const PublishIIState& state = m_bloc->state();
    AccountSelectionDialog::Inputs inputs;
    inputs.accountsByPlatform = platformsForViewType(groupAccountsByPlatform(state.platforms), m_view);
    inputs.openPlatform = state.openPlatform;
    inputs.initialSelection = currentSelection();
    // The answer is sent and saved even when the picker has gone meanwhile.
    QPointer<AccountPicker> self(this);
    const std::shared_ptr<PublishIIBloc> bloc = m_bloc;
    const std::shared_ptr<KeyValueStorage> store = m_options.storage;
    const QString viewType = m_view.viewType;
    auto choosing = chooseAccounts(this, std::move(inputs));
    const std::optional<AccountSelection> chosen = co_await std::move(choosing);
    // A dismissed dialog leaves both the pending posts and the saved choice as they were.
    if (!chosen)
        co_return;
    // A closed bloc skips the event but not the save, so the choice can still be restored later.
    if (!bloc->isClosed())
        bloc->add(publish_event::UpdateSelectedAccounts {*chosen});
    saveLastSelection(*store, viewType, *chosen);
    if (self)
        Q_EMIT self->selectionConfirmed(*chosen);
}

QCoro::Task<> AccountPicker::restoreLastSelection()
{
    // Looked up by view type, the key under which openAccountSelection saves, so each type of view
    // has a last choice of its own.
    const LoadedSelection loaded = loadLastSelection(*storage(), m_view.viewType);
    switch (loaded.kind) {
    case LoadedSelection::Kind::missing:
        showInfoToast(this, QStringLiteral("未找到上次选择的账号"));
        break;
    // A stored choice that cannot be read changes nothing and shows no toast, unlike a missing
    // one.
    case LoadedSelection::Kind::unreadable:
        break;
    case LoadedSelection::Kind::loaded:
        if (m_bloc && !m_bloc->isClosed())
            m_bloc->add(publish_event::UpdateSelectedAccounts {loaded.selection});
        break;
    }
    // Nothing is awaited here; this statement is what makes the function a coroutine and gives the
    // caller its task.
    co_return;
}

void AccountPicker::reloginAccount(const AccountLink& link)
{
    const auto& entity = linkedAccount(link);
    // Both the platform and the cookies come from the account, so a link whose account is not
    // found cannot start a login.
    if (!entity) {
        logWarn(QStringLiteral("[AccountPicker] re-login of a link without its account"));
        return;
    }
    const platforms::PlatformTile tile = platforms::platformTile(this, entity->platform);
    platforms::TileTapOptions options;
    options.cookies = platforms::cookiesByDomain(entity->cookie);
    // The login can finish long after the tap. The callback holds the bloc weakly, so it does not
    // prolong its life, and has a copy of the view, so it works without the picker.
    const std::weak_ptr<PublishIIBloc> weak = m_bloc;
    const workspace::ViewEntity view = m_view;
    options.onAuthorized = [weak, view](bool value) {
        if (const auto bloc = weak.lock())
            onReloginFinished(bloc, view, value);
    };
    options.owner = m_bloc.get();
    tile.onTap(options);
}

void AccountPicker::onReloginFinished(const std::shared_ptr<PublishIIBloc>& bloc, const workspace::ViewEntity& view, bool value)
{
    // Keeps an exception from the refresh out of the login callback that called this; it is logged
    // instead. The value is just logged too: the reload is requested for true and false alike.
    try {
        if (bloc && !bloc->isClosed())
            bloc->add(publish_event::RefreshViewData {view});
        logDebug(QStringLiteral("发布页面更新成功, 执行回调函数: ") + valueText(value));
    } catch (const std::exception& error) {
        logDebug(QStringLiteral("发布页面更新失败: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace ltt::publish

#include "moc_account_picker.cpp"
