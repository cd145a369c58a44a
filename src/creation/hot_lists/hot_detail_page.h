#pragma once

// A hot topic's web page (the page of "/my/hot_detail") in an embedded browser, under a title
// bar with "收藏" and "AI 创作". Only http and https addresses are loaded: anything else is
// shown as "无效的链接".

#include "creation/hot_lists/hot_records.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QStackedWidget;

namespace ltt::desktop {
class EmbeddedBrowserController;
}

namespace ltt::hotlists {

// An address the page may load: http or https with a host.
bool isLoadableTopicUrl(const QString& url);

class HotDetailPage : public QWidget {
    Q_OBJECT
public:
    // `item` holds a HotItemPtr or a HotCollectionPtr.
    explicit HotDetailPage(const QVariant& item, QWidget* parent = nullptr);
    ~HotDetailPage() override;

    // "progress", "browser" or "invalid".
    QString shownState() const;
    bool offersFavourite() const { return m_favouriteButton != nullptr; }
    bool offersHandOff() const { return m_handOff != nullptr; }
    QWidget* favouriteButton() const { return m_favouriteButton; }
    QWidget* handOffButton() const { return m_handOff; }
    desktop::EmbeddedBrowserController* browser() const { return m_browser; }
    bool browserReady() const { return m_ready; }

Q_SIGNALS:
    void browserSetUpEnded(bool ready);

private:
    void setUpBrowser();
    void applyTheme();

    HotTopic m_topic;
    bool m_loadable = false;
    bool m_ready = false;
    desktop::EmbeddedBrowserController* m_browser = nullptr;
    QPointer<QWidget> m_view;
    QWidget* m_bar;
    QWidget* m_favouriteButton = nullptr;
    QWidget* m_handOff = nullptr;
    QStackedWidget* m_body;
    QWidget* m_progress;
    QWidget* m_invalid = nullptr;
    QWidget* m_titleLabel = nullptr;
};

} // namespace ltt::hotlists
