// Two files of 10 000 lines compared on the comparison page, then switched into rendered mode as
// a user does with the header's toggle: the flow ends when both panes show their documents and
// have laid them out to their last lines, since the text engine lays out what is out of sight
// after the first paint.

#include "stall_table.h"

#include "support/spin.h"
#include "tools/diff/file_comparison_controller.h"
#include "tools/diff/ui/diff_compare_view.h"
#include "tools/diff/ui/diff_rendered_view.h"
#include "tools/diff/ui/file_comparison_page.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace ltt::bench {
namespace {

using ltt::DiffComparisonArgs;
using diff::DiffFileInfo;

// Markdown of 10 000 lines: headings, paragraphs with inline marks, list items; the right file
// changes one line in every 40 and inserts one in every 250.
QString markdownLines(bool changed)
{
    QString text;
    for (int i = 0; i < 10'000; ++i) {
        if (changed && i % 250 == 7)
            text += QStringLiteral("新增的一行 %1，带 **加粗** 与 `代码`\n").arg(i);
        if (i % 100 == 0)
            text += QStringLiteral("## 第%1节 小标题\n").arg(i / 100);
        else if (i % 10 == 5)
            text += QStringLiteral("- 列表项 %1 [链接](https://example.com/%1)\n").arg(i);
        else if (changed && i % 40 == 3)
            text += QStringLiteral("第%1行：改过的文字，*强调* 与 **加粗**，还有一些别的词语。\n").arg(i);
        else
            text += QStringLiteral("第%1行：段落文字，*强调* 与 **加粗**，以及一些用来填满行宽的词语。\n").arg(i);
    }
    return text;
}

TEST(UiStalls, compareTwoTenThousandLineFilesInRenderedMode)
{
    const DiffFileInfo left {QStringLiteral("a.md"), markdownLines(false), QStringLiteral("markdown"), QDateTime::currentDateTimeUtc()};
    const DiffFileInfo right {QStringLiteral("b.md"), markdownLines(true), QStringLiteral("markdown"), QDateTime::currentDateTimeUtc()};
    DiffComparisonArgs args;
    args.files = {left.toVariantMap(), QVariant::fromValue(right)};
    args.initialLeftFile = left.toVariantMap();
    args.initialRightFile = QVariant::fromValue(right);

    StallProbe probe([](const QWidget* w) { return qobject_cast<const diff::FileComparisonPage*>(w) != nullptr; });
    FlowRecord record(Flow::compareRendered, probe);
    probe.start();
    auto page = std::make_unique<diff::FileComparisonPage>(args);
    page->resize(1200, 760);
    page->show();
    ASSERT_TRUE(test::spinUntil([&] { return qobject_cast<diff::DiffCompareView*>(page->currentView()) != nullptr; }, 120'000))
        << "the comparison never showed";
    ASSERT_NE(page->viewToggle(), nullptr);
    QElapsedTimer sinceToggle;
    sinceToggle.start();
    QTest::mouseClick(page->viewToggle(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return qobject_cast<diff::DiffRenderedView*>(page->currentView()) != nullptr; }, 60'000))
        << "the rendered view never showed";
    auto* rendered = qobject_cast<diff::DiffRenderedView*>(page->currentView());
    // Each pane's first paint after its document came: counted from its documentShown on.
    std::vector<std::unique_ptr<PaintCounter>> counters;
    std::vector<int> shownAt;
    for (diff::RenderedTextPane* pane : {rendered->leftPane(), rendered->rightPane()}) {
        counters.push_back(std::make_unique<PaintCounter>(pane->viewport()));
        shownAt.push_back(-1);
        const std::size_t i = counters.size() - 1;
        if (pane->isBuilding()) {
            QObject::connect(pane, &diff::RenderedTextPane::documentShown, pane, [&, i] { shownAt[i] = counters[i]->paints(); });
        } else {
            shownAt[i] = 0;
            pane->viewport()->update();
        }
    }
    ASSERT_TRUE(test::spinUntil(
        [&] {
            for (std::size_t i = 0; i < counters.size(); ++i) {
                if (shownAt[i] < 0 || counters[i]->paints() <= shownAt[i])
                    return false;
            }
            return true;
        },
        180'000))
        << "the panes never showed their documents";
    const qint64 shownMs = sinceToggle.elapsed();
    // The text engine lays a document out from the top down: its last block is laid out last.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            for (diff::RenderedTextPane* pane : {rendered->leftPane(), rendered->rightPane()}) {
                if (pane->document()->lastBlock().layout()->lineCount() == 0)
                    return false;
            }
            return true;
        },
        180'000))
        << "the panes never laid out their documents to the end";
    probe.stop();
    record.note("shown " + std::to_string(shownMs) + " ms and laid out " + std::to_string(sinceToggle.elapsed())
                + " ms after the toggle");
    page.reset();
}

} // namespace
} // namespace ltt::bench
