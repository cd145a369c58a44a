#pragma once

// Both chosen files rendered as Markdown side by side, instead of their diff. Each pane scrolls
// on its own; its text can be selected, and its links open in the system's browser.

#include "editor/convert/markdown_view.h"
#include "tools/diff/diff_file_info.h"

#include <QFuture>
#include <QWidget>

class QTextDocument;

namespace ltt::diff {

// Opens an http or https address in the system's handler; any other scheme (a file, a script)
// that an artifact's text may carry is refused. A refusal or a failure writes "无法打开链接: "
// and the address to the console; the user sees nothing.
bool openExternalLink(const QString& address);

// The Markdown style sheet of the panes: 13 px body, headings 20 to 12 px bold, code in the fixed
// font on light grey, quotes with a bar in the accent colour.
[[nodiscard]] QString renderedTextStyleSheet(bool dark);

// The Markdown is converted and its document filled on a worker thread: a long file took the UI
// thread for a noticeable time at each switch into rendered mode. Until the document is ready the
// pane is empty. Once shown, what is out of sight is laid out a stretch per turn of the event loop,
// and the scroll bar's range follows as it goes.
class RenderedTextPane : public convert::MarkdownView {
    Q_OBJECT
public:
    RenderedTextPane(const QString& markdown, bool dark, QWidget* parent = nullptr);
    ~RenderedTextPane() override;

    [[nodiscard]] bool isBuilding() const { return m_building; }

Q_SIGNALS:
    void documentShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dark;
    bool m_building = true;
    QFuture<QTextDocument*> m_build;
};

class DiffRenderedView : public QWidget {
    Q_OBJECT
public:
    DiffRenderedView(bool dark, const DiffFileInfo& left, const DiffFileInfo& right, QWidget* parent = nullptr);

    // Whether a pane's document is still being made off the UI thread.
    [[nodiscard]] bool isBuilding() const;
    [[nodiscard]] RenderedTextPane* leftPane() const { return m_left; }
    [[nodiscard]] RenderedTextPane* rightPane() const { return m_right; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dark;
    RenderedTextPane* m_left = nullptr;
    RenderedTextPane* m_right = nullptr;
    QWidget* m_leftColumn = nullptr;
};

} // namespace ltt::diff
