#pragma once

// The content area of the publish page: the selected view of the workspace list, opened in the
// block editor (an article under its toolbar and title) or shown as a video preview, each edit
// saved locally at once; the cover and media section below and the side panel on the right, as
// the appearance settings say.

#include "editor/editor_page.h"
#include "models/json.h"
#include "publish/publish_video_field.h"
#include "workspace/view_entity.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace ltt {
class AppearanceSettingsCubit;
struct AppearanceSettingsState;
}

namespace ltt::editor {
class EditorState;
struct TransactionEvent;
}

namespace ltt::workspace {
class DocumentService;
class ViewListBloc;
struct ViewsState;
}

namespace ltt::publish {

class AccountPicker;
class AutoPublishRun;
class PublishIIBloc;
class WorkTitleField;

using PublishFinished = std::function<void(bool success, const QStringList& messages)>;

// What the side panel of the content area is made from.
struct PublishSidePanelArgs {
    workspace::ViewEntity view;
    std::optional<QStringList> accountIds; // articles only
    PublishFinished onFinished;            // articles only
    std::shared_ptr<PublishIIBloc> bloc;
    QWidget* parent = nullptr;
};

// What the cover and media section below the editor is made from.
struct CoverMediaSectionArgs {
    editor::EditorState& state;
    workspace::ViewEntity view;
    std::shared_ptr<workspace::ViewListBloc> views;
    std::shared_ptr<workspace::DocumentService> documents;
    QWidget* parent = nullptr;
};

// The places other parts of publishing fill: the side panel with the account picker (the
// publish bar alone until then) and the cover and media section (none until then).
struct PublishContentSlots {
    std::function<QWidget*(const PublishSidePanelArgs&)> sidePanel;
    std::function<QWidget*(const CoverMediaSectionArgs&)> coverMediaSection;
    // Whether the section shows a stored change of its view in place; it is made anew when not.
    std::function<bool(QWidget* section, const workspace::ViewEntity& view)> showStoredMedia;
};
PublishContentSlots& publishContentSlots();

// The side panel: it selects the view in the holder and shows the account picker; given account
// ids, it starts publishing the view without the user. The panel is made anew with every build
// of the content area, so that run belongs to the view id, not to the panel (AutoPublishRuns).
class PublishSidePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    explicit PublishSidePanel(const PublishSidePanelArgs& args);

    AccountPicker* picker() const { return m_picker; }
    // The automatic run of the view while it lives; null without account ids.
    const std::shared_ptr<AutoPublishRun>& autoPublishRun() const { return m_run; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AccountPicker* m_picker = nullptr;
    std::shared_ptr<AutoPublishRun> m_run;
};

// The video media of a view: the first of its media of type "video".
std::optional<workspace::ViewMedia> videoMediaOf(const workspace::ViewEntity& view);

struct PublishContentPanelOptions {
    // The holders; the nearest ones provided above the panel once it is shown when none.
    std::shared_ptr<workspace::ViewListBloc> views;
    std::shared_ptr<AppearanceSettingsCubit> appearance;
    std::shared_ptr<PublishIIBloc> publish;
    std::shared_ptr<workspace::DocumentService> documents;
    // Given when a planned task publishes an article without the user.
    std::optional<QStringList> accountIds;
    // The one view the panel shows, whatever the list selects: a planned task's own article,
    // which must not follow the user to another view (nor publish that one to its accounts).
    std::optional<QString> viewId;
    PublishFinished onFinished;
    editor::EditorPageOptions editor;
    // The system's file dialog for video files when none; "" when cancelled.
    std::function<QString()> pickVideoFile;
    PublishVideoField::Options videoField;
};

class PublishContentPanel : public QWidget {
    Q_OBJECT
public:
    explicit PublishContentPanel(PublishContentPanelOptions options = {}, QWidget* parent = nullptr);
    ~PublishContentPanel() override;

    const std::optional<workspace::ViewEntity>& shownView() const { return m_shown; }
    editor::EditorState* editorState() const { return m_state.get(); }
    QString openedViewId() const { return m_openedId; }
    int buildCount() const { return m_builds; }
    QWidget* body() const { return m_body; }
    // The narrowest the shown content goes without cutting anything (the cover box, the side
    // panel's fields); the panel scrolls sideways when it is given less.
    int contentMinimumWidth() const;
    WorkTitleField* titleField() const { return m_title; }

    // The upload box's action and the video field's report.
    QCoro::Task<> pickAndAddVideo();
    QCoro::Task<> onVideoChanged(QVariantMap info);

Q_SIGNALS:
    void viewOpened(const QString& viewId);
    // The content was built anew; its minimum width may have changed.
    void contentBuilt();
    // An edit has been stored locally and handed to the view list (ok), or could not be (not ok).
    void saved(const QString& viewId, bool ok);
    void mediaRequestFinished(bool ok);
    // A chosen video file was refused before it became the view's media.
    void videoRefused(const QString& path, const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void attach();
    void onViews(const workspace::ViewsState& state);
    void onAppearance(const AppearanceSettingsState& state);
    QCoro::Task<> open(workspace::ViewEntity view);
    void build();
    // The view's own column, left of the side panel: title, editor and cover section, or the
    // video and its cover section.
    QWidget* buildArticleColumn(QWidget* parent);
    QWidget* buildVideoColumn(QWidget* parent);
    // A change of the shown view's media other than its video: only the cover and media section
    // shows it, so only the section is made anew; the editor and the side panel (the settings
    // panel being worked in, its lookups and its cover) stay. False when the rest must go too.
    bool replaceMediaSectionOnly();
    // The cover and media section for the shown view, added to `column`; none without the slot.
    void addMediaSection(QVBoxLayout* column, QWidget* parent);
    QWidget* sidePanel(bool forArticle, QWidget* parent);
    void onTransaction(const editor::TransactionEvent& event);
    QCoro::Task<> saveLoop();
    // A document with no block gets an empty paragraph with the caret; one ending in a block
    // without text gets an empty paragraph after it.
    void keepParagraphAtEnd();
    void refreshShownView();
    // One of the two media requests; on success the list reloads the view with its media.
    QCoro::Task<> postMedia(QString path, Json body, workspace::ViewEntity view);

    PublishContentPanelOptions m_options;
    std::optional<workspace::ViewEntity> m_shown;
    std::optional<workspace::ViewEntity> m_lastSelected;
    // The view the editor's document belongs to, as it was when it was opened.
    std::optional<workspace::ViewEntity> m_subscribed;
    std::unique_ptr<editor::EditorState> m_state;
    QString m_openedId;
    QString m_openingId;
    QWidget* m_body = nullptr;
    QScrollArea* m_frame = nullptr; // holds m_body
    WorkTitleField* m_title = nullptr; // inside m_body, reset with it
    QWidget* m_side = nullptr;
    QString m_sideKey; // what the column and side panel were made for: the view, its type, its video
    QVBoxLayout* m_sectionColumn = nullptr; // the column the cover and media section ends
    QWidget* m_section = nullptr;
    bool m_bottomShown = true;
    bool m_rightShown = true;
    bool m_attached = false;
    bool m_saving = false;
    bool m_dirty = false;
    quint64 m_generation = 0;
    int m_builds = 0;
};

} // namespace ltt::publish
