#pragma once

// The character diff of two texts laid out for the side-by-side view: each side's lines with the
// segments of each line, one segment per UTF-16 code unit.

#include "models/enum_codec.h"
#include "tools/diff/diff_engine.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace ltt::diff {

// `added`: only in the right text; `removed`: only in the left text; `unchanged`: in both, and
// the opener of every line after the first, and the placeholders.
LTT_ENUM(DiffBlockType, added, removed, unchanged)

// One code unit of a line, or an empty segment: a line's opener or a placeholder line of the
// shorter side. Four bytes, so that a line costs no string per unit.
class DiffSegment {
public:
    [[nodiscard]] static constexpr DiffSegment unit(char16_t unit, DiffBlockType type) { return {unit, kHasUnit, type}; }
    [[nodiscard]] static constexpr DiffSegment opener() { return {0, 0, DiffBlockType::unchanged}; }
    [[nodiscard]] static constexpr DiffSegment placeholder() { return {0, kIsPlaceholder, DiffBlockType::unchanged}; }

    // The unit as text, or "" for an opener or a placeholder.
    [[nodiscard]] QString text() const { return isEmpty() ? QString() : QString(QChar(m_unit)); }
    [[nodiscard]] bool isEmpty() const { return (m_flags & kHasUnit) == 0; }
    [[nodiscard]] char16_t codeUnit() const { return m_unit; }
    [[nodiscard]] bool isPlaceholder() const { return (m_flags & kIsPlaceholder) != 0; }
    [[nodiscard]] DiffBlockType type() const { return DiffBlockType(m_type); }

    friend bool operator==(const DiffSegment&, const DiffSegment&) = default;

private:
    static constexpr unsigned char kHasUnit = 1;
    static constexpr unsigned char kIsPlaceholder = 2;

    constexpr DiffSegment(char16_t unit, unsigned char flags, DiffBlockType type)
        : m_unit(unit)
        , m_flags(flags)
        , m_type(static_cast<unsigned char>(type))
    {
    }

    char16_t m_unit;
    unsigned char m_flags;
    unsigned char m_type;
};

// The lines of one side, numbered from 1, as the side's text, the type of each stretch of it and
// where each line ends in it: three arrays however long the text, and no more memory than the
// text takes. A line's segments are made when asked for, one per unit: a "\n" is the opener of
// the line it begins, a "\r" an ordinary unit. A line without any segment (line 1 of a text that
// begins with "\n") has none; the lines past the side's own last one are placeholders. A copy
// shares the arrays, which nothing changes once made, so a result made on a worker thread reaches
// the views without a copy.
class DiffLines {
public:
    [[nodiscard]] int lineCount() const { return m_lineCount; }
    [[nodiscard]] bool isEmpty() const { return m_lineCount == 0; }
    // The segments of line `number` in text order, none for a number outside 1..lineCount().
    [[nodiscard]] std::vector<DiffSegment> line(int number) const;

    // The same text, types and lines.
    friend bool operator==(const DiffLines&, const DiffLines&) = default;

private:
    friend class DiffLinesWriter;

    struct Stretch {
        qsizetype end; // it begins where the one before it ends
        DiffBlockType type;

        friend bool operator==(const Stretch&, const Stretch&) = default;
    };

    QString m_text;
    QList<Stretch> m_stretches;
    // m_ends[n - 1]: the end of line n in m_text, for the lines of the text; the line begins where
    // line n - 1 ends, with its opener.
    QList<qsizetype> m_ends;
    int m_lineCount = 0;
};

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
