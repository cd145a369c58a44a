#pragma once

// A finished result of a "completion" card: the reasoning (when there is any), the answer as
// Markdown or raw, and the action bar.

#include "creation/instant/creation_record.h"
#include "editor/ai/workflow_events.h"

#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace ltt::market {

class ResultActionBar;

class CompletionResultCard : public QWidget {
    Q_OBJECT
public:
    CompletionResultCard(const std::vector<editor::ai::MessageEvent>& messages, creation::QdwIMAiCardCallRecord record,
                         QWidget* parent = nullptr);

    const QString& answerText() const { return m_answer; }
    const std::optional<QString>& reasoningText() const { return m_reasoning; }
    bool showMarkdown() const { return m_showMarkdown; }
    ResultActionBar* actionBar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildContent();

    QString m_answer;
    std::optional<QString> m_reasoning;
    bool m_showMarkdown = true;
    bool m_reasoningExpanded = true;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentColumn = nullptr;
    ResultActionBar* m_bar = nullptr;
};

} // namespace ltt::market
