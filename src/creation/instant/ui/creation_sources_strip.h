#pragma once

// The web-search sources of a creation: "来源" above a wrap of cards for the first eight and,
// with more than three sources, a "查看更多 <n>" card that asks the page for the drawer of all
// of them ("所有资源"). A card or a drawer row opens its source page in the browser.

#include "creation/instant/creation_record.h"
#include "kit/pressable_widget.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace ltt::creation {

struct SourceCardMetrics {
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 120;
    static constexpr int kPadding = 10;
    static constexpr int kNameSize = 14;
    static constexpr int kNameLines = 6;
    static constexpr int kFooterSize = 12;
    static constexpr int kSiteWidth = 100;
    static constexpr int kFooterIcon = 14;
    static constexpr double kRadius = 10;
    static constexpr int kMaxCards = 8;
    static constexpr int kMoreAbove = 3;
    static constexpr int kGap = 8;
};

// The host of a source's address, "unknown" when it names none.
[[nodiscard]] QString sourceSiteName(const QString& url);

class SourceCard : public PressableWidget {
    Q_OBJECT
public:
    SourceCard(SearchContext context, int position, QWidget* parent = nullptr);

    const SearchContext& context() const { return m_context; }
    // position + " - " + the site name
    QString footerText() const;
    QSize sizeHint() const override;

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    SearchContext m_context;
    int m_position;
};

// "查看更多 " + the number of sources.
class MoreSourcesCard : public PressableWidget {
    Q_OBJECT
public:
    MoreSourcesCard(int count, std::function<void()> onMore, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    int m_count;
    std::function<void()> m_onMore;
};

class CreationSourcesStrip : public QWidget {
    Q_OBJECT
public:
    CreationSourcesStrip(std::vector<SearchContext> contexts, std::function<void()> onMore, QWidget* parent = nullptr);

    std::vector<SourceCard*> cards() const;
    // None with three sources or fewer.
    MoreSourcesCard* moreCard() const { return m_more; }

private:
    MoreSourcesCard* m_more = nullptr;
};

// The page's end drawer: a blue band with "所有资源" and one row per source (name over
// snippet); a tap opens the source and closes the drawer.
class AllResourcesDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBandHeight = 80;
    static constexpr int kWidth = 360;

    explicit AllResourcesDrawer(std::vector<SearchContext> contexts, QWidget* parent = nullptr);

    std::vector<QWidget*> rows() const { return m_rows; }

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<QWidget*> m_rows;
};

} // namespace ltt::creation
