/*
 * Turns one line's segments into what a row shows: neighbouring units of the same type are
 * gathered into runs.
 */
#include "tools/diff/ui/diff_rows.h"

namespace ltt::diff {

QList<DiffRun> diffLineRuns(std::span<const DiffSegment> segments)
{
    QList<DiffRun> runs;
    if (segments.empty())
        return runs;
    DiffBlockType current = segments.front().type();
    QString buffer;
    for (const DiffSegment& segment : segments) {
        // An empty buffer yields no run: a textless removed opener followed by "ab" in unchanged
        // gives just {"ab", unchanged}.
        if (segment.type() != current && !buffer.isEmpty()) {
            runs.append({buffer, current});
            buffer.clear();
        }
        if (!segment.isEmpty())
            buffer.append(QChar(segment.codeUnit()));
        current = segment.type();
    }
    if (!buffer.isEmpty())
        runs.append({buffer, current});
    return runs;
}

DiffRow diffRow(std::span<const DiffSegment> segments)
{
    if (segments.empty() || segments.front().isPlaceholder())
        return {};
    return {false, segments.front().type(), diffLineRuns(segments)};
}

} // namespace ltt::diff
