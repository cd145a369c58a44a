#pragma once

// The five-page guide to planned creation, shown over the page on the first visit. It reads and
// writes no settings: it only closes, through "跳过引导", "开始使用" or the last page's button.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QStackedWidget;

namespace ltt {
class AppText;
}

namespace ltt::tasks::planned {

struct GuidePage {
    QString title;
    QString subtitle;
    QString icon;
    QStringList images;
    QStringList features;
    QStringList steps;
    std::optional<QString> actionLabel;
    bool closingPage = false;
    QColor accentColor;
};

const std::vector<GuidePage>& guidePages();

// What image `index` of a carousel shows as its caption: "功能说明 2/3" and the feature for it
// (the last feature stands for the rest, none gives an empty text).
QString guideCaptionTitle(int index, int count);
QString guideCaptionText(const GuidePage& page, int index);

class PlannedCreationGuide : public QWidget {
    Q_OBJECT
public:
    explicit PlannedCreationGuide(QWidget* parent = nullptr);

    int currentPage() const { return m_index; }
    void goToPage(int index);
    void next();
    void previous();
    void skip();
    bool showsSkip() const;
    bool showsPrevious() const;
    QString mainButtonText() const;
    // The height of the current page's image pane in the narrow layout, 0 in the wide one.
    int imagePaneHeight() const;
    int horizontalInset() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuildPage();
    void close();

    int m_index = 0;
    bool m_narrow = false;
    QWidget* m_pageHost;
    QWidget* m_skip;
    QWidget* m_previous;
    QWidget* m_main;
    ltt::AppText* m_mainLabel;
    QWidget* m_dots;
    int m_imagePaneHeight = 0;
};

} // namespace ltt::tasks::planned
