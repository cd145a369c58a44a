/*
 * Keeps chosen ids grouped by document in ordered vectors, and edits them so that no edit leaves a
 * document without segments. A single toggle builds a new list and goes through the same write as
 * a whole list. Texts are gathered apart from the edits, through a lookup the caller passes in.
 */
#include "creation/input/grouped_selection.h"

#include <algorithm>

namespace ltt::creation {

// The pointer leads into selectedIds, so it must not be kept across an edit of the selection.
const OrderedIds* GroupedSelection::segmentsOf(const QString& documentId) const
{
    for (const auto& [id, segments] : selectedIds)
        if (id == documentId)
            return &segments;
    return nullptr;
}

bool GroupedSelection::contains(const QString& documentId, const QString& segmentId) const
{
    const OrderedIds* segments = segmentsOf(documentId);
    return segments && std::find(segments->begin(), segments->end(), segmentId) != segments->end();
}

int GroupedSelection::countSelectedSegments() const
{
    int count = 0;
    for (const auto& entry : selectedIds)
        count += int(entry.second.size());
    return count;
}

void GroupedSelection::setSegments(const QString& documentId, OrderedIds ids)
{
    if (ids.empty()) {
        removeDocument(documentId);
        return;
    }
    for (auto& entry : selectedIds) {
        if (entry.first == documentId) {
            entry.second = std::move(ids);
            return;
        }
    }
    selectedIds.emplace_back(documentId, std::move(ids));
}

void GroupedSelection::removeDocument(const QString& documentId)
{
    std::erase_if(selectedIds, [&](const auto& entry) { return entry.first == documentId; });
}

void GroupedSelection::toggleSegment(const QString& documentId, const QString& segmentId, bool chosen)
{
    // Works on a copy because setSegments replaces or erases the entry. Switching "b" off in {a,
    // b} writes {a}; switching "a" off then writes an empty list, which drops the document, and
    // choosing it again appends it last.
    OrderedIds segments = segmentsOf(documentId) ? *segmentsOf(documentId) : OrderedIds {};
    const auto at = std::find(segments.begin(), segments.end(), segmentId);
    if (chosen && at == segments.end())
        segments.push_back(segmentId);
    else if (!chosen && at != segments.end())
        segments.erase(at);
    setSegments(documentId, std::move(segments));
}

QStringList selectionTexts(const GroupedSelection& selection,
                           const std::function<std::optional<QString>(const QString&, const QString&)>& content)
{
    QStringList texts;
    for (const auto& [documentId, segments] : selection.selectedIds)
        for (const QString& segmentId : segments)
            if (const std::optional<QString> text = content(documentId, segmentId))
                texts.push_back(*text);
    return texts;
}

} // namespace ltt::creation
