#pragma once

// Find and replace over an editor's document: a plain-text search (the query never acts as a
// regular expression), the occurrences in document order, the selected one, navigation that
// wraps around, and replacing the selected occurrence or all of them. An occurrence lies within
// one block's text; a text running across two blocks is not found.

#include "editor/core/path.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <vector>

namespace ltt::editor {

class EditorState;
class Node;
class NodeList;

struct SearchMatch {
    int start = 0;
    int end = 0;
    Path path;
    friend bool operator==(const SearchMatch&, const SearchMatch&) = default;
};

// The search lives in a panel of the window's overlay, which may outlast the editor state it
// searches (a page replaces its state when another document opens): it holds the state through a
// guard, and once the state is gone every operation finds nothing and changes nothing.
class DocumentSearch : public QObject {
    Q_OBJECT
public:
    explicit DocumentSearch(EditorState& state, QObject* parent = nullptr);

    [[nodiscard]] const std::vector<SearchMatch>& matches() const { return m_matches; }
    [[nodiscard]] int selectedIndex() const { return m_selected; }
    [[nodiscard]] const QString& query() const { return m_query; }
    [[nodiscard]] const QRegularExpression& pattern() const { return m_pattern; }
    [[nodiscard]] bool caseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }
    // Brings a top-level block on screen before its occurrence is selected (the editor's scrolling).
    void setScrollToBlock(std::function<void(int topLevelIndex)> scroll) { m_scrollToBlock = std::move(scroll); }

    // A new search: the previous marks go, then every occurrence of the query is found and the
    // one at the selected index (kept within the new count) is selected. An empty query finds
    // nothing and leaves no selection.
    void findAndHighlight(const QString& query);
    // The next occurrence (the first after the last), or the previous (the last before the first).
    void navigateToMatch(bool moveUp = false);
    // Replaces the selected occurrence, searches again and selects the occurrence that now has
    // the same index. Nothing happens for an empty text, an empty query or no occurrence.
    void replaceCurrentMatch(const QString& replacement);
    // Replaces every occurrence, the last first so that earlier offsets hold; searches nothing
    // afterwards (the list is emptied without telling anyone).
    void replaceAllMatches(const QString& replacement);

    // The steps the operations share.
    [[nodiscard]] QRegularExpression buildSearchPattern(const QString& query) const;
    void highlightAllMatches(const QRegularExpression& pattern, bool unhighlight = false);
    [[nodiscard]] std::vector<SearchMatch> collectMatches(const NodeList& nodes, const QRegularExpression& pattern) const;
    void selectMatchIndex(int index);
    void selectCurrentMatch();

Q_SIGNALS:
    void matchesChanged();
    void currentIndexChanged(int index);

private:
    void setMatches(std::vector<SearchMatch> matches, bool notify = true);
    bool replaceMatch(const SearchMatch& match, const QString& replacement);

    QPointer<EditorState> m_state;
    std::vector<SearchMatch> m_matches;
    int m_selected = 0;
    QRegularExpression m_pattern;
    QString m_query;
    bool m_caseSensitive = false;
    std::function<void(int)> m_scrollToBlock;
};

} // namespace ltt::editor
