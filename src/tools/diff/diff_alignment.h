#pragma once

// The character diff of two texts laid out for the side-by-side view: two maps from line number
// to the segments of that line, one segment per UTF-16 code unit.

#include "models/enum_codec.h"
#include "tools/diff/diff_engine.h"

#include <QList>
#include <QMap>
#include <QString>

#include <utility>

namespace ltt::diff {

// `added`: only in the right text; `removed`: only in the left text; `unchanged`: in both, and
// the opener of every line after the first, and the placeholders.
LTT_ENUM(DiffBlockType, added, removed, unchanged)

// One code unit of a line, or an empty segment: a line's opener or a placeholder line of the
// shorter side. Eight bytes, so that a long text costs no string per unit.
class DiffSegment {
public:
    [[nodiscard]] static DiffSegment unit(char16_t unit, DiffBlockType type) { return {unit, true, false, type}; }
    [[nodiscard]] static DiffSegment opener() { return {0, false, false, DiffBlockType::unchanged}; }
    [[nodiscard]] static DiffSegment placeholder() { return {0, false, true, DiffBlockType::unchanged}; }

    // The unit as text, or "" for an opener or a placeholder.
    [[nodiscard]] QString text() const { return m_hasUnit ? QString(QChar(m_unit)) : QString(); }
    [[nodiscard]] bool isEmpty() const { return !m_hasUnit; }
    [[nodiscard]] char16_t codeUnit() const { return m_unit; }
    [[nodiscard]] bool isPlaceholder() const { return m_isPlaceholder; }
    [[nodiscard]] DiffBlockType type() const { return m_type; }

    friend bool operator==(const DiffSegment&, const DiffSegment&) = default;

private:
    DiffSegment(char16_t unit, bool hasUnit, bool isPlaceholder, DiffBlockType type)
        : m_unit(unit)
        , m_hasUnit(hasUnit)
        , m_isPlaceholder(isPlaceholder)
        , m_type(type)
    {
    }

    char16_t m_unit;
    bool m_hasUnit;
    bool m_isPlaceholder;
    DiffBlockType m_type;
};

// Line number, from 1, to the segments of that line in text order. A number that is not a key has
// no segment at all (line 1 of a text that begins with "\n").
using DiffLines = QMap<int, QList<DiffSegment>>;

// Implicitly shared, so a result made on a worker thread is handed to the view without a copy.
struct DiffResult {
    DiffLines leftLines;
    DiffLines rightLines;

    friend bool operator==(const DiffResult&, const DiffResult&) = default;
};

// The largest line number of a side, 0 when it has none: the number of rows that side shows.
[[nodiscard]] int lastLineNumber(const DiffLines& lines);

// Lays the operations out line by line; the shorter side is filled with placeholder lines after
// its own last line, so that both sides end at the same line number.
[[nodiscard]] std::pair<DiffLines, DiffLines> alignDiffLines(const DiffOperations& operations);

// The semantically cleaned character diff of the two texts, aligned. Synchronous and bounded by
// the shared engine's 1 s time-out; it touches no shared state, so callers run it on a worker
// thread to keep the UI free. A stop asked for through `stop` cuts the diff short as the time-out
// would, for a caller that no longer wants the result.
[[nodiscard]] DiffResult computeFileDiff(const QString& left, const QString& right, std::stop_token stop = {});

} // namespace ltt::diff
