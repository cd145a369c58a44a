#include "publish/publish_progress_panel.h"

#include "core/translator.h"
#include "platforms/platform_registry.h"
#include "publish/state/platform_grouping.h"
#include "publish/state/publish_bloc.h"
#include "publish/state/publish_run.h"
#include "shell/kit/app_text.h"
#include "shell/kit/avatars.h"
#include "shell/kit/buttons.h"
#include "shell/kit/choice_controls.h"
#include "shell/kit/kit_widget.h"
#include "shell/kit/scroll_frame.h"
#include "shell/kit/svg_icon.h"
#include "shell/kit/theme.h"
#include "shell/navigation_history.h"

#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

using ProgressMetrics = PublishProgressMetrics;

const IconAsset kErrorIcon = QStringLiteral("assets/icons/24x/danger-circle.svg");
const IconAsset kSuccessIcon = QStringLiteral("assets/icons/kit/toast_success.svg");

// "yyyy/MM/dd" of the account's expiry; "--" without one, the text itself when it is no date.
QString expiryText(const std::optional<QString>& expireAt)
{
    if (!expireAt || expireAt->isEmpty())
        return QStringLiteral("--");
    QDateTime time = QDateTime::fromString(*expireAt, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(*expireAt, Qt::ISODate);
    if (time.isValid())
        return time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd"));
    const QDate date = QDate::fromString(expireAt->left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : *expireAt;
}

// The account's picture; a greyed one on a grey ground while its login is known to be refused.
class AccountAvatar : public QWidget {
public:
    AccountAvatar(const platforms::PlatformEntity& account, QWidget* parent) : QWidget(parent), m_invalid(account.isInvalid)
    {
        setObjectName(QStringLiteral("progressAvatar"));
        setFixedSize(ProgressMetrics::kAvatarSize, ProgressMetrics::kAvatarSize);
        setToolTip(expiryText(account.expireAt));
        auto* picture = new NetworkAvatar(account.platformAvatar, this);
        const int inset = m_invalid ? 2 : 0;
        picture->setFixedSize(ProgressMetrics::kAvatarSize - 2 * inset, ProgressMetrics::kAvatarSize - 2 * inset);
        picture->move(inset, inset);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (m_invalid) {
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
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    bool m_invalid;
};

// A card of one platform: the platform's card fill and outline, no shadow.
class ProgressCard : public QWidget {
public:
    explicit ProgressCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appColors().border, 1));
        p.setBrush(appColors().card);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ProgressMetrics::kCardRadius, ProgressMetrics::kCardRadius);
    }
};

double entryProgress(const Json& entry)
{
    const Json& progress = jsonMember(entry, "progress");
    return progress.is_number() ? progress.get<double>() : 0.0;
}

qint64 entryErrorCode(const Json& entry)
{
    const Json& code = jsonMember(entry, "error_code");
    return code.is_number() ? code.get<qint64>() : 0;
}

QString errorTooltip(const Json& entry, qint64 code)
{
    if (!entry.is_object() || !entry.contains("response"))
        return QString::number(code);
    const Json& response = entry["response"];
    return response.is_string() ? toQString(response.get<std::string>()) : toQString(response.dump());
}

QWidget* makeRow(const platforms::PlatformEntity& account, const Json& entry, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("progressRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(new AccountAvatar(account, row));
    line->addSpacing(ProgressMetrics::kAvatarGap);

    AppTextOptions nameOptions;
    nameOptions.overflow = TextOverflow::ellipsis;
    auto* name = new AppText(account.platformUsername, nameOptions, row);
    name->setObjectName(QStringLiteral("progressName"));
    name->setFixedWidth(ProgressMetrics::kNameWidth);
    line->addWidget(name);

    const double progress = entryProgress(entry);
    line->addWidget(new ProgressLine(progress / 100.0, row), 1);
    line->addSpacing(ProgressMetrics::kMarkerGap);
    if (const qint64 code = entryErrorCode(entry); code != 0) {
        auto* error = new SvgIcon(kErrorIcon, ProgressMetrics::kMarkerSize, std::nullopt, IconBlendMode::none, row);
        error->setObjectName(QStringLiteral("progressError"));
        error->setToolTip(errorTooltip(entry, code));
        line->addWidget(error);
    }
    if (progress == 100 && jsonMember(entry, "status") == Json("success")) {
        auto* check = new SvgIcon(kSuccessIcon, ProgressMetrics::kMarkerSize, std::nullopt, IconBlendMode::none, row);
        check->setObjectName(QStringLiteral("progressSuccess"));
        line->addWidget(check);
    }
    return row;
}

QWidget* makeCard(const QString& platform, const std::vector<PendingPost>& posts, const ProgressMap& progress,
                  QWidget* parent)
{
    std::vector<platforms::PlatformEntity> accounts;
    for (const PendingPost& post : posts) {
        const auto link = firstAccountOfDraft(post, platform);
        if (link.ok() && link.value() && linkedAccount(*link.value()))
            accounts.push_back(*linkedAccount(*link.value()));
    }
    auto* card = new ProgressCard(parent);
    card->setObjectName(QStringLiteral("progressCard:") + platform);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(ProgressMetrics::kCardPadding, ProgressMetrics::kCardPadding, ProgressMetrics::kCardPadding, ProgressMetrics::kCardPadding);
    column->setSpacing(ProgressMetrics::kRowSpacing);

    auto* header = new QHBoxLayout;
    AppTextOptions titleOptions;
    titleOptions.fontSize = ProgressMetrics::kHeaderFontSize;
    titleOptions.fontWeight = QFont::DemiBold;
    titleOptions.overflow = TextOverflow::ellipsis;
    header->addWidget(new AppText(platforms::platformDisplayName(platform), titleOptions, card), 1);
    if (!progressGroupFinished(accounts, progress)) {
        auto* working = new TypingDots(appColors().primary, 5, card);
        working->setObjectName(QStringLiteral("progressWorking"));
        header->addWidget(working);
    }
    column->addLayout(header);
    for (const platforms::PlatformEntity& account : accounts) {
        const Json* entry = progress.find(account.id);
        column->addWidget(makeRow(account, entry ? *entry : Json::object(), card));
    }
    return card;
}

} // namespace

ProgressLine::ProgressLine(double value, QWidget* parent) : QWidget(parent), m_value(std::clamp(value, 0.0, 1.0))
{
    setObjectName(QStringLiteral("progressBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(ProgressMetrics::kBarHeight);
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
    p.drawRoundedRect(QRectF(track.left(), track.top(), std::max(track.height(), track.width() * m_value), track.height()),
                      radius, radius);
}

PublishProgressPanel::PublishProgressPanel(PublishIIBloc* bloc, QWidget* parent)
    : QWidget(parent), m_bloc(bloc), m_cards(new QWidget), m_column(new QVBoxLayout(m_cards))
{
    setObjectName(QStringLiteral("publishProgressPanel"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new ScrollFrame(m_cards, std::nullopt, this);
    fillScrollFrameBackground(frame, [] { return appColors().surface; });
    layout->addWidget(frame);
    if (m_bloc)
        connect(m_bloc, &PublishIIBloc::stateChanged, this, &PublishProgressPanel::rebuild);
    // The working dots take their colour when they are made.
    onThemeChanged(this, [this] { rebuild(); });
    rebuild();
}

void PublishProgressPanel::rebuild()
{
    while (m_column->count() > 1) {
        QLayoutItem* item = m_column->takeAt(0);
        delete item->widget();
        delete item;
    }
    if (!m_bloc)
        return;
    const PublishIIState& state = m_bloc->state();
    int at = 0;
    for (const auto& [platform, posts] : groupDraftsByPlatform(state, state.selectView)) {
        auto* holder = new QWidget(m_cards);
        auto* margin = new QVBoxLayout(holder);
        margin->setContentsMargins(ProgressMetrics::kCardMargin, ProgressMetrics::kCardMargin, ProgressMetrics::kCardMargin, ProgressMetrics::kCardMargin);
        margin->addWidget(makeCard(platform, posts, state.publishCallbackData, holder));
        m_column->insertWidget(at++, holder);
    }
}

ViewDetailBar::ViewDetailBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("viewDetailBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FlatTextButtonOptions options;
    options.textColor = appColors().primary;
    options.hoverColor = appColors().hover;
    auto* button = new FlatTextButton(
        translate(QStringLiteral("platform.publish.view_detail")),
        [this] { navigateWithHistory(this, QStringLiteral("/history")); }, options, this);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(button);
}

} // namespace ltt::publish

#include "moc_publish_progress_panel.cpp"
