#pragma once

// A finished long-text result: the reasoning of a reasoning model, the text cut into text parts
// and generated pictures, and the action bar. Pictures still being made are polled until they
// are done. After every change of its size it reports its height, once per 100 ms of quiet, to
// whoever hosts it (the output card).

#include "core/user_bloc.h"
#include "creation/instant/creation_output.h"
#include "creation/instant/creation_record.h"
#include "editor/ai/workflow_events.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QVBoxLayout;

namespace ltt::workspace {
class ImageCacheManager;
}
namespace ltt::creation {
class AIAgentBloc;
class ImageStatusPoller;
}

namespace ltt::market {

class CreationPartsView;
class ResultActionBar;

// The holders and services a result view works with; each may be missing.
struct ResultViewServices {
    QPointer<creation::AIAgentBloc> agent; // reloads the open creation
    QPointer<UserBloc> user;               // the points balance
    // The image cache of the pictures; the cloud storage's when empty.
    std::function<std::shared_ptr<workspace::ImageCacheManager>()> imageCache;
};

struct ResultInputs {
    std::vector<editor::ai::TextChunkEvent> textChunks;
    creation::QdwIMAiCardCallRecord callRecord;
    std::optional<creation::QdwIMAiRagCreation> creation;
};

class LongTextOutput : public QWidget {
    Q_OBJECT
public:
    LongTextOutput(ResultInputs inputs, ResultViewServices services, int margin = 0, QWidget* parent = nullptr);
    ~LongTextOutput() override;

    const creation::CreationOutput& output() const { return m_output; }
    bool showMarkdown() const { return m_showMarkdown; }
    bool reasoningExpanded() const { return m_reasoningExpanded; }
    bool isPolling() const;
    const creation::GeneratedImageMap& images() const { return m_images; }
    ResultActionBar* actionBar() const { return m_bar; }
    CreationPartsView* partsView() const { return m_parts; }

    // Another build of the view: its height is measured again after the quiet time.
    void scheduleMeasure();

Q_SIGNALS:
    void heightReported(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void startOutputPolling();
    void onPicturesUpdated(const creation::GeneratedImageMap& images);
    void onPollingDone();
    void reportHeight();

    ResultInputs m_inputs;
    ResultViewServices m_services;
    int m_margin;
    creation::CreationOutput m_output;
    creation::GeneratedImageMap m_images;
    std::shared_ptr<workspace::ImageCacheManager> m_cache;
    creation::ImageStatusPoller* m_poller;
    QTimer* m_measure;
    bool m_showMarkdown = true;
    bool m_reasoningExpanded = true;

    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyColumn = nullptr;
    CreationPartsView* m_parts = nullptr;
    ResultActionBar* m_bar = nullptr;
};

} // namespace ltt::market
