#pragma once

// "内容创作": the text of the creation on screen. A placeholder until the first piece arrives,
// then the live view while the text streams, and once the run is finished with a call record
// the finished view. Both views come from their hooks (live_creation_view.h,
// finished_creation_view.h); without one installed the text is shown read-only.
//
// The finished view is kept under a key made of the open creation's id ("null" without one),
// "-" and the call record's id: the page's many rebuilds keep it, while another record, another
// call record or a new list of pieces builds it again.

#include "editor/ai/workflow_events.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace ltt::creation {

class InstantCreationPageState;

struct CreationContentMetrics {
    static constexpr int kIconSize = 24;
    static constexpr int kTitleSize = 20;
    static constexpr int kPlaceholderHeight = 80;
    static constexpr int kGap = 8;
};

class CreationContentView : public QWidget {
    Q_OBJECT
public:
    enum class Shows { placeholder, live, finished, noStream };

    explicit CreationContentView(InstantCreationPageState& page, QWidget* parent = nullptr);
    ~CreationContentView() override;

    Shows shows() const { return m_shows; }
    const QString& finishedKey() const { return m_finishedKey; }
    // The view in the body now (the placeholder, the live or the finished view).
    QWidget* body() const { return m_body; }
    QWidget* finishedView() const { return m_finishedView; }
    // How often the finished view was built.
    int finishedBuilds() const { return m_finishedBuilds; }

    // The key of the finished view of the page as it is now; "" while it has none.
    static QString finishedKeyOf(const InstantCreationPageState& page);

private:
    void rebuild();
    void buildOpenCreationView();
    void showBody(QWidget* body, Shows shows);

    QPointer<InstantCreationPageState> m_page;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    Shows m_shows = Shows::placeholder;
    QPointer<QWidget> m_finishedView;
    QString m_finishedKey;
    std::vector<editor::ai::TextChunkEvent> m_finishedChunks;
    bool m_built = false;
    int m_finishedBuilds = 0;
    QPointer<QWidget> m_liveView;
    quint64 m_liveSerial = 0;
};

} // namespace ltt::creation
