/*
 * Lays out one account's publish result as a line of avatar, name and outcome. Everything is built
 * in the constructor from the entry and has no update path, so a changed entry needs a new row.
 * The status alone decides the wording, the colour and whether the platform's response is attached
 * as a tooltip.
 */
#include "publish/publish_result_row.h"

#include "kit/app_text.h"
#include "kit/avatars.h"
#include "kit/hover_tooltip.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "platforms/ui/platform_logo.h"
#include "publish/state/publish_history.h"
#include "publish/publish_history_metrics.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace ltt::publish {

using M = PublishHistoryMetrics;

namespace {

// The platform's logo in a small circle of the card colour, over the avatar's corner.
class CornerLogo : public QWidget {
public:
    CornerLogo(QString asset, QWidget* parent) : QWidget(parent), m_asset(std::move(asset))
    {
        // One extra pixel on each side forms the ring of card colour that sets the logo off from
        // the avatar.
        setFixedSize(M::kLogoSize + 2, M::kLogoSize + 2);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(appColors().card);
        p.drawEllipse(rect());
        const QRect logo = rect().adjusted(1, 1, -1, -1);
        QPainterPath circle;
        circle.addEllipse(logo);
        // Cuts the corners off a square logo so that the ring stays round.
        p.setClipPath(circle);
        // SVG files are rendered at the logo's size and the screen's pixel ratio; other assets go
        // through the platform's logo key.
        if (m_asset.endsWith(QLatin1String(".svg")))
            p.drawPixmap(logo, renderSvgIcon(m_asset, logo.size(), {}, IconBlendMode::none, devicePixelRatioF()));
        else
            // The platform's own mark, as the history table draws it: a picture the build may not
            // ship, or its drawn stand-in.
            p.drawPixmap(logo, platforms::platformLogo(publishHistoryLogoKey(m_asset), logo.width(), devicePixelRatioF()));
    }

private:
    QString m_asset;
};

} // namespace

// The entry parameter has been moved from by the time the body runs, so the body reads m_entry.
PublishResultRow::PublishResultRow(PublishResultEntry entry, QWidget* parent) : QWidget(parent), m_entry(std::move(entry))
{
    auto* leading = new QWidget(this);
    leading->setFixedSize(M::kAvatarSize, M::kAvatarSize);
    m_avatar = new NetworkAvatar(m_entry.platformAvatar, leading);
    m_avatar->setGeometry(0, 0, M::kAvatarSize, M::kAvatarSize);
    if (!m_entry.logoAsset.isEmpty()) {
        // Created after the avatar under the same parent, which stacks it on top; the move puts it
        // in the bottom right corner.
        auto* logo = new CornerLogo(m_entry.logoAsset, leading);
        logo->move(M::kAvatarSize - logo->width(), M::kAvatarSize - logo->height());
    }

    auto* name = new AppText(m_entry.platformUsername,
                             AppText::Options {.overflow = TextOverflow::ellipsis, .fontSize = M::kUsernameSize}, this);
    // Ignoring the text's own width lets the layout squeeze a long name, which then ends in an
    // ellipsis and does not push the result out.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    const bool ok = succeeded();
    m_result = new AppText(ok ? QString::fromUtf8("发布成功") : QString::fromUtf8("发布失败"),
                           AppText::Options {.color = ok ? M::succeeded() : M::failed()}, this);
    // Only a failure carries the response; a success has no tooltip.
    if (!ok)
        HoverTooltip::attach(m_result, m_entry.response);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, M::kGap, 6);
    row->setSpacing(16);
    row->addWidget(leading);
    row->addWidget(name, 1);
    row->addWidget(m_result);
}

// An exact, case-sensitive match: "Success" or an empty status counts as a failure.
bool PublishResultRow::succeeded() const
{
    return m_entry.status == u"success";
}

} // namespace ltt::publish

#include "moc_publish_result_row.cpp"
