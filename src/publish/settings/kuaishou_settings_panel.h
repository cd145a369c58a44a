#pragma once

// The settings of a Kuaishou pending post: description with "@" and "#", cover, location,
// collection, the content domain ("领域", two levels), who may see the video and when it goes
// out. The personalisation heading offers no switches; the stored flags stay as they are.

#include "publish/settings/kuaishou_panel_state.h"
#include "publish/settings/publish_content_state.h"
#include "publish/settings/settings_panel_frame.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ltt::publish {

struct VideoCoverServices;

class CollectionSelector;
class PublishLocationField;
class PublishTimeField;
class RadioGroupFieldBase;
class SelectField;
class SpecialContentField;
class VideoCoverEditor;

// The creator-site lookups, each given the Cookie header of the post's first account; the
// collections and locations may raise.
struct KuaishouPanelLookups {
    std::function<QCoro::Task<DropdownItems>(QString cookie)> collections;
    std::function<QCoro::Task<DropdownItems>(QString cookie, QString keyword)> locations;
    std::function<QCoro::Task<SelectOptions>(QString cookie)> domains;
    std::optional<ContentFieldLookups> content;
};
[[nodiscard]] KuaishouPanelLookups kuaishouSiteLookups();

struct KuaishouPanelOptions {
    std::optional<SendViewUpdate> send;
    std::optional<KuaishouPanelLookups> lookups;
    std::shared_ptr<const VideoCoverServices> cover; // FFmpeg and the user's cloud space when none
};

class KuaishouSettingsPanel : public SettingsPanelFrame {
    Q_OBJECT
public:
    KuaishouSettingsPanel(ViewKuaishouEntity post, workspace::ViewEntity view, std::shared_ptr<PublishIIBloc> bloc,
                          KuaishouPanelOptions options = {}, QWidget* parent = nullptr);

    const KuaishouInitialEntries& initialEntries() const { return m_initial; }

    SpecialContentField* contentField() const { return m_content; }
    VideoCoverEditor* coverField() const { return m_cover; }
    PublishLocationField* locationField() const { return m_location; }
    CollectionSelector* collectionSelector() const { return m_collection; }
    SelectField* domainField() const { return m_domain; }
    QWidget* personalisationHeading() const { return m_heading; }
    RadioGroupFieldBase* visibilityField() const { return m_visibility; }
    PublishTimeField* timeField() const { return m_time; }

protected:
    QWidget* buildBody() override;
    void onNewPendingPost() override;

private:
    const ViewKuaishouEntity& post() const;

    KuaishouPanelLookups m_lookups;
    std::shared_ptr<const VideoCoverServices> m_coverServices;
    KuaishouInitialEntries m_initial;
    SpecialContentField* m_content = nullptr;
    VideoCoverEditor* m_cover = nullptr;
    PublishLocationField* m_location = nullptr;
    CollectionSelector* m_collection = nullptr;
    SelectField* m_domain = nullptr;
    QWidget* m_heading = nullptr;
    RadioGroupFieldBase* m_visibility = nullptr;
    PublishTimeField* m_time = nullptr;
};

} // namespace ltt::publish
