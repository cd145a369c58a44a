#pragma once

// The settings panel of a Baijiahao article: its title, the cover set with its type, the
// vertical cover and the category path ("cate_d1" to "cate_d3") from the creator site.

#include "publish/controls/select_field.h"
#include "publish/settings/article_settings_panel.h"

#include <optional>

namespace ltt::publish {

class PublishTitleField;

// The update a category choice at `level` (0 to 2) makes of the stored path: the level set, the
// deeper ones null; none when the level holds that value already. {"categorys": JSON text}.
[[nodiscard]] std::optional<Json> bjhCategoryChoiceUpdate(const std::optional<QString>& categorys, const Json& value, int level);
// The update a cleared level makes: that level and the deeper ones null where they hold a
// value; none when none does.
[[nodiscard]] std::optional<Json> bjhCategoryResetUpdate(const std::optional<QString>& categorys, int level);
// The stored path as the category field's first selection: each level with a value, the value
// as its label; no choice at all when the text is no JSON object.
[[nodiscard]] std::optional<SelectChoices> bjhStoredCategories(const std::optional<QString>& categorys);

struct BjhPanelLookups {
    // The creator site's category tree with the cookies of the post's first account when none.
    std::function<QCoro::Task<std::optional<SelectOptions>>(QString cookie)> categories;
};

class BjhSettingsPanel : public ArticleSettingsPanel {
    Q_OBJECT
public:
    explicit BjhSettingsPanel(ArticlePanelSettings settings, BjhPanelLookups lookups = {}, QWidget* parent = nullptr);

    PublishTitleField* titleField() const { return m_title; }
    ImagePickerField* coverField() const { return m_cover; }
    ImagePickerField* verticalCoverField() const { return m_vertical; }
    SelectField* categoryField() const { return m_category; }

    void chooseCategory(const SelectOption& option, int level);
    void resetCategory(int level);

protected:
    void buildRows(QWidget* body, QVBoxLayout* column) override;
    void showRefusals() override;

private:
    BjhPanelLookups m_lookups;
    PublishTitleField* m_title = nullptr;
    ImagePickerField* m_cover = nullptr;
    ImagePickerField* m_vertical = nullptr;
    SelectField* m_category = nullptr;
};

} // namespace ltt::publish
