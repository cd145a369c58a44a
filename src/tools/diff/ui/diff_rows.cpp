#include "tools/diff/ui/diff_rows.h"

namespace ltt::diff {

QList<DiffRun> diffLineRuns(const QList<DiffSegment>& segments)
{
    QList<DiffRun> runs;
    if (segments.isEmpty())
        return runs;
    DiffBlockType current = segments.front().type();
    QString buffer;
    for (const DiffSegment& segment : segments) {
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

DiffRow diffRow(const QList<DiffSegment>* segments)
{
    if (!segments || segments->isEmpty() || segments->front().isPlaceholder())
        return {};
    return {false, segments->front().type(), diffLineRuns(*segments)};
}

} // namespace ltt::diff
