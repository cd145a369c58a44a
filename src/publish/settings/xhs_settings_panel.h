#pragma once

// The settings panel of a Xiaohongshu note: title, the note text with its topics, mentions and
// stickers, up to 18 images, the place (a point of interest of the main site), who may see the
// note and when it is published.

#include "publish/model/dropdown_item_model.h"
#include "publish/settings/article_settings_panel.h"
#include "publish/settings/publish_content_state.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ltt::publish {

class PublishLocationField;
class PublishTimeField;
class PublishTimePicker;
class RadioGroupFieldBase;
class SpecialContentField;

inline constexpr int kXhsMaximumImages = 18;

struct XhsPanelLookups {
    // The main site's place search with the first account's cookies when none; none: failed.
    std::function<QCoro::Task<DropdownLookup>(QString keyword)> places;
    // The note field's user and topic searches; the creator site's when none.
    std::optional<ContentFieldLookups> content;
    std::shared_ptr<PublishTimePicker> timePicker;
};

class XhsSettingsPanel : public ArticleSettingsPanel {
    Q_OBJECT
public:
    explicit XhsSettingsPanel(ArticlePanelSettings settings, XhsPanelLookups lookups = {}, QWidget* parent = nullptr);

    const DropdownItems& locationSelection() const { return m_place; }
    SpecialContentField* contentField() const;
    ImagePickerField* imageField() const { return m_images; }
    PublishLocationField* placeField() const { return m_placeField; }
    RadioGroupFieldBase* visibilityField() const { return m_visibility; }
    PublishTimeField* timeField() const { return m_time; }

protected:
    void buildRows(QWidget* body, QVBoxLayout* column) override;
    void onNewPendingPost() override;

private:
    void restoreXhsPoi();

    XhsPanelLookups m_lookups;
    DropdownItems m_place;
    QPointer<SpecialContentField> m_content;
    ImagePickerField* m_images = nullptr;
    PublishLocationField* m_placeField = nullptr;
    RadioGroupFieldBase* m_visibility = nullptr;
    PublishTimeField* m_time = nullptr;
};

} // namespace ltt::publish
