#pragma once

// The memory fragments chosen for a creation: per document (in the order the documents were
// first chosen) the ids of its chosen segments (in the order they were chosen), and the texts
// of those segments that go with the request.

#include "models/value_record.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ltt::creation {

// An ordered set of ids.
using OrderedIds = std::vector<QString>;

struct GroupedSelection {
    std::vector<std::pair<QString, OrderedIds>> selectedIds;
    QStringList selectedTexts;

    LTT_FIELDS(GroupedSelection, selectedIds, selectedTexts)
    friend bool operator==(const GroupedSelection&, const GroupedSelection&) = default;

    // The chosen segments of a document; none when it has no entry.
    const OrderedIds* segmentsOf(const QString& documentId) const;
    bool hasDocument(const QString& documentId) const { return segmentsOf(documentId) != nullptr; }
    bool contains(const QString& documentId, const QString& segmentId) const;
    // The sum of the sizes of all id sets.
    int countSelectedSegments() const;

    // The document's entry becomes `ids` (kept in place when it exists, else appended); an
    // empty list removes it.
    void setSegments(const QString& documentId, OrderedIds ids);
    void removeDocument(const QString& documentId);
    // Adds or removes one segment; removing the last one drops the document's entry.
    void toggleSegment(const QString& documentId, const QString& segmentId, bool chosen);
};

// The texts of the chosen segments, walking documents and ids in selection order; `content`
// answers a segment's text, or none when it is not loaded (that id adds no text).
QStringList selectionTexts(const GroupedSelection& selection,
                           const std::function<std::optional<QString>(const QString& documentId,
                                                                      const QString& segmentId)>& content);

} // namespace ltt::creation
