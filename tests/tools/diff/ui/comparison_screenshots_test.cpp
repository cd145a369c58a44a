// Pictures of the comparison page's views and file list in both themes, for a person to look at.
// Runs only when LTT_DIFF_COMPARE_SCREENSHOTS names a folder to write them to.

#include "diff_screenshot_test.h"
#include "support/spin.h"
#include "tools/diff/file_comparison_controller.h"
#include "tools/diff/ui/diff_rendered_view.h"
#include "tools/diff/ui/diff_state_views.h"
#include "tools/diff/ui/file_comparison_page.h"
#include "tools/diff/ui/file_list_panel.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ltt::diff {
namespace {

DiffFileInfo draft(const QString& name, const QString& content, int hoursAgo)
{
    // The long long factor keeps the product out of int arithmetic; hoursAgo of 5 gives -18000
    // seconds, so the file looks five hours old whenever the pictures are taken.
    return {name, content, QStringLiteral("markdown"), QDateTime::currentDateTimeUtc().addSecs(-3600LL * hoursAgo)};
}

const DiffFileInfo kFirst = draft(QStringLiteral("春季发布方案-初稿"),
                                  QStringLiteral("# 春季发布方案\n\n发布时间：三月十五日\n\n> 预算需再确认\n\n- 抖音\n- 小红书\n\n`total = 120`\n\n[参考](https://example.com)"), 5);
const DiffFileInfo kSecond = draft(QStringLiteral("春季发布方案-第二版（市场部审阅后修订）"),
                                   QStringLiteral("# 春季发布方案\n\n发布时间：三月二十日\n\n## 渠道\n\n- 抖音\n- 小红书\n- 视频号"), 30);
const DiffFileInfo kThird = draft(QStringLiteral("发布会讲稿"), QStringLiteral("各位好"), 24 * 3);

class ComparisonScreenshots : public DiffScreenshotTest {
protected:
    // Sizes and shows the widget, then lets the event loop run for a moment before grabbing, so
    // that pending layout and painting get done first. A failed ASSERT returns from this function
    // and not from the calling test, which goes on to its next picture.
    void save(QWidget* widget, const QString& name, bool dark, QSize size)
    {
        widget->resize(size);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        test::spinFor(250);
        widget->grab().save(shotPath(name, dark));
    }
};

TEST_F(ComparisonScreenshots, stateViewsAndRenderedView)
{
    for (const bool dark : {false, true}) {
        DiffTipsView tips(dark);
        save(&tips, QStringLiteral("state-tips"), dark, {860, 640});
        DiffAnalyzingView analysing(dark, kFirst.name, kSecond.name);
        save(&analysing, QStringLiteral("state-analysing"), dark, {860, 520});
        // Passes no second name, which covers the view's one-name form; the analysing view above
        // gets both.
        DiffIdenticalView identical(dark, kFirst.name, std::nullopt);
        save(&identical, QStringLiteral("state-identical"), dark, {860, 520});
        DiffErrorView error(dark, QStringLiteral("计算差异时出错: 内容过长，无法在限定时间内完成比较，请缩短文本后重试"), [] {});
        save(&error, QStringLiteral("state-error"), dark, {860, 520});
        DiffRenderedView rendered(dark, kFirst, kSecond);
        // The rendered view fills in after construction; a grab taken while it is still building
        // would show it incomplete.
        ASSERT_TRUE(test::spinUntil([&] { return !rendered.isBuilding(); }));
        save(&rendered, QStringLiteral("rendered"), dark, {980, 560});
    }
}

TEST_F(ComparisonScreenshots, fileListWithNoneOneAndTwoFilesAndADragOver)
{
    for (const bool dark : {false, true}) {
        // Zero leaves both slots empty, one fills the left, two fills both; the file list stays
        // the same.
        for (int filled = 0; filled <= 2; ++filled) {
            FileListPanelInputs inputs;
            inputs.files = {kFirst, kSecond, kThird};
            inputs.dark = dark;
            if (filled >= 1)
                inputs.leftFile = kFirst;
            if (filled == 2)
                inputs.rightFile = kSecond;
            FileListPanel panel(inputs);
            save(&panel, QStringLiteral("panel-%1").arg(filled), dark, {320, 900});
        }
        FileListPanelInputs inputs;
        inputs.files = {kFirst, kSecond};
        inputs.dark = dark;
        inputs.leftFile = kFirst;
        FileListPanel panel(inputs);
        panel.resize(320, 900);
        panel.show();
        // The drag event keeps a bare pointer to its data and does not own it, so the unique_ptr
        // must live past sendEvent.
        std::unique_ptr<QMimeData> data(makeDiffFileMimeData(kSecond));
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Delivered straight to the right slot, with no mouse involved. No leave event follows, so
        // the slot is still in its drag-over state when the picture is taken.
        QApplication::sendEvent(panel.slot(SlotSide::right), &enter);
        save(&panel, QStringLiteral("panel-drag-over"), dark, {320, 900});
        FileListPanelInputs none;
        none.dark = dark;
        FileListPanel empty(none);
        save(&empty, QStringLiteral("panel-empty-list"), dark, {320, 760});
    }
}

TEST_F(ComparisonScreenshots, wholePage)
{
    for (const bool dark : {false, true}) {
        // The page takes no dark argument, unlike the widgets in the tests above, so the theme has
        // to be set before it is built.
        ThemeController::instance().setBrightness(dark ? Brightness::dark : Brightness::light, false);
        DiffComparisonArgs args;
        args.files = {kFirst.toVariantMap(), kSecond.toVariantMap(), kThird.toVariantMap()};
        args.initialLeftFile = kFirst.toVariantMap();
        args.initialRightFile = kSecond.toVariantMap();
        FileComparisonPage page(args);
        save(&page, QStringLiteral("page-diff"), dark, {1280, 800});
        // The same page is pictured twice, first with the diff and then, after the switch, with
        // the rendered view.
        page.controller()->toggleRenderedView();
        save(&page, QStringLiteral("page-rendered"), dark, {1280, 800});
    }
}

} // namespace
} // namespace ltt::diff
