#include "publish/settings/settings_panel_frame.h"

#include "publish/state/publish_bloc.h"

#include <nlohmann/json.hpp>

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ltt::publish {

Json publishTimeUpdate(bool immediately, const std::optional<QString>& time)
{
    if (immediately)
        return Json {{"immediatelyPublish", true}};
    return Json {{"immediatelyPublish", false}, {"delayAt", time.value_or(QString()).toStdString()}};
}

Json selectionUpdate(const char* key, const std::optional<Json>& data)
{
    return Json {{key, data ? data->dump() : std::string("{}")}};
}

SettingsPanelFrame::SettingsPanelFrame(PendingPost post, workspace::ViewEntity view, std::shared_ptr<PublishIIBloc> bloc,
                                       std::optional<SendViewUpdate> send, QWidget* parent)
    : PendingPostPanel(std::move(post), std::move(view), send ? std::move(*send) : sendToPublishBloc(bloc.get()), parent),
      m_bloc(std::move(bloc))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The column scrolls sideways here when the side panel is narrower than its widest row; the
    // picker's own area scrolls it up and down.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    follow(m_bloc);
}

SettingsPanelFrame::~SettingsPanelFrame() = default;

void SettingsPanelFrame::rebuild()
{
    // The control whose report led here may still be on the stack; the old body goes once the
    // event loop is back.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    QWidget* body = buildBody();
    body->adjustSize();
    m_scroll->setWidget(body);
    body->setAutoFillBackground(false);
    const int bar = m_scroll->horizontalScrollBar()->sizeHint().height();
    m_scroll->setFixedHeight(body->height() + bar);
    // The panel takes the side pane's width, which is less than the column's: the row scrolls the
    // column sideways, so no field runs under the pane's scroll bar or out of reach past its edge.
    updateGeometry();
    bodyReplaced(body);
}

QString firstViewMediaUrl(const workspace::ViewEntity& view, QLatin1String type)
{
    if (view.viewMedia) {
        for (const workspace::ViewMedia& media : *view.viewMedia) {
            if (media.mediaType == type)
                return media.mediaURL;
        }
    }
    return {};
}

std::optional<ImageEntry> firstPostImage(const PendingPost& post)
{
    return std::visit(
        [](const auto& record) -> std::optional<ImageEntry> {
            if (const auto& rows = record.mediaRows()) {
                for (const auto& row : *rows) {
                    if (row.mediaType == QLatin1String("image"))
                        return ImageEntry {row.id, row.mediaURL};
                }
            }
            return std::nullopt;
        },
        post);
}

} // namespace ltt::publish

#include "moc_settings_panel_frame.cpp"
