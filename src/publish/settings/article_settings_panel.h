#pragma once

// What the settings panels of the article platforms (Baijiahao, Toutiao, Xiaohongshu, Zhihu)
// share: one column 400 wide whose rows a panel builds from its pending post, rebuilt whenever
// the publish holder hands over a changed post, the view updates it sends, and the media
// operations of its cover fields, after each of which the holder reloads the post.

#include "publish/image_picker_field.h"
#include "publish/model/pending_post_records.h"
#include "publish/controls/publish_title_field.h"
#include "workspace/view_entity.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace ltt::publish {

class PublishIIBloc;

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

class ArticleSettingsPanel : public QWidget {
    Q_OBJECT
public:
    ~ArticleSettingsPanel() override;

    const PendingPost& pendingPost() const { return m_settings.post; }
    const workspace::ViewEntity& view() const { return m_settings.view; }
    // The stored post after each state of the holder; a different one rebuilds the rows.
    void setPendingPost(const PendingPost& post);
    // Follows the holder's states of this panel's post from now on.
    void follow(const std::shared_ptr<PublishIIBloc>& bloc, const QString& platform);
    // The column of rows now shown.
    QWidget* body() const { return m_body; }

Q_SIGNALS:
    void rebuilt();

protected:
    ArticleSettingsPanel(ArticlePanelSettings settings, QWidget* parent);

    // Adds the rows for the current post; the previous rows are gone by then.
    virtual void buildRows(QWidget* body, QVBoxLayout* column) = 0;
    // Runs before each rebuild for another post (the panels restore their choices here).
    virtual void pendingPostReplaced() {}

    void rebuild();
    void send(const Json& data) const;
    [[nodiscard]] QString cookie() const;
    // The field settings every cover field of these panels shares: the media operations of the
    // post's platform, its images, editable and replaceable, signed addresses.
    [[nodiscard]] ImagePickerFieldSettings coverFieldSettings() const;
    [[nodiscard]] PublishTitleFieldSettings titleFieldSettings(const QString& hintKey, int maxLength) const;

private:
    ArticlePanelSettings m_settings;
    QVBoxLayout* m_outer;
    QPointer<QWidget> m_body;
};

} // namespace ltt::publish
