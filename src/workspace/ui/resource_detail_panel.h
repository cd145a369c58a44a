#pragma once

// The right-hand quarter of the files page: a hint while nothing is selected, the details of
// one resource (preview, name, size, picture size, date, delete and download), or a fanned
// stack and the count and total size of several. The picture sizes it finds are kept for the
// life of the panel.

#include "workspace/user_resource.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <set>

class QVBoxLayout;

namespace ltt {
class AppText;
}

namespace ltt::workspace {

class ImageCacheManager;

class ResourceDetailPanel : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const UserResourceList&)> remove;   // after the user confirmed
        std::function<void(const UserResourceList&)> download;
    };

    ResourceDetailPanel(std::shared_ptr<ImageCacheManager> manager, Actions actions, QWidget* parent = nullptr);

    // Rebuilds only when the selection differs from the one shown.
    void setSelection(const UserResourceList& selection);
    const UserResourceList& selection() const { return m_selection; }

    // The size text of an image resource: the one found, else "加载中..." (and a probe starts).
    QString imageSizeText(const UserResourcePtr& resource);
    bool isProbing(const QString& id) const { return m_probing.count(id) > 0; }
    void setProbeTimeoutMs(int ms) { m_probeTimeoutMs = ms; }

    // What the panel shows now, for tests: the texts of its labels in order.
    QStringList shownTexts() const;
    QWidget* deleteButton() const { return m_deleteButton; }
    QWidget* downloadButton() const { return m_downloadButton; }
    int stackedCards() const { return m_stackedCards; }

Q_SIGNALS:
    void sizeTextChanged(const QString& id, const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    void buildEmpty();
    void buildSingle(const UserResourcePtr& resource);
    void buildSeveral();
    QWidget* buildActions(bool scrollable);
    void probeImageSize(const UserResourcePtr& resource);
    void storeSize(const QString& id, const QString& text);

    std::shared_ptr<ImageCacheManager> m_manager;
    Actions m_actions;
    UserResourceList m_selection;
    bool m_built = false;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_layout;
    AppText* m_sizeValue = nullptr;
    QString m_sizeValueId;
    QWidget* m_deleteButton = nullptr;
    QWidget* m_downloadButton = nullptr;
    int m_stackedCards = 0;
    std::map<QString, QString> m_sizeTexts;
    std::set<QString> m_probing;
    int m_probeTimeoutMs;
};

} // namespace ltt::workspace
