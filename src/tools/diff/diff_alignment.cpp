#include "tools/diff/diff_alignment.h"

namespace ltt::diff {

namespace {

// Appends one operation's units to a side, opening a new line at every "\n" (which is not stored;
// a "\r" is an ordinary unit).
void appendToSide(DiffLines& lines, int& lineNumber, const QString& text, DiffBlockType type)
{
    QList<DiffSegment>* line = nullptr;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            ++lineNumber;
            line = &lines[lineNumber];
            line->append(DiffSegment::opener());
            continue;
        }
        if (!line)
            line = &lines[lineNumber];
        line->append(DiffSegment::unit(c.unicode(), type));
    }
}

void fillWithPlaceholders(DiffLines& lines, int upTo)
{
    for (int n = lastLineNumber(lines) + 1; n <= upTo; ++n)
        lines[n].append(DiffSegment::placeholder());
}

} // namespace

int lastLineNumber(const DiffLines& lines)
{
    return lines.isEmpty() ? 0 : lines.lastKey();
}

std::pair<DiffLines, DiffLines> alignDiffLines(const DiffOperations& operations)
{
    DiffLines left;
    DiffLines right;
    int leftLine = 1;
    int rightLine = 1;
    for (const auto& op : operations) {
        switch (op.kind) {
        case DiffOperation::Kind::Equal:
            appendToSide(left, leftLine, op.text, DiffBlockType::unchanged);
            appendToSide(right, rightLine, op.text, DiffBlockType::unchanged);
            break;
        case DiffOperation::Kind::Delete:
            appendToSide(left, leftLine, op.text, DiffBlockType::removed);
            break;
        case DiffOperation::Kind::Insert:
            appendToSide(right, rightLine, op.text, DiffBlockType::added);
            break;
        }
    }
    const int leftLast = lastLineNumber(left);
    const int rightLast = lastLineNumber(right);
    if (leftLast < rightLast)
        fillWithPlaceholders(left, rightLast);
    else if (rightLast < leftLast)
        fillWithPlaceholders(right, leftLast);
    return {std::move(left), std::move(right)};
}

DiffResult computeFileDiff(const QString& left, const QString& right)
{
    if (left.isEmpty() && right.isEmpty())
        return {};
    const DiffEngine& engine = DiffEngine::shared();
    DiffOperations operations = engine.diff(left, right, LinePrePass::On);
    engine.cleanupSemantic(operations);
    auto [leftLines, rightLines] = alignDiffLines(operations);
    return {std::move(leftLines), std::move(rightLines)};
}

} // namespace ltt::diff
