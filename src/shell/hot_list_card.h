#pragma once

// The card in which the hot-lists overview shows one news source: logo, title and type, the
// source's items, and a footer with how long ago the list was updated and a button that opens
// the source's own page.

#include <QDateTime>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;

namespace ltt {

class AppIconButton;
class AppText;

// "刚刚更新", "5分钟前更新", "3小时前更新", "2天前更新" for an update time in seconds since the
// epoch (UTC); no text for 0. A time slightly ahead of the clock counts as just now.
QString formatUpdatedAgo(qint64 updateTimeSeconds, const QDateTime& now = QDateTime::currentDateTimeUtc());

// One source's list in the common form of the overview.
struct HotListCardData {
    QString sourceKey;    // "weibo", "zhihu", …; names the logo
    QString title;
    QString typeText;
    qint64 updateTime = 0; // seconds since the epoch, 0 when the source gives none
    QVariant hotList;      // the list itself, handed to the source's page as "hotData"
};

struct HotListCardMetrics {
    static constexpr int kRadius = 8;
    static constexpr int kPadding = 8;
    static constexpr int kLogo = 24;
    static constexpr int kTitleSize = 16;
    static constexpr int kTypeSize = 14;
    static constexpr int kFooterSize = 12;
    static constexpr int kMoreButton = 24;
};

// A source's logo in `box`: its picture when one ships, else the first character of `title` on a
// tinted disc.
void paintSourceLogo(QPainter& painter, const QRect& box, const QString& sourceKey, const QString& title);

// The logo of a source as a widget of a fixed size.
class HotSourceLogo : public QWidget {
    Q_OBJECT
public:
    HotSourceLogo(QString sourceKey, QString title, int size, QWidget* parent = nullptr);
    const QString& sourceKey() const { return m_sourceKey; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_sourceKey;
    QString m_title;
};

class HotListCard : public QWidget {
    Q_OBJECT
public:
    // `items` is the scrolling list of the source's items (the overview's own rows); `onOpen`
    // opens the source's page. Without one, the card opens "/my/paginated_list" with
    // {"hotData": the list} through the navigation history.
    HotListCard(HotListCardData data, QWidget* items, std::function<void()> onOpen = {}, QWidget* parent = nullptr);

    const HotListCardData& data() const { return m_data; }
    // Re-reads the clock for the footer text (the overview does it every minute).
    void refreshUpdatedText(const QDateTime& now = QDateTime::currentDateTimeUtc());
    QString updatedText() const;
    AppIconButton* moreButton() const { return m_more; }
    // The logo asset of a source key.
    static QString logoPath(const QString& sourceKey);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void applyTheme();
    void open();

    HotListCardData m_data;
    std::function<void()> m_onOpen;
    HotSourceLogo* m_logo;
    AppText* m_title;
    AppText* m_type;
    AppText* m_updated;
    AppIconButton* m_more;
};

} // namespace ltt
