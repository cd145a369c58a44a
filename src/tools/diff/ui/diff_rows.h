#pragma once

// What a pane shows of one line of a side: a band without number, or a numbered row whose text
// is cut into runs of one type each. Free of widgets, so the rules are tested without a window.

#include "tools/diff/diff_alignment.h"

#include <QList>
#include <QString>

#include <span>

namespace ltt::diff {

struct DiffRun {
    QString text;
    DiffBlockType type = DiffBlockType::unchanged;

    friend bool operator==(const DiffRun&, const DiffRun&) = default;
};

// The line's text as runs: a run ends only where the type changes on a unit that has text, so an
// opener never makes a run of its own; one run per stretch, never one per unit.
[[nodiscard]] QList<DiffRun> diffLineRuns(std::span<const DiffSegment> segments);

struct DiffRow {
    // A missing line, an empty one or a placeholder of the shorter side: no number, no text.
    bool isBand = true;
    // The type of the line's first segment: it colours the number and, at 5 %, the row.
    DiffBlockType leadType = DiffBlockType::unchanged;
    QList<DiffRun> runs;

    friend bool operator==(const DiffRow&, const DiffRow&) = default;
};

// `segments` is empty when the side has no such line number.
[[nodiscard]] DiffRow diffRow(std::span<const DiffSegment> segments);

} // namespace ltt::diff
