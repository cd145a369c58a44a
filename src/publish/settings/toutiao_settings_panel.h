#pragma once

// The settings panel of a Toutiao article: title, covers with their type, advertising, the
// creation statement (its labels from the back end's Toutiao configuration), the city and the
// authorship and micro-headline boxes.

#include "publish/model/dropdown_item_model.h"
#include "publish/settings/configured_article_panel.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

namespace ltt {
class CheckboxGroup;
class LabeledDropdown;
}

namespace ltt::publish {

class PublishLocationField;
class RadioGroupFieldBase;

// The statement keys in the order the list shows them, with the configuration's labels (empty
// without one).
[[nodiscard]] std::vector<std::pair<QString, QString>> toutiaoDeclarations(const std::optional<ToutiaoPublishConfig>& config);
// The key the list shows for a stored declaration: the stored one when it is a key, else "network".
[[nodiscard]] QString toutiaoDeclarationKey(const std::optional<QString>& stored);
// The stored city {"city", "city_code"}; none for "{}", an unreadable text or a missing text.
[[nodiscard]] std::optional<DropdownItemModel> toutiaoStoredCity(const std::optional<QString>& location);

struct ToutiaoPanelLookups {
    // The back end's configuration when none.
    std::function<QCoro::Task<std::optional<ToutiaoPublishConfig>>()> config;
    // The creator site's city list when none; none: the search failed.
    std::function<QCoro::Task<DropdownLookup>(QString keyword)> cities;
};

class ToutiaoSettingsPanel : public ConfiguredArticlePanel {
    Q_OBJECT
public:
    explicit ToutiaoSettingsPanel(ArticlePanelSettings settings, ToutiaoPanelLookups lookups = {}, QWidget* parent = nullptr);

    const DropdownItems& locationSelection() const { return m_city; }
    ImagePickerField* coverField() const { return m_cover; }
    RadioGroupFieldBase* advertisingField() const { return m_advertising; }
    LabeledDropdown* declarationField() const { return statementDropdown(); }
    PublishLocationField* cityField() const { return m_cityField; }
    CheckboxGroup* claimField() const { return m_claims; }
    CheckboxGroup* microHeadlineField() const { return m_microHeadline; }

protected:
    void buildRows(QWidget* body, QVBoxLayout* column) override;
    [[nodiscard]] std::vector<std::pair<QString, QString>> statements(const std::optional<PlatformPublishConfig>& config) const override;
    void onNewPendingPost() override;

private:
    void restoreToutiaoCity();

    ToutiaoPanelLookups m_lookups;
    DropdownItems m_city;
    ImagePickerField* m_cover = nullptr;
    RadioGroupFieldBase* m_advertising = nullptr;
    PublishLocationField* m_cityField = nullptr;
    CheckboxGroup* m_claims = nullptr;
    CheckboxGroup* m_microHeadline = nullptr;
};

} // namespace ltt::publish
