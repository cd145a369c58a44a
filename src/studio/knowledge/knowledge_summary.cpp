/*
 * Turns a list of artifacts into the numbers and short strings a page can show. One pass over the
 * list fills a KnowledgeOverview with totals, label counts and draft characters, and its methods
 * then only format or sort those stored figures without reading the artifacts again. The preview
 * functions stand apart: they take a plain text and shorten it, preferring the end of a sentence
 * or paragraph to a cut in mid-sentence.
 */
#include "studio/knowledge/knowledge_summary.h"

#include "studio/knowledge/knowledge_payloads.h"
#include "studio/studios/generation/studio_generation_form.h"

#include <algorithm>
#include <cmath>

namespace ltt::studio {

QString compactCount(qint64 n)
{
    // Values below 1000, negative ones included, fall through both tests and are written in full:
    // 999 gives "999" and -5000 gives "-5000".
    if (n > 999999)
        return QString::number(double(n) / 1000000.0, 'f', 1) + QLatin1Char('M');
    if (n >= 1000)
        return QString::number(double(n) / 1000.0, 'f', 1) + QLatin1Char('k');
    return QString::number(n);
}

QString dominantTypeLabel(const TypeCounts& counts)
{
    if (counts.empty())
        return QStringLiteral("未知");
    auto best = counts.front();
    for (std::size_t i = 1; i < counts.size(); ++i) {
        // The negated test also replaces on a tie, so counts 2, 3, 3 end on the third entry.
        if (!(best.second > counts[i].second))
            best = counts[i];
    }
    return best.first;
}

qint64 roundedAverage(qint64 a, qint64 b)
{
    // Dividing as doubles keeps the fraction for the rounding: 7 over 2 is 3.5 and gives 4, where
    // whole-number division would give 3.
    return b == 0 ? 0 : std::llround(double(a) / double(b));
}

qint64 shownCharacters(const QString& text)
{
    return characterCount(text);
}

std::vector<KnowledgeArtifact> articleDraftsOf(const std::vector<KnowledgeArtifact>& artifacts)
{
    std::vector<KnowledgeArtifact> drafts;
    std::copy_if(artifacts.begin(), artifacts.end(), std::back_inserter(drafts),
                 [](const KnowledgeArtifact& a) { return a.type == KnowledgeArtifactType::articleDraft; });
    return drafts;
}

QString KnowledgeOverview::summarySentence() const
{
    if (draftCount == 0)
        return QStringLiteral("已累计创作 %1 个专业内容，消耗 %2 积分，涵盖分析报告、协作计划等多种类型")
            .arg(totalCount)
            .arg(compactCount(totalPoints));
    return QStringLiteral("已累计创作 %1 个内容，其中包含 %2 个稿件版本，消耗 %3 积分，%4 字符的丰富内容")
        .arg(totalCount)
        .arg(draftCount)
        .arg(compactCount(totalPoints), compactCount(draftCharacters));
}

TypeCounts KnowledgeOverview::distribution() const
{
    TypeCounts rows = typeCounts;
    // Sorts a copy, so typeCounts keeps its first-met order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return rows;
}

QString KnowledgeOverview::percentText(qint64 count, qint64 total)
{
    // A zero total is answered before the division and reads "0.0%"; 1 of 3 reads "33.3%".
    return QString::number(total == 0 ? 0.0 : double(count) / double(total) * 100.0, 'f', 1) + QLatin1Char('%');
}

KnowledgeOverview knowledgeOverview(const std::vector<KnowledgeArtifact>& artifacts)
{
    KnowledgeOverview o;
    o.totalCount = qint64(artifacts.size());
    for (const KnowledgeArtifact& a : artifacts) {
        o.totalPoints += a.finalDeductionPower;
        const QString label = enumInfo(a.type).label;
        const auto it = std::find_if(o.typeCounts.begin(), o.typeCounts.end(),
                                     [&](const auto& entry) { return entry.first == label; });
        if (it == o.typeCounts.end())
            o.typeCounts.emplace_back(label, 1);
        else
            ++it->second;
        if (a.type != KnowledgeArtifactType::articleDraft)
            continue;
        // Counted before the payload is read, so an unreadable draft still weighs in the average:
        // one of 300 characters and one unreadable give 150.
        ++o.draftCount;
        // A draft whose payload does not read adds no characters rather than hiding the overview.
        try {
            o.draftCharacters += shownCharacters(ArticleDraftPayload::fromJson(a.data).draft);
        } catch (const PayloadReadError&) {
        }
    }
    return o;
}

namespace {

// The cut of the first `head` units at the last `mark` past `after`, keeping the mark; empty
// when there is none.
std::optional<QString> cutAfterLast(const QString& head, const QString& mark, qsizetype after)
{
    // A missing mark gives -1, which fails the test below for the limits used here.
    const qsizetype at = head.lastIndexOf(mark);
    if (at > after)
        return head.left(at + mark.size());
    return std::nullopt;
}

} // namespace

QString previewSynthesis(const QString& text)
{
    if (text.size() <= 120)
        return text;
    const QString head = text.left(120);
    // The order decides, not the position: a "。" at 85 wins over a "." at 110 and leaves 86 units.
    for (const QString& mark : {QStringLiteral("。"), QStringLiteral(".")}) {
        if (auto cut = cutAfterLast(head, mark, 80))
            return *cut;
    }
    return head + QStringLiteral("...");
}

QString previewText(const QString& text)
{
    if (text.size() <= 150)
        return text;
    const QString head = text.left(150);
    const qsizetype blank = head.lastIndexOf(QStringLiteral("\n\n"));
    // Cutting at the blank line itself leaves its two line breaks out of the preview.
    if (blank > 100)
        return head.left(blank);
    for (const QString& mark : {QStringLiteral("。"), QStringLiteral(".")}) {
        if (auto cut = cutAfterLast(head, mark, 100))
            return *cut;
    }
    return head + QStringLiteral("...");
}

QString cutWithEllipsis(const QString& text, qsizetype limit)
{
    return text.size() > limit ? text.left(limit) + QStringLiteral("...") : text;
}

} // namespace ltt::studio
