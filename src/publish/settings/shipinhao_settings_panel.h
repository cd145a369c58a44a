#pragma once

// The settings of a WeChat Channels pending post: short title, description with "@", cover,
// location, activity, collection and when it goes out. Collections are asked page by page from
// the panel's page number, which a choice, a clearing and a refresh set back to 1.

#include "publish/settings/publish_content_state.h"
#include "publish/settings/settings_panel_frame.h"
#include "publish/settings/shipinhao_panel_state.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ltt::publish {

struct VideoCoverServices;

class CollectionSelector;
class PublishLocationField;
class PublishLookupField;
class PublishTimeField;
class SpecialContentField;
class VideoCoverEditor;

// The creator-site lookups, each given the Cookie header of the post's first account: the
// collection items of a page, and the whole answers of the two searches.
struct ShipinhaoPanelLookups {
    std::function<QCoro::Task<DropdownItems>(QString cookie, int page)> collections;
    std::function<QCoro::Task<Json>(QString cookie, QString keyword)> events;
    std::function<QCoro::Task<Json>(QString cookie, QString keyword)> locations;
    std::optional<ContentFieldLookups> content;
};
[[nodiscard]] ShipinhaoPanelLookups shipinhaoSiteLookups();

struct ShipinhaoPanelOptions {
    std::optional<SendViewUpdate> send;
    std::optional<ShipinhaoPanelLookups> lookups;
    std::shared_ptr<const VideoCoverServices> cover; // FFmpeg and the user's cloud space when none
};

class ShipinhaoSettingsPanel : public SettingsPanelFrame {
    Q_OBJECT
public:
    ShipinhaoSettingsPanel(ViewShipinhaoEntity post, workspace::ViewEntity view, std::shared_ptr<PublishIIBloc> bloc,
                           ShipinhaoPanelOptions options = {}, QWidget* parent = nullptr);

    int pageCursor() const { return m_pageCursor; }
    const ShipinhaoSelections& selections() const { return m_selections; }

    PublishTitleField* titleField() const { return m_title; }
    SpecialContentField* contentField() const { return m_content; }
    VideoCoverEditor* coverField() const { return m_cover; }
    PublishLocationField* locationField() const { return m_location; }
    PublishLookupField* eventField() const { return m_event; }
    CollectionSelector* collectionSelector() const { return m_collection; }
    PublishTimeField* timeField() const { return m_time; }

    QCoro::Task<DropdownLookup> loadShipinhaoCollections();
    QCoro::Task<DropdownLookup> loadMoreShipinhaoCollections();
    QCoro::Task<DropdownLookup> refreshShipinhaoCollections();

protected:
    QWidget* buildBody() override;
    void onNewPendingPost() override;

private:
    const ViewShipinhaoEntity& post() const;
    QCoro::Task<DropdownLookup> loadPage();

    ShipinhaoPanelLookups m_lookups;
    std::shared_ptr<const VideoCoverServices> m_coverServices;
    int m_pageCursor = 1;
    ShipinhaoSelections m_selections;
    PublishTitleField* m_title = nullptr;
    SpecialContentField* m_content = nullptr;
    VideoCoverEditor* m_cover = nullptr;
    PublishLocationField* m_location = nullptr;
    PublishLookupField* m_event = nullptr;
    CollectionSelector* m_collection = nullptr;
    PublishTimeField* m_time = nullptr;
};

} // namespace ltt::publish
