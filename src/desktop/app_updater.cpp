/*
 * Reads an update feed, picks the highest version above the running one and reports the result.
 * checkForUpdates downloads the feed under a time and size bound, hands the bytes to parseAppcast
 * and ranks the items with compareVersions. Failures on the way become text in the outcome's error
 * field, which decides what is logged and what showOutcome displays. The feed address has to be
 * set before a check, or the check ends with an error.
 */
#include "desktop/app_updater.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "core/network.h"
#include "core/service_registry.h"
#include "core/translator.h"
#include "models/errors.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace ltt::desktop {

namespace {

// An XML namespace is an identifier compared as text, so a feed may bind it to whatever prefix it
// likes.
constexpr auto kSparkleNamespace = "http://www.andymatuschak.org/xml-namespaces/sparkle";

struct VersionPart {
    qint64 number = 0;
    bool hasSuffix = false;
};

// Splits one dotted part into its leading number and a flag for anything after it: "10-beta" gives
// 10 with a suffix, "beta" gives 0 with a suffix, and an empty part gives 0 without one. A number
// too large for 64 bits also reads as 0, because toLongLong answers 0 on overflow.
VersionPart readPart(const QString& part)
{
    qsizetype digits = 0;
    while (digits < part.size() && part[digits].isDigit())
        ++digits;
    return VersionPart {part.left(digits).toLongLong(), digits < part.size()};
}

bool isWebAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

} // namespace

// Walks the XML once as a stream. `item` holds a value only between an item's start and end tags,
// which is why the channel's own title and description are passed over.
std::vector<AppcastItem> parseAppcast(const QByteArray& xml)
{
    std::vector<AppcastItem> items;
    QXmlStreamReader reader(xml);
    std::optional<AppcastItem> item;
    bool sawChannel = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            const bool sparkle = reader.namespaceUri() == QLatin1String(kSparkleNamespace);
            if (name == QLatin1String("channel")) {
                sawChannel = true;
            } else if (name == QLatin1String("item")) {
                item = AppcastItem {};
            } else if (item && !sparkle && name == QLatin1String("title")) {
                item->title = reader.readElementText().trimmed();
            } else if (item && !sparkle && name == QLatin1String("description")) {
                item->notes = reader.readElementText().trimmed();
            } else if (item && sparkle && (name == QLatin1String("version") || name == QLatin1String("shortVersionString"))) {
                const QString text = reader.readElementText().trimmed();
                // The short version string wins whichever order the two elements come in: with
                // version "120" and short version "1.2", the item ends up as "1.2". The plain
                // version only fills an empty field.
                if (name == QLatin1String("shortVersionString") || item->version.isEmpty())
                    item->version = text;
            } else if (item && name == QLatin1String("enclosure")) {
                // The version may also sit in the enclosure's attributes. The same preference
                // holds here: a short version replaces what was read before, a plain one only
                // fills a gap.
                const QXmlStreamAttributes attributes = reader.attributes();
                item->downloadUrl = QUrl(attributes.value(QLatin1String("url")).toString());
                const QString shortVersion = attributes.value(QLatin1String(kSparkleNamespace), QLatin1String("shortVersionString")).toString();
                const QString version = attributes.value(QLatin1String(kSparkleNamespace), QLatin1String("version")).toString();
                if (!shortVersion.isEmpty())
                    item->version = shortVersion;
                else if (item->version.isEmpty() && !version.isEmpty())
                    item->version = version;
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item") && item) {
            if (!item->version.isEmpty())
                items.push_back(*item);
            item.reset();
        }
    }
    // A parse error also ends the loop above, so it has to be checked here. Throwing drops the
    // items read so far instead of answering a partial list.
    if (reader.hasError())
        throw AppException(QStringLiteral("the update feed is not well-formed XML: %1").arg(reader.errorString()));
    // Well-formed XML of another kind, such as an XHTML error page, is rejected here. A channel
    // without items passes and gives an empty list.
    if (!sawChannel)
        throw AppException(QStringLiteral("the update feed has no channel"));
    return items;
}

// Answers -1, 0 or 1. The first part that differs decides, so "1.10" beats "1.9" because 10 > 9,
// and a leading "v" or "V" is ignored.
int compareVersions(const QString& left, const QString& right)
{
    static const QRegularExpression separator(QStringLiteral("[.]"));
    const QString a = left.trimmed().remove(QRegularExpression(QStringLiteral("^[vV]")));
    const QString b = right.trimmed().remove(QRegularExpression(QStringLiteral("^[vV]")));
    const QStringList pa = a.split(separator);
    const QStringList pb = b.split(separator);
    // The shorter version is padded with zero parts, which makes "1.2" equal to "1.2.0".
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const VersionPart x = i < pa.size() ? readPart(pa[i]) : VersionPart {};
        const VersionPart y = i < pb.size() ? readPart(pb[i]) : VersionPart {};
        if (x.number != y.number)
            return x.number < y.number ? -1 : 1;
        // With equal numbers, the part carrying a suffix is the lower: "2.0-beta" comes before
        // "2.0". The suffix text itself is not compared, so "2.0-beta" and "2.0-rc" count as
        // equal.
        if (x.hasSuffix != y.hasSuffix)
            return x.hasSuffix ? -1 : 1;
    }
    return 0;
}

AppUpdater::AppUpdater(QObject* parent) : QObject(parent), m_presenter(&AppUpdater::showOutcome) {}

void AppUpdater::setFeedUrl(const QUrl& url)
{
    m_feedUrl = url;
}

QCoro::Task<UpdateCheckOutcome> AppUpdater::checkForUpdates(bool inBackground)
{
    UpdateCheckOutcome outcome;
    outcome.currentVersion = applicationVersion();
    // The updater may be destroyed while the download is awaited. After that point members are
    // reached only through this pointer, which turns null with the object.
    QPointer<AppUpdater> self(this);
    if (!m_feedUrl.isValid()) {
        outcome.error = QStringLiteral("no update feed address");
    } else {
        QNetworkRequest request(m_feedUrl);
        // Limits how long the transfer may stall without progress, while the deadline given to
        // boundReply limits the whole download.
        request.setTransferTimeout(15000);
        // Deleted later: an abort past a bound finishes the reply from inside its own signal.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(networkManager().get(request),
                                                                        [](QNetworkReply* r) { r->deleteLater(); });
        const std::shared_ptr<const ReplyCut> cut = boundReply(*reply, std::chrono::milliseconds(kFeedDeadlineMs), kFeedMaxBytes);
        if (!reply->isFinished())
            co_await reply.get();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The cut is examined before the reply's own error, since a reply aborted at a bound
        // reports an error too and the more exact reason would be lost.
        if (*cut == ReplyCut::late) {
            outcome.error = QStringLiteral("the feed was not had within %1 s").arg(kFeedDeadlineMs / 1000);
        } else if (*cut == ReplyCut::tooLarge) {
            outcome.error = QStringLiteral("the feed is larger than %1 MiB").arg(kFeedMaxBytes / (1024 * 1024));
        } else if (reply->error() != QNetworkReply::NoError) {
            outcome.error = safeErrorText(*reply);
        } else if (status != 200) {
            outcome.error = QStringLiteral("status %1").arg(status);
        } else {
            try {
                const auto items = parseAppcast(reply->readAll());
                // Feed order does not matter: items at or below the running version are skipped
                // and the highest of the rest is kept. Running 1.2 with 1.3, 1.5 and 1.4 in the
                // feed selects 1.5; between equal versions the earlier item stays.
                for (const AppcastItem& item : items) {
                    if (compareVersions(item.version, outcome.currentVersion) <= 0)
                        continue;
                    if (!outcome.newer || compareVersions(item.version, outcome.newer->version) > 0)
                        outcome.newer = item;
                }
                // Only a web address becomes a link the user may click.
                if (outcome.newer && !isWebAddress(outcome.newer->downloadUrl))
                    outcome.newer->downloadUrl = QUrl();
            } catch (const std::exception& error) {
                outcome.error = exceptionText(error);
            }
        }
    }

    if (!outcome.error.isEmpty())
        logWarn(QStringLiteral("[Updater] cannot read the update feed: %1").arg(outcome.error));
    else if (outcome.newer)
        logInfo(QStringLiteral("[Updater] version %1 is available (running %2): %3")
                    .arg(outcome.newer->version, outcome.currentVersion, redactUrl(outcome.newer->downloadUrl)));
    else
        logInfo(QStringLiteral("[Updater] version %1 is the newest").arg(outcome.currentVersion));

    // If the updater is gone by now, nothing is presented, but the awaiting caller still receives
    // the outcome.
    if (!inBackground && self && self->m_presenter)
        self->m_presenter(outcome);
    co_return outcome;
}

void AppUpdater::showOutcome(const UpdateCheckOutcome& outcome)
{
    // open() returns at once, so the box must outlive this function. It is made on the heap and
    // deletes itself when closed.
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(translate(QStringLiteral("updater.title")));
    // The error and the feed's version and address are outside text, shown as they are written.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!outcome.error.isEmpty()) {
        box->setIcon(QMessageBox::Warning);
        box->setText(translate(QStringLiteral("updater.failed"), {outcome.error}));
    } else if (outcome.newer) {
        box->setIcon(QMessageBox::Information);
        QString text = translate(QStringLiteral("updater.newVersion"), {outcome.newer->version});
        if (!outcome.newer->downloadUrl.isEmpty())
            text += QLatin1Char('\n') + translate(QStringLiteral("updater.download"))
                + outcome.newer->downloadUrl.toString(QUrl::FullyEncoded);
        box->setText(text);
    } else {
        box->setIcon(QMessageBox::Information);
        box->setText(translate(QStringLiteral("updater.upToDate"), {outcome.currentVersion}));
    }
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

// Without a registered updater there is no presenter to run, so the problem reaches the user only
// if the caller shows the returned error.
QCoro::Task<UpdateCheckOutcome> autoUpdaterCheck()
{
    if (!ServiceRegistry::instance().isRegistered<AppUpdater>()) {
        logWarn(QStringLiteral("[Updater] no updater registered"));
        co_return UpdateCheckOutcome {applicationVersion(), std::nullopt, QStringLiteral("no updater")};
    }
    co_return co_await service<AppUpdater>()->checkForUpdates(false);
}

} // namespace ltt::desktop

#include "moc_app_updater.cpp"
