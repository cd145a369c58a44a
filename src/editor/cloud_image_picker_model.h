#pragma once

// What the image block's cloud picker runs on: its own resource list holder showing pictures,
// the storage domain that makes a picked object's address, and paging while its list scrolls.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace ltt::workspace {
class CloudStorageService;
class ImageCacheManager;
class UserResourceBloc;
struct UserResource;
}

namespace ltt::editor {

class CloudImagePickerModel : public QObject {
    Q_OBJECT
public:
    // Within this many logical pixels of the list's end the next page is asked for.
    static constexpr double kLoadMoreDistance = 100;

    explicit CloudImagePickerModel(std::shared_ptr<workspace::CloudStorageService> storage, QObject* parent = nullptr);
    ~CloudImagePickerModel() override;

    [[nodiscard]] workspace::UserResourceBloc& resources() const { return *m_bloc; }
    [[nodiscard]] std::shared_ptr<workspace::ImageCacheManager> cacheManager() const { return m_cacheManager; }
    [[nodiscard]] bool domainLoaded() const { return m_domainLoaded; }
    [[nodiscard]] const QString& storageDomain() const { return m_domain; }
    // The storage domain, "/" and the resource's object key.
    [[nodiscard]] QString addressOf(const workspace::UserResource& resource) const;

    // The list's scroll position and its greatest extent.
    void scrolled(double position, double maximum);
    void search(const QString& query);
    void close();

Q_SIGNALS:
    // The cache manager or the storage domain arrived.
    void changed();

private:
    std::shared_ptr<workspace::CloudStorageService> m_storage;
    std::unique_ptr<workspace::UserResourceBloc> m_bloc;
    std::shared_ptr<workspace::ImageCacheManager> m_cacheManager;
    QString m_domain;
    bool m_domainLoaded = false;
};

} // namespace ltt::editor
