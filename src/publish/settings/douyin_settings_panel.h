#pragma once

// The settings of a Douyin pending post: title, description with "@" and "#", cover, location,
// collection, whether viewers may save the video, who may see it, and when it goes out.

#include "publish/settings/douyin_panel_state.h"
#include "publish/settings/publish_content_state.h"
#include "publish/settings/settings_panel_frame.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ltt::publishers {
struct DouyinCollectionPage;
}

namespace ltt::publish {

struct VideoCoverServices;

class CollectionSelector;
class PublishLocationField;
class PublishTimeField;
class RadioGroupFieldBase;
class SpecialContentField;
class VideoCoverEditor;

// The creator-site lookups, each given the Cookie header of the post's first account.
struct DouyinPanelLookups {
    std::function<QCoro::Task<publishers::DouyinCollectionPage>(QString cookie, qint64 cursor)> collections;
    std::function<QCoro::Task<DropdownItems>(QString cookie, QString keyword)> locations;
    std::optional<ContentFieldLookups> content; // the description's; the site's when none
};
[[nodiscard]] DouyinPanelLookups douyinSiteLookups();

struct DouyinPanelOptions {
    std::optional<SendViewUpdate> send;
    std::optional<DouyinPanelLookups> lookups;
    std::shared_ptr<const VideoCoverServices> cover; // FFmpeg and the user's cloud space when none
};

class DouyinSettingsPanel : public SettingsPanelFrame {
    Q_OBJECT
public:
    DouyinSettingsPanel(ViewDouyinEntity post, workspace::ViewEntity view, std::shared_ptr<PublishIIBloc> bloc,
                        DouyinPanelOptions options = {}, QWidget* parent = nullptr);

    qint64 collectionCursor() const { return m_cursor; }
    const DouyinInitialEntries& initialEntries() const { return m_initial; }

    PublishTitleField* titleField() const { return m_title; }
    SpecialContentField* contentField() const { return m_content; }
    VideoCoverEditor* coverField() const { return m_cover; }
    PublishLocationField* locationField() const { return m_location; }
    CollectionSelector* collectionSelector() const { return m_collection; }
    RadioGroupFieldBase* saveField() const { return m_save; }
    RadioGroupFieldBase* visibilityField() const { return m_visibility; }
    PublishTimeField* timeField() const { return m_time; }

protected:
    QWidget* buildBody() override;
    void onNewPendingPost() override;

private:
    const ViewDouyinEntity& post() const;
    QCoro::Task<DropdownLookup> loadCollections();

    DouyinPanelLookups m_lookups;
    std::shared_ptr<const VideoCoverServices> m_coverServices;
    qint64 m_cursor = 0;
    DouyinInitialEntries m_initial;
    PublishTitleField* m_title = nullptr;
    SpecialContentField* m_content = nullptr;
    VideoCoverEditor* m_cover = nullptr;
    PublishLocationField* m_location = nullptr;
    CollectionSelector* m_collection = nullptr;
    RadioGroupFieldBase* m_save = nullptr;
    RadioGroupFieldBase* m_visibility = nullptr;
    PublishTimeField* m_time = nullptr;
};

} // namespace ltt::publish
