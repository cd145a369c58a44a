/*
 * Finds a query in the document's blocks and shows the current occurrence as the editor's
 * selection. findAndHighlight() builds the pattern, highlightAllMatches() collects the matches,
 * and selectMatchIndex() followed by selectCurrentMatch() picks and shows one. Navigation and
 * replacing work on the stored list and pattern. The match offsets describe the text as it was
 * when collected, so an edit makes them stale until the next search.
 */
#include "editor/document_search.h"

#include "editor/core/editor_state.h"
#include "editor/core/node.h"

namespace ltt::editor {

namespace {

// The toolbar is disabled only when a match is being selected; clearing the selection passes
// false.
Json searchSelectionInfo(bool keepToolbarAway)
{
    Json info = Json::object();
    if (keepToolbarAway)
        info[kSelectionExtraInfoDisableToolbar] = true;
    info[kSelectionExtraInfoDoNotAttachTextService] = true;
    return info;
}

// Visits a node's own text before its children, which yields document order. Each node is searched
// separately, and the end offset is exclusive: a three-letter match at 4 is stored as 4 to 7.
void collectInto(const NodeList& nodes, const QRegularExpression& pattern, std::vector<SearchMatch>& out)
{
    for (const auto& node : nodes) {
        if (const Delta* delta = node->delta()) {
            // Only text inserts count: an embed is no character of the searched text.
            QString text;
            for (const DeltaOp& op : delta->ops())
                text += op.text;
            QRegularExpressionMatchIterator it = pattern.globalMatch(text);
            const Path path = node->path();
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                if (match.capturedLength() > 0)
                    out.push_back(SearchMatch {int(match.capturedStart()), int(match.capturedEnd()), path});
            }
        }
        collectInto(node->children(), pattern, out);
    }
}

} // namespace

DocumentSearch::DocumentSearch(EditorState& state, QObject* parent) : QObject(parent), m_state(&state) {}

QRegularExpression DocumentSearch::buildSearchPattern(const QString& query) const
{
    // The case setting is read only here, so changing it takes effect at the next
    // findAndHighlight(); replaceCurrentMatch() searches again with the stored pattern. Escaping
    // makes "a.c" match just those three characters.
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (!m_caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(QRegularExpression::escape(query), options);
}

void DocumentSearch::findAndHighlight(const QString& query)
{
    const QRegularExpression pattern = buildSearchPattern(query);
    if (!pattern.isValid()) {
        setMatches({});
        return;
    }
    // Uses the old pattern, so it has to come before m_pattern is overwritten. In this mode the
    // call ends by clearing the selection.
    highlightAllMatches(m_pattern, true);
    setMatches({});
    m_pattern = pattern;
    m_query = query;
    if (!query.isEmpty())
        highlightAllMatches(m_pattern);
}

void DocumentSearch::highlightAllMatches(const QRegularExpression& pattern, bool unhighlight)
{
    if (!m_state) {
        setMatches({});
        return;
    }
    // An empty pattern would match with zero length at every position, so the walk is skipped.
    // This also covers the first search, when m_pattern is still empty.
    setMatches(pattern.pattern().isEmpty() ? std::vector<SearchMatch>()
                                           : collectMatches(m_state->document().root().children(), pattern));
    if (!m_matches.empty() && !unhighlight) {
        // Passing the old index through the clamp keeps the position across searches: index 4 with
        // only three new matches becomes 2.
        selectMatchIndex(m_selected);
        selectCurrentMatch();
        return;
    }
    // Reached when nothing matched or when marks are being removed; m_selected keeps its value.
    m_state->updateSelection(std::nullopt, SelectionReason::searchHighlight, searchSelectionInfo(false));
}

std::vector<SearchMatch> DocumentSearch::collectMatches(const NodeList& nodes, const QRegularExpression& pattern) const
{
    std::vector<SearchMatch> matches;
    collectInto(nodes, pattern, matches);
    return matches;
}

void DocumentSearch::selectMatchIndex(int index)
{
    // The result is -1 for an empty list, otherwise an index within it. The signal is emitted even
    // when the index stays the same.
    m_selected = m_matches.empty() ? -1 : std::clamp(index, 0, int(m_matches.size()) - 1);
    Q_EMIT currentIndexChanged(m_selected);
}

void DocumentSearch::selectCurrentMatch()
{
    if (!m_state || m_selected < 0 || m_selected >= int(m_matches.size()))
        return;
    const SearchMatch& match = m_matches[size_t(m_selected)];
    // The first path element is the top-level index, so a match in a nested block at [4, 1]
    // scrolls to block 4.
    if (m_scrollToBlock && match.path.size() > 0)
        m_scrollToBlock(match.path[0]);
    m_state->updateSelection(Selection {Position {match.path, match.start}, Position {match.path, match.end}},
                            SelectionReason::searchHighlight, searchSelectionInfo(true));
}

void DocumentSearch::navigateToMatch(bool moveUp)
{
    if (m_matches.empty())
        return;
    const int count = int(m_matches.size());
    // With three matches, moving up from 0 gives 2 and moving down from 2 gives 0. An index of -1
    // moves up to the last match and down to the first.
    int index;
    if (moveUp)
        index = (m_selected <= 0 ? count : m_selected) - 1;
    else
        index = m_selected < count - 1 ? m_selected + 1 : 0;
    selectMatchIndex(index);
    selectCurrentMatch();
}

bool DocumentSearch::replaceMatch(const SearchMatch& match, const QString& replacement)
{
    if (!m_state)
        return false;
    // The path is looked up again because the document may have changed since the search.
    const Node* node = m_state->document().nodeAtPath(match.path);
    if (!node || !node->hasText())
        return false;
    Transaction transaction = m_state->transaction();
    transaction.replaceText(*node, match.start, match.end - match.start, replacement);
    transaction.setHistoryGrouping(HistoryGrouping::startNew);
    return m_state->apply(std::move(transaction)).isApplied();
}

void DocumentSearch::replaceCurrentMatch(const QString& replacement)
{
    if (replacement.isEmpty() || m_pattern.pattern().isEmpty() || m_matches.empty())
        return;
    // A copy, because m_matches is replaced below. If the last of three matches is replaced by
    // text without the query, two remain and the new search selects index 1.
    const SearchMatch match = m_matches[size_t(std::clamp(m_selected, 0, int(m_matches.size()) - 1))];
    replaceMatch(match, replacement);
    setMatches({});
    highlightAllMatches(m_pattern);
}

void DocumentSearch::replaceAllMatches(const QString& replacement)
{
    if (replacement.isEmpty() || m_pattern.pattern().isEmpty() || m_matches.empty())
        return;
    const std::vector<SearchMatch> matches = m_matches;
    // Each occurrence gets its own transaction. With matches at 0 to 3 and 8 to 11 in one block,
    // changing the second first leaves the offsets of the first valid.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it)
        replaceMatch(*it, replacement);
    setMatches({}, false);
}

void DocumentSearch::setMatches(std::vector<SearchMatch> matches, bool notify)
{
    m_matches = std::move(matches);
    if (notify)
        Q_EMIT matchesChanged();
}

} // namespace ltt::editor

#include "moc_document_search.cpp"
