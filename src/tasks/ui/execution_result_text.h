#pragma once

// The one renderer of a planned task's stored execution result: the created text (the
// result's "content", or that of the result a publishing run nests) as Markdown, anything else
// as one "名称：值" line per entry. Callers differ only in the style they hand it.

#include "models/json.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QTextBrowser;

namespace ltt::tasks {

struct ExecutionResultTextStyle {
    int bodySize = 14;
    double bodyLineHeight = 1.6;
    int headingSizes[3] = {20, 18, 16};
    double headingLineHeight = 1.4;
    int inlineCodeSize = 13;
    int codeBlockPadding = 12;
    int codeBlockRadius = 6;
    int plainSize = 14;
    double plainLineHeight = 1.5;
    QColor lightText = QColor(0x33, 0x33, 0x33);
    QColor darkText = QColor(Qt::white);
    QColor lightCode = QColor(0xF0, 0xF0, 0xF0);
    QColor darkCode = QColor(0x44, 0x44, 0x44);
    // The planned-creation task detail writes an empty result as "{}" instead of nothing.
    bool emptyAsBraces = false;
    // The console line's lead when "content" is there but is not text.
    QString unreadableLead = QStringLiteral("执行结果不是有效的JSON: ");

    // The runner's result view and the runner panel's task preview.
    static ExecutionResultTextStyle runner() { return {}; }
    // The task detail of the planned-creation screens.
    static ExecutionResultTextStyle plannedCreationDetail();
};

// What a stored result shows.
struct ExecutionResultContent {
    enum class Kind { nothing, markdown, plain };
    Kind kind = Kind::nothing;
    QString text;
    friend bool operator==(const ExecutionResultContent&, const ExecutionResultContent&) = default;
};
ExecutionResultContent executionResultContent(const std::optional<Json>& result, const ExecutionResultTextStyle& style = {});

// A JSON value written the way a map prints itself: {key: value, other: [a, b]}, texts bare.
QString plainTextForm(const Json& value);

class ExecutionResultText : public QWidget {
    Q_OBJECT
public:
    ExecutionResultText(std::optional<Json> result, bool darkMode, ExecutionResultTextStyle style = {}, QWidget* parent = nullptr);

    const ExecutionResultContent& content() const { return m_content; }
    // The rendered text, none when nothing is shown.
    QTextBrowser* browser() const { return m_browser; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ExecutionResultContent m_content;
    QTextBrowser* m_browser = nullptr;
};

} // namespace ltt::tasks
