/*
 * Draws a publish run as a column of platform cards and keeps it in step with the bloc. A state
 * change runs showState(), which groups the selected view's drafts by platform, matches the groups
 * to the cards already there, and hands over each group's accounts with the bloc's callback data.
 * A card then matches its rows by account id and gives each row its own JSON entry, from which the
 * bar, the error marker and the success marker are set. Widgets are reused where possible, so
 * creating, reordering and deleting them all happen inside these two matching passes.
 */
#include "publish/publish_progress_panel.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/avatars.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/kit_widget.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "platforms/platform_registry.h"
#include "publish/state/platform_grouping.h"
#include "publish/state/publish_bloc.h"
#include "publish/state/publish_run.h"
#include "shell/navigation_history.h"

#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace ltt::publish {

namespace {

using ProgressMetrics = PublishProgressMetrics;

const IconAsset kErrorIcon = QStringLiteral("assets/icons/24x/danger-circle.svg");
const IconAsset kSuccessIcon = QStringLiteral("assets/icons/kit/toast_success.svg");

// "yyyy/MM/dd" of the account's expiry; "--" without one, the text itself when it is no date.
QString expiryText(const std::optional<QString>& expireAt)
{
    // An absent and an empty expiry are treated alike.
    if (!expireAt || expireAt->isEmpty())
        return QStringLiteral("--");
    // A full timestamp is converted to local time, so the day shown can differ from the text:
    // "2024-05-01T23:30:00Z" gives 2024/05/02 at UTC+8.
    QDateTime time = QDateTime::fromString(*expireAt, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(*expireAt, Qt::ISODate);
    if (time.isValid())
        return time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd"));
    // When the whole text is no ISO timestamp, its first ten characters may still be a date:
    // "2024-05-01 (trial)" gives 2024/05/01. No time zone is applied here.
    const QDate date = QDate::fromString(expireAt->left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : *expireAt;
}

// The account's picture; a greyed one on a grey ground while its login is known to be refused.
class AccountAvatar : public QWidget {
public:
    // The validity flag, tooltip and picture are fixed at construction. A changed account reaches
    // the screen because ProgressCard::showProgress() replaces the whole row.
    AccountAvatar(const platforms::PlatformEntity& account, QWidget* parent) : QWidget(parent), m_invalid(account.isInvalid)
    {
        setObjectName(QStringLiteral("progressAvatar"));
        setFixedSize(ProgressMetrics::kAvatarSize, ProgressMetrics::kAvatarSize);
        setToolTip(expiryText(account.expireAt));
        auto* picture = new NetworkAvatar(account.platformAvatar, this);
        // For a refused login the picture shrinks by 2 px on each side, 28 to 24, which leaves a
        // ring of the grey ground visible around it.
        const int inset = m_invalid ? 2 : 0;
        picture->setFixedSize(ProgressMetrics::kAvatarSize - 2 * inset, ProgressMetrics::kAvatarSize - 2 * inset);
        picture->move(inset, inset);
        // Lets the mouse through to this widget, which holds the tooltip.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (m_invalid) {
            // The picture takes ownership of the effect. At 0.45 opacity the grey ellipse painted
            // below shines through.
            auto* veil = new QGraphicsOpacityEffect(picture);
            veil->setOpacity(0.45);
            picture->setGraphicsEffect(veil);
        }
    }
    bool invalid() const { return m_invalid; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_invalid)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(appColors().hint);
        // The half-pixel inset keeps the antialiased edge inside the widget.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    bool m_invalid;
};

// The progress in percent; a value that is not a number counts as 0.
double entryProgress(const Json& entry)
{
    const Json& progress = jsonMember(entry, "progress");
    return progress.is_number() ? progress.get<double>() : 0.0;
}

// 0 stands for "no error", and a code that is not a number, such as a string, also ends up as 0.
qint64 entryErrorCode(const Json& entry)
{
    const Json& code = jsonMember(entry, "error_code");
    return code.is_number() ? code.get<qint64>() : 0;
}

// Prefers the response over the bare code. A string response is shown without JSON quotes, other
// values as their JSON text. The contains() test has to come first, because reading a missing key
// through a const object is not allowed.
QString errorTooltip(const Json& entry, qint64 code)
{
    if (!entry.is_object() || !entry.contains("response"))
        return QString::number(code);
    const Json& response = entry["response"];
    return response.is_string() ? toQString(response.get<std::string>()) : toQString(response.dump());
}

// One account's row, made once for the account; each report moves its bar and sets its markers.
class ProgressRow : public QWidget {
public:
    ProgressRow(const platforms::PlatformEntity& account, QWidget* parent) : QWidget(parent), m_account(account)
    {
        setObjectName(QStringLiteral("progressRow"));
        m_line = new QHBoxLayout(this);
        m_line->setContentsMargins(0, 0, 0, 0);
        m_line->setSpacing(0);
        m_line->addWidget(new AccountAvatar(account, this));
        m_line->addSpacing(ProgressMetrics::kAvatarGap);

        AppTextOptions nameOptions;
        nameOptions.overflow = TextOverflow::ellipsis;
        auto* name = new AppText(account.platformUsername, nameOptions, this);
        name->setObjectName(QStringLiteral("progressName"));
        // One fixed width for the names makes the bars of all rows start at the same place.
        name->setFixedWidth(ProgressMetrics::kNameWidth);
        m_line->addWidget(name);

        m_bar = new ProgressLine(0, this);
        m_line->addWidget(m_bar, 1);
        m_line->addSpacing(ProgressMetrics::kMarkerGap);
    }
    const platforms::PlatformEntity& account() const { return m_account; }

    // Sets the whole row from one entry and keeps nothing from the previous report, so it can be
    // called repeatedly. An empty object brings the row back to an empty bar without markers.
    void showEntry(const Json& entry)
    {
        const double progress = entryProgress(entry);
        // Reports count to 100 and the bar to 1: 45 becomes 0.45, and 120 is clamped to 1 by
        // setValue().
        m_bar->setValue(progress / 100.0);
        if (const qint64 code = entryErrorCode(entry); code != 0) {
            if (!m_error) {
                m_error = new SvgIcon(kErrorIcon, ProgressMetrics::kMarkerSize, std::nullopt, IconBlendMode::none, this);
                m_error->setObjectName(QStringLiteral("progressError"));
                // Keeps the error left of the success marker whichever came first. With avatar,
                // gap, name, bar and gap at 0 to 4, a success marker sits at 5; the error is
                // inserted at 5 and moves it to 6.
                m_line->insertWidget(m_success ? m_line->indexOf(m_success) : m_line->count(), m_error);
            }
            // Set on every report, since the response can change while the marker stays.
            m_error->setToolTip(errorTooltip(entry, code));
        } else {
            // The pointer is cleared along with the deletion, so the next report sees that there
            // is no marker. Deleting null does nothing, and a deleted widget leaves its layout by
            // itself.
            delete std::exchange(m_error, nullptr);
        }
        // Both conditions are needed: 100 with another status gets no success marker, nor does
        // "success" at 99. The error code is not consulted, so both markers can show together.
        const bool succeeded = progress == 100 && jsonMember(entry, "status") == Json("success");
        if (succeeded && !m_success) {
            m_success = new SvgIcon(kSuccessIcon, ProgressMetrics::kMarkerSize, std::nullopt, IconBlendMode::none, this);
            m_success->setObjectName(QStringLiteral("progressSuccess"));
            m_line->addWidget(m_success);
        } else if (!succeeded) {
            delete std::exchange(m_success, nullptr);
        }
    }

private:
    // A copy, compared with the incoming account to decide whether this row can stay.
    platforms::PlatformEntity m_account;
    QHBoxLayout* m_line;
    ProgressLine* m_bar;
    SvgIcon* m_error = nullptr;
    SvgIcon* m_success = nullptr;
};

// A card of one platform: the platform's card fill and outline, no shadow.
class ProgressCard : public QWidget {
public:
    ProgressCard(const QString& platform, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("progressCard:") + platform);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(ProgressMetrics::kCardPadding, ProgressMetrics::kCardPadding,
                                     ProgressMetrics::kCardPadding, ProgressMetrics::kCardPadding);
        m_column->setSpacing(ProgressMetrics::kRowSpacing);
        m_header = new QHBoxLayout;
        AppTextOptions titleOptions;
        titleOptions.fontSize = ProgressMetrics::kHeaderFontSize;
        titleOptions.fontWeight = QFont::DemiBold;
        titleOptions.overflow = TextOverflow::ellipsis;
        // The stretch gives the title the spare width and pushes the working dots to the right
        // edge.
        m_header->addWidget(new AppText(platforms::platformDisplayName(platform), titleOptions, this), 1);
        m_column->addLayout(m_header);
    }

    // Brings the rows in line with the accounts, in their order. Rows are first taken out of the
    // layout and indexed by id, then reused or made anew, and what nobody claimed is deleted at
    // the end.
    void showProgress(const std::vector<platforms::PlatformEntity>& accounts, const ProgressMap& progress)
    {
        const bool working = !progressGroupFinished(accounts, progress);
        if (working && !m_working) {
            m_working = new TypingDots(appColors().primary, 5, this);
            m_working->setObjectName(QStringLiteral("progressWorking"));
            m_header->addWidget(m_working);
        } else if (!working) {
            delete std::exchange(m_working, nullptr);
        }
        std::map<QString, ProgressRow*> kept;
        for (ProgressRow* row : m_rows) {
            m_column->removeWidget(row);
            // The index holds one row per id. If two posts share an account, the first row is kept
            // and the second is deleted here, then made again in the loop below.
            if (!kept.emplace(row->account().id, row).second)
                delete row;
        }
        m_rows.clear();
        for (const platforms::PlatformEntity& account : accounts) {
            ProgressRow* row = nullptr;
            // Matching the id is not enough: a row built from older account data would keep its
            // old name and avatar, so it stays in the index and is deleted below. Erasing a
            // claimed row prevents both a second use and its deletion.
            if (auto it = kept.find(account.id); it != kept.end() && it->second->account() == account) {
                row = it->second;
                kept.erase(it);
            } else {
                row = new ProgressRow(account, this);
            }
            m_column->addWidget(row);
            m_rows.push_back(row);
            const Json* entry = progress.find(account.id);
            // An account without a report yet is shown at zero.
            row->showEntry(entry ? *entry : Json::object());
        }
        for (auto& [id, row] : kept)
            delete row;
    }

    // Only the dots store a colour; fill and outline are read from the theme at each paint.
    void recolour()
    {
        if (m_working)
            m_working->setColor(appColors().primary);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appColors().border, 1));
        p.setBrush(appColors().card);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ProgressMetrics::kCardRadius, ProgressMetrics::kCardRadius);
    }

private:
    QVBoxLayout* m_column;
    QHBoxLayout* m_header;
    TypingDots* m_working = nullptr;
    std::vector<ProgressRow*> m_rows;
};

// One account per post, in post order and without removing duplicates. Posts whose lookup fails or
// whose draft has no linked account are left out. The order of the tests matters, as each guards
// the next access.
std::vector<platforms::PlatformEntity> accountsOf(const QString& platform, const std::vector<PendingPost>& posts)
{
    std::vector<platforms::PlatformEntity> accounts;
    for (const PendingPost& post : posts) {
        const auto link = firstAccountOfDraft(post, platform);
        if (link.ok() && link.value() && linkedAccount(*link.value()))
            accounts.push_back(*linkedAccount(*link.value()));
    }
    return accounts;
}

// Relies on showState() putting the card into the holder's layout as its first item. The cast is
// unchecked, and ProgressCard has no Q_OBJECT for qobject_cast to use.
ProgressCard* cardOf(QWidget* holder)
{
    return static_cast<ProgressCard*>(holder->layout()->itemAt(0)->widget());
}

} // namespace

ProgressLine::ProgressLine(double value, QWidget* parent) : QWidget(parent), m_value(std::clamp(value, 0.0, 1.0))
{
    setObjectName(QStringLiteral("progressBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(ProgressMetrics::kBarHeight);
}

void ProgressLine::setValue(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    // Reports that leave the value unchanged cause no repaint.
    if (value == m_value)
        return;
    m_value = value;
    update();
}

QSize ProgressLine::sizeHint() const
{
    return {80, ProgressMetrics::kBarHeight};
}

void ProgressLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track = rect();
    const double radius = track.height() / 2;
    p.setBrush(appColors().divider);
    p.drawRoundedRect(track, radius, radius);
    if (m_value <= 0)
        return;
    p.setBrush(appColors().primary);
    // The fill is at least as wide as it is high, so the rounded ends keep their shape: 1% of a
    // 200 px bar would be 2 px but is drawn 6 px wide. Zero returned above and shows the bare
    // track.
    p.drawRoundedRect(QRectF(track.left(), track.top(), std::max(track.height(), track.width() * m_value), track.height()),
                      radius, radius);
}

PublishProgressPanel::PublishProgressPanel(PublishIIBloc* bloc, QWidget* parent)
    : QWidget(parent), m_bloc(bloc), m_cards(new QWidget), m_column(new QVBoxLayout(m_cards))
{
    setObjectName(QStringLiteral("publishProgressPanel"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Stays the last item and holds the cards at the top; showState() inserts before it.
    m_column->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new ScrollFrame(m_cards, std::nullopt, this);
    fillScrollFrameBackground(frame, [] { return appColors().surface; });
    layout->addWidget(frame);
    if (m_bloc)
        connect(m_bloc, &PublishIIBloc::stateChanged, this, &PublishProgressPanel::showState);
    // The working dots take their colour when they are made.
    onThemeChanged(this, [this] { recolour(); });
    // The signal only reports later changes, so the current state is shown once here.
    showState();
}

// Starts from an empty m_holders and refills it from the current groups. Holders not claimed from
// the old map belong to platforms that are gone. With no bloc, or after it was destroyed, nothing
// is claimed and the panel empties.
void PublishProgressPanel::showState()
{
    std::map<QString, QWidget*> kept;
    kept.swap(m_holders);
    // Leaves the layout only; the holder remains a child of m_cards and can be inserted again.
    for (auto& [platform, holder] : kept)
        m_column->removeWidget(holder);
    if (m_bloc) {
        const PublishIIState& state = m_bloc->state();
        int at = 0;
        for (const auto& [platform, posts] : groupDraftsByPlatform(state, state.selectView)) {
            QWidget* holder = nullptr;
            if (auto it = kept.find(platform); it != kept.end()) {
                holder = it->second;
                kept.erase(it);
            } else {
                holder = new QWidget(m_cards);
                auto* margin = new QVBoxLayout(holder);
                margin->setContentsMargins(ProgressMetrics::kCardMargin, ProgressMetrics::kCardMargin,
                                           ProgressMetrics::kCardMargin, ProgressMetrics::kCardMargin);
                margin->addWidget(new ProgressCard(platform, holder));
            }
            cardOf(holder)->showProgress(accountsOf(platform, posts), state.publishCallbackData);
            // Counting from 0 puts the holders in group order, ahead of the stretch.
            m_column->insertWidget(at++, holder);
            m_holders[platform] = holder;
        }
    }
    for (auto& [platform, holder] : kept)
        delete holder;
}

void PublishProgressPanel::recolour()
{
    for (auto& [platform, holder] : m_holders)
        cardOf(holder)->recolour();
}

ViewDetailBar::ViewDetailBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("viewDetailBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FlatTextButtonOptions options;
    options.textColor = appColors().primary;
    options.hoverColor = appColors().hover;
    // The handler captures this, which is sound because the button is a child of the bar and dies
    // with it.
    auto* button = new FlatTextButton(
        translate(QStringLiteral("platform.publish.view_detail")),
        [this] { navigateWithHistory(this, QStringLiteral("/history")); }, options, this);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(button);
}

} // namespace ltt::publish

#include "moc_publish_progress_panel.cpp"
