#pragma once

// Below the editor of the publish page: what belongs to the workspace view itself rather than
// to a platform's pending post. An article has its common cover (one, three or no images); a
// video has its title, description and cover. Every change goes to the back end and comes back
// through the view list's refresh: the article's section is made anew from the stored view, the
// video's cover follows it in place, so a cover dialog open meanwhile is not closed under the user.

#include "editor/editor_page.h"
#include "models/json.h"
#include "publish/image_picker_field.h"
#include "publish/video_cover_editor.h"
#include "workspace/view_entity.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ltt::editor {
class EditorState;
}

namespace ltt::workspace {
class DocumentService;
class ViewListBloc;
}

namespace ltt::publish {

struct CoverMediaSectionArgs;
class WorkTitleField;

struct CoverMediaSectionOptions {
    std::shared_ptr<workspace::ViewListBloc> views;
    std::shared_ptr<workspace::DocumentService> documents;
    ImagePickerServices services;  // the cover pickers' file dialog, uploads, cache and cloud picker
    VideoCoverEditor::Options videoCover; // its capture, player and upload; the rest is the panel's
    editor::EditorPageOptions editor;     // the description editor's
};

// The view's cover and media requests; on success the list reloads the view.
class ViewMediaRequests {
public:
    ViewMediaRequests(workspace::ViewEntity view, std::shared_ptr<workspace::ViewListBloc> views);

    // Whether the back end took it.
    [[nodiscard]] QCoro::Task<bool> setCoverType(CoverType type) const;
    // The new row's id; none when refused or when the answer holds no row.
    [[nodiscard]] QCoro::Task<std::optional<QString>> addImage(QString url, std::optional<int> sortOrder) const;
    [[nodiscard]] QCoro::Task<bool> replaceImage(std::optional<QString> id, QString url, std::optional<int> sortOrder) const;
    [[nodiscard]] QCoro::Task<bool> removeImage(QString id) const;

private:
    [[nodiscard]] QCoro::Task<Result<ApiResponse>> post(QString path, Json body) const;

    workspace::ViewEntity m_view;
    std::shared_ptr<workspace::ViewListBloc> m_views;
};

// The view's images in list order, as the cover pickers take them.
std::vector<ImageEntry> viewImages(const workspace::ViewEntity& view);

class ArticleCoverPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPickerWidth = 400;
    static constexpr int kTileWidth = 133;
    static constexpr int kTileHeight = 100;
    static constexpr int kBaseHeight = 48;
    static constexpr int kCustomCount = 5;

    ArticleCoverPanel(workspace::ViewEntity view, CoverMediaSectionOptions options, QWidget* parent = nullptr);
    ImagePickerField* picker() const { return m_picker; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ImagePickerField* m_picker;
};

class VideoMediaPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDescriptionHeight = 220;

    VideoMediaPanel(editor::EditorState& state, workspace::ViewEntity view, CoverMediaSectionOptions options,
                    QWidget* parent = nullptr);
    WorkTitleField* titleField() const { return m_title; }
    VideoCoverEditor* coverField() const { return m_cover; }
    QWidget* description() const { return m_description; }
    // A stored change of the view it shows: the cover follows in place (its open "封面编辑"
    // stays); false for another video, which needs a panel of its own.
    bool showStoredView(const workspace::ViewEntity& view);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    WorkTitleField* m_title;
    QWidget* m_description;
    VideoCoverEditor* m_cover;
    QString m_videoPath;
};

// The article panel, centred, for an "article" view; the video panel for a "video" view;
// nothing for any other.
class CoverMediaSection : public QWidget {
    Q_OBJECT
public:
    CoverMediaSection(editor::EditorState& state, const workspace::ViewEntity& view, CoverMediaSectionOptions options,
                      QWidget* parent = nullptr);
    ArticleCoverPanel* articlePanel() const { return m_article; }
    VideoMediaPanel* videoPanel() const { return m_video; }
    // Whether the section took a stored change of its view in place; false when it must be made anew.
    bool showStoredView(const workspace::ViewEntity& view);

private:
    QString m_viewId;
    QString m_viewType;
    ArticleCoverPanel* m_article = nullptr;
    VideoMediaPanel* m_video = nullptr;
};

// Fills the publish page's cover and media slot; `options` are the defaults of every section
// (the views and documents come from the page).
void installCoverMediaSection(CoverMediaSectionOptions options = {});

} // namespace ltt::publish
