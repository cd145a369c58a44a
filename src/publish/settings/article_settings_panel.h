#pragma once

// What the settings panels of the article platforms (Baijiahao, Toutiao, Xiaohongshu, Zhihu)
// share: one column 400 wide of rows a panel builds once from its pending post, and the media
// operations of its cover fields, after each of which the holder reloads the post.

#include "publish/image_picker_field.h"
#include "publish/settings/pending_post_panel.h"

#include <functional>
#include <vector>

class QVBoxLayout;

namespace ltt::publish {

struct ArticlePanelMetrics {
    static constexpr int kWidth = 400;
    static constexpr int kFieldWidth = 360;
    static constexpr int kRowSpacing = 16;
    static constexpr int kPadding = 20;
};

struct ArticlePanelSettings {
    PendingPost post;
    workspace::ViewEntity view;
    SendViewUpdate send;
    // Asks the holder for the post afresh after a media change; an empty update through `send`
    // when none.
    std::function<void(const PendingPost&)> reload;
    ImagePickerServices imageServices;
};

// The media of the post as a cover field shows them: in sort order, slot j the medium whose
// sort order is j (a gap closes up).
[[nodiscard]] std::vector<ImageEntry> pendingPostImages(const PendingPost& post);

class ArticleSettingsPanel : public PendingPostPanel {
    Q_OBJECT
public:
    ~ArticleSettingsPanel() override;

protected:
    ArticleSettingsPanel(ArticlePanelSettings settings, QWidget* parent);

    // Adds the rows for the current post; the previous rows are gone by then.
    virtual void buildRows(QWidget* body, QVBoxLayout* column) = 0;

    void rebuild() override;
    [[nodiscard]] QString cookie() const;
    // The field settings every cover field of these panels shares: the media operations of the
    // post's platform, its images, editable and replaceable, signed addresses.
    [[nodiscard]] ImagePickerFieldSettings coverFieldSettings() const;
    [[nodiscard]] PublishTitleFieldSettings titleFieldSettings(const QString& hintKey, int maxLength) const;

private:
    std::function<void(const PendingPost&)> m_reload;
    ImagePickerServices m_imageServices;
    QVBoxLayout* m_outer;
};

} // namespace ltt::publish
