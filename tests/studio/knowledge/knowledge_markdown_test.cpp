/*
 * Checks the exported Markdown as text: the whole document against a golden file, single sections
 * against exact strings, and headings by parsing them back with cmark-gfm. fixtureArtifacts() and
 * artifactOf() both go through readKnowledgeArtifact, so the inputs are made from JSON and not
 * filled in by hand. The document tests share kExportTime, whose fixed value keeps the header
 * stable. A payload that cannot be read is expected to throw out of the document builder.
 */
#include "studio/knowledge/knowledge_markdown.h"

#include "studio/knowledge/knowledge_payloads.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTimeZone>

#include <cmark-gfm.h>

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

std::vector<KnowledgeArtifact> fixtureArtifacts()
{
    QFile file(ltt::test::sourcePath(QStringLiteral("tests/studio/knowledge/data/knowledge_task.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<KnowledgeArtifact> out;
    for (const Json& item : Json::parse(file.readAll().toStdString())) {
        auto artifact = readKnowledgeArtifact(item);
        EXPECT_TRUE(artifact.ok());
        out.push_back(*artifact);
    }
    return out;
}

// Needs just type and data; the other fields keep what readKnowledgeArtifact gives for absent
// keys, and a test that needs a name sets it afterwards.
KnowledgeArtifact artifactOf(const char* type, const char* data)
{
    auto artifact = readKnowledgeArtifact(Json {{"type", type}, {"data", Json::parse(data)}});
    EXPECT_TRUE(artifact.ok());
    return *artifact;
}

// One-digit month, day, minute and second, so that a missing leading zero shows up.
const QDateTime kExportTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());

TEST(KnowledgeMarkdown, documentOfTheFixtureTaskMatchesTheGoldenFileByteForByte)
{
    const QString document = buildKnowledgeMarkdown(QStringLiteral("春季新品发布"), fixtureArtifacts(), kExportTime);
    QFile golden(ltt::test::sourcePath(QStringLiteral("tests/studio/knowledge/data/knowledge_export.md")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray expected = golden.readAll();
    // On a mismatch the real output goes to the build folder, where it can be compared with the
    // golden file; failing to write it does not hide the check below.
    if (document.toUtf8() != expected) {
        QFile actual(ltt::test::buildPath(QStringLiteral("knowledge_export.actual.md")));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(document.toUtf8());
    }
    EXPECT_EQ(document.toUtf8(), expected);
}

TEST(KnowledgeMarkdown, headerWithoutTitleAndWithoutArtifacts)
{
    // A missing title gives a placeholder, and an empty list still gives the full header with both
    // counters at 0.
    EXPECT_EQ(buildKnowledgeMarkdown(std::nullopt, {}, kExportTime),
              QStringLiteral("# 知识库数据导出\n\n**任务标题**: 未知任务\n**导出时间**: 2024年03月05日 14时07分09秒\n"
                             "**内容数量**: 0\n**总积分消耗**: 0\n\n"));
}

TEST(KnowledgeMarkdown, sectionEdgeCases)
{
    struct Row {
        const char* type;
        const char* data;
        QString section;
    };
    // 0.85 becomes 85% and the score 9 becomes 9.0. A plan without a quality goal drops that line,
    // while missing max_rounds is written as 0. A result without a title keeps its link with empty
    // text. risk_level gives no line, so the sensitivity heading stands with nothing under it, and
    // a source_count of 0 is left out.
    const Row rows[] = {
        {"collaboration_plan", R"({"max_rounds": 3})",
         "### 协作计划内容\n\n**协作策略**: sequential\n**最大轮次**: 3\n\n"},
        {"collaboration_plan", R"({"quality_goal": 0.85})",
         "### 协作计划内容\n\n**协作策略**: sequential\n**最大轮次**: 0\n**质量目标**: 85%\n\n"},
        {"web_source_list", R"({"query": "q", "results": [{"url": "u"}]})",
         "### 网页来源列表\n\n**搜索关键词**: q\n**结果数量**: 1\n\n**来源列表**:\n- [](u)\n\n"},
        {"requirement_analysis", R"({"topic": "t", "sensitivity_assessment": {"risk_level": "高"}})",
         "### 创作分析报告\n\n**主题**: t\n\n\n**敏感性评估**:\n\n"},
        {"article_draft", R"({"quality_score": 9})",
         "### 文章草稿内容\n\n*草稿内容为空*\n\n**协作信息**:\n- 质量评分: 9.0\n\n"},
        {"web_page_content", R"({"purified": ""})",
         "### 网页内容\n\n**来源**: [未知页面]()\n\n**净化内容**: *暂无净化内容*\n\n"},
        {"scratchpad", "{}", "### 任务日志\n\n**任务日志**: *暂无日志记录*\n\n"},
        {"analysis_report", R"({"source_count": 0})", "### 分析报告内容\n\n**分析内容**:\n*分析内容为空*\n\n"},
        {"final_output", "{}", "### 内容数据\n\n```json\n{}\n```\n\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(buildArtifactMarkdownSection(artifactOf(row.type, row.data)), row.section) << row.type;
}

// The artifact's name heads its block; read by cmark-gfm, the heading says the whole name, also when
// it ends in a run of "#" after a blank, which Markdown would take for the closing sequence.
TEST(KnowledgeMarkdown, anArtifactsHeadingReadsBackAsItsWholeName)
{
    for (const char* name : {"版本 #", "C ##", "#", "Issue#5", "trails #  ", "计划"}) {
        SCOPED_TRACE(name);
        KnowledgeArtifact artifact = artifactOf("scratchpad", "{}");
        artifact.name = QString::fromUtf8(name);
        const QByteArray markdown = buildKnowledgeMarkdown(std::nullopt, {artifact}, kExportTime).toUtf8();
        cmark_node* root = cmark_parse_document(markdown.constData(), size_t(markdown.size()), CMARK_OPT_DEFAULT);
        QStringList headings;
        for (cmark_node* node = cmark_node_first_child(root); node; node = cmark_node_next(node)) {
            // Level 2 is the artifact's own heading; the document title is level 1 and the section
            // headings are level 3.
            if (cmark_node_get_type(node) != CMARK_NODE_HEADING || cmark_node_get_heading_level(node) != 2)
                continue;
            QString text;
            // A heading's text can be spread over several inline nodes, so their literals are
            // joined. A node without a literal gives null, which fromUtf8 turns into an empty
            // string.
            for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child))
                text += QString::fromUtf8(cmark_node_get_literal(child));
            headings << text;
        }
        // Freeing the root frees the whole tree; headings holds its own copies by then.
        cmark_node_free(root);
        // Markdown drops the blanks around a heading's text, so "trails #  " is expected back as
        // "trails #".
        EXPECT_EQ(headings, QStringList {QString::fromUtf8(name).trimmed()}) << markdown.toStdString();
    }
}

TEST(KnowledgeMarkdown, payloadOfTheWrongKindFailsTheDocument)
{
    // One unreadable payload stops the whole document; no partial text is returned.
    EXPECT_THROW(buildKnowledgeMarkdown(std::nullopt, {artifactOf("article_draft", R"({"rounds": "x"})")}, kExportTime),
                 PayloadReadError);
}

TEST(KnowledgeMarkdown, exportFileNameCarriesTheTimeWithLeadingZeros)
{
    EXPECT_EQ(knowledgeExportFileName(kExportTime), QStringLiteral("知识库数据_2024年03月05日 14时07分09秒.md"));
    // The one-digit hour and the zero minutes and seconds must be padded as well, giving
    // 08时00分00秒.
    EXPECT_EQ(knowledgeExportFileName(QDateTime(QDate(2025, 1, 1), QTime(8, 0, 0))),
              QStringLiteral("知识库数据_2025年01月01日 08时00分00秒.md"));
}

} // namespace
} // namespace ltt::studio
