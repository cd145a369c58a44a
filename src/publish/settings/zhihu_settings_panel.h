#pragma once

// The settings panel of a Zhihu article: title, cover, the creation statement (its labels from
// the back end's Zhihu configuration), the question the article answers and up to three topics.

#include "publish/controls/multi_select_field.h"
#include "publish/model/dropdown_item_model.h"
#include "publish/settings/configured_article_panel.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

namespace ltt {
class LabeledDropdown;
}

namespace ltt::publish {

class PublishLookupField;

// The statement keys in the order the list shows them, with the configuration's labels.
[[nodiscard]] std::vector<std::pair<QString, QString>> zhihuStatements(const std::optional<ZhihuPublishConfig>& config);
// The stored declaration when it is a key, else "no".
[[nodiscard]] QString zhihuStatementKey(const QString& stored);
// The toast of a topic field's error code; empty for another code.
[[nodiscard]] QString zhihuTopicErrorText(int code);

struct ZhihuPanelLookups {
    std::function<QCoro::Task<std::optional<ZhihuPublishConfig>>()> config;
    // The main site's question search when none; never fails (an empty list instead).
    std::function<QCoro::Task<DropdownLookup>(QString keyword)> questions;
    // The configuration's topic search when none; none: the search failed.
    MultiSelectSearch topics;
};

class ZhihuSettingsPanel : public ConfiguredArticlePanel {
    Q_OBJECT
public:
    explicit ZhihuSettingsPanel(ArticlePanelSettings settings, ZhihuPanelLookups lookups = {}, QWidget* parent = nullptr);

    const DropdownItems& questionSelection() const { return m_question; }
    ImagePickerField* coverField() const { return m_cover; }
    LabeledDropdown* statementField() const { return statementDropdown(); }
    PublishLookupField* questionField() const { return m_questionField; }
    MultiSelectField* topicField() const { return m_topics; }

    [[nodiscard]] QCoro::Task<DropdownLookup> searchZhihuQuestions(QString keyword) const;
    [[nodiscard]] QCoro::Task<std::optional<MultiSelectOptions>> searchZhihuTopics(QString keyword) const;

protected:
    void buildRows(QWidget* body, QVBoxLayout* column) override;
    [[nodiscard]] std::vector<std::pair<QString, QString>> statements(const std::optional<PlatformPublishConfig>& config) const override;
    void onNewPendingPost() override;

private:
    void restoreZhihuQuestion();

    ZhihuPanelLookups m_lookups;
    DropdownItems m_question;
    ImagePickerField* m_cover = nullptr;
    PublishLookupField* m_questionField = nullptr;
    MultiSelectField* m_topics = nullptr;
};

} // namespace ltt::publish
