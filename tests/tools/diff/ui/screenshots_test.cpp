// Pictures of the side-by-side view in both themes, for a person to look at. Runs only when
// LTT_DIFF_COMPARE_SCREENSHOTS names a folder to write them to.

#include "diff_screenshot_test.h"
#include "support/spin.h"
#include "tools/diff/ui/diff_compare_view.h"

#include <QTest>

#include <gtest/gtest.h>

namespace ltt::diff {
namespace {

class DiffCompareScreenshots : public DiffScreenshotTest {
protected:
    void save(const QString& left, const QString& right, const QString& leftName, const QString& rightName, const QString& name)
    {
        // An ASSERT in this helper returns from save() alone, so a failed wait skips the remaining
        // pictures of that pair while the test body carries on.
        for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
            ThemeController::instance().setBrightness(brightness, false);
            // The brightness is set before the view is constructed, so the view is built under the
            // theme it is pictured in.
            DiffCompareView view(computeFileDiff(left, right), leftName, rightName);
            view.resize(980, 420);
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            // An exposed window may still be building its content, and grabbing it earlier would
            // picture an unfinished comparison.
            ASSERT_TRUE(test::spinUntil([&view] { return !view.isBuilding(); }));
            test::spinFor(200);
            view.grab().save(shotPath(name, brightness == Brightness::dark));
        }
    }
};

TEST_F(DiffCompareScreenshots, mixedResult)
{
    const QString left = QStringLiteral(
        "# 春季新品发布计划\n"
        "\n"
        "发布时间：三月十五日上午十点\n"
        "渠道：抖音、小红书、知乎\n"
        "预算 120 万元，其中 40% 用于达人合作。\n"
        "const total = items.reduce((sum, item) => sum + item.price, 0);\n"
        "负责人：王磊\n");
    // Both sides have seven lines and only the blank second one is equal. The fifth line grows
    // much longer on the right.
    const QString right = QStringLiteral(
        "# 春季新品发布方案\n"
        "\n"
        "发布时间：三月二十日下午两点\n"
        "渠道：抖音、小红书、知乎、视频号\n"
        "预算 150 万元，其中 45% 用于达人合作，其余投放信息流广告并预留一部分给线下快闪活动的场地与物料。\n"
        "const total = items.reduce((sum, item) => sum + item.price * item.count, 0);\n"
        "负责人：王磊、李娜\n");
    save(left, right, QStringLiteral("发布计划-初稿.md"),
         QStringLiteral("发布计划-第二版（市场部与品牌部联合审阅后修订，含预算调整与渠道补充说明）.md"), QStringLiteral("diff-compare-mixed"));
}

TEST_F(DiffCompareScreenshots, sideLedByABandAndAShorterSide)
{
    // The left opens with a blank line the right lacks and ends with three more, so its six lines
    // face two.
    const QString left = QStringLiteral("\n第一段保持不变\n第二段也一样\n新增的第三段\n第四段在右侧没有\n第五段\n");
    const QString right = QStringLiteral("第一段保持不变\n第二段也一样\n");
    save(left, right, QStringLiteral("left.txt"), QStringLiteral("right.txt"), QStringLiteral("diff-compare-bands"));
}

} // namespace
} // namespace ltt::diff
