#pragma once

// The page of "/creationII": the workspace's views as a grid, or as a list beside the content
// area, as the appearance settings say; once a run has started, its result view.

#include "publish/page/publish_content_panel.h"
#include "shell/route_extra_receiver.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace ltt {
class AppearanceSettingsCubit;
}

namespace ltt::workspace {
class ViewListBloc;
}

namespace ltt::publish {

class PublishIIBloc;

struct CreationIIPageOptions {
    // The window's holders; the nearest ones above the page once it is shown when none.
    std::shared_ptr<workspace::ViewListBloc> views;
    std::shared_ptr<AppearanceSettingsCubit> appearance;
    // The page's own holder; a new one when none.
    std::shared_ptr<PublishIIBloc> publish;
    PublishContentPanelOptions content;
};

class CreationIIPage : public QWidget, public RouteReentryReceiver {
    Q_OBJECT
public:
    enum class Shows { nothing, result, grid, list };

    explicit CreationIIPage(CreationIIPageOptions options = {}, QWidget* parent = nullptr);
    ~CreationIIPage() override;

    Shows shows() const { return m_shows; }
    const std::shared_ptr<PublishIIBloc>& publishBloc() const { return m_options.publish; }
    QWidget* shown() const { return m_shown; }

    // Opened again while shown: after a publish has started, the page starts afresh as leaving
    // and coming back does (the run goes on under its holder), so the workspace shows again.
    void routeReentered() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void attach();
    void choose();
    // The view list gives its room up to the content when both do not fit side by side.
    void placeList();
    void openView(const workspace::ViewEntity& view);
    void takePublishHolder(std::shared_ptr<PublishIIBloc> publish);

    CreationIIPageOptions m_options;
    Shows m_shows = Shows::nothing;
    bool m_listShown = false;
    QWidget* m_shown = nullptr;
    // The list column and its divider; null when the list is not chosen.
    QPointer<QWidget> m_list;
    QPointer<QWidget> m_listDivider;
    QPointer<PublishContentPanel> m_content;
    bool m_attached = false;
    QMetaObject::Connection m_publishSubscription;
};

// Makes CreationIIPage the page of the publishing route. Once per process, after the editor's
// installation.
void installPublishPage();

} // namespace ltt::publish
