/*
 * Supplies the guide's picture pages and the small calculations around them: which asset a theme
 * shows, the page counter's text and the dialog's size. The table is built from short names, so
 * both image paths of a page follow one naming scheme. Apart from that table, which does not
 * change once built, the functions keep no state.
 */
#include "studio/studios/ui/guide/guide_page.h"

#include <algorithm>
#include <cmath>

namespace ltt::studio {

namespace {

// The dark picture has the light one's file name with a "d" in front: "5-1" gives
// "assets/images/ai/5-1.png" and "assets/images/ai/d5-1.png".
GuidePage picturePage(const char* name, const char* title, const char* description)
{
    const QString file = QString::fromLatin1(name) + QStringLiteral(".png");
    return GuidePage {QString::fromUtf8(title), QString(), QString::fromUtf8(description),
                      QStringLiteral("assets/images/ai/") + file, QStringLiteral("assets/images/ai/d") + file};
}

} // namespace

const std::vector<GuidePage>& studioGuidePages()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::vector<GuidePage> pages {
        picturePage("1", "AI 工作室主页长这样", "所有工作室和任务都在一个面板里，点哪里都能马上进去操作"),
        picturePage("2", "工作室大总览", "可以了解工作室成员活跃度、创作数据"),
        picturePage("3", "虚拟人随你调度", "挑选系统里的虚拟人塞进不同工作室，想怎么组合就怎么组合"),
        picturePage("4", "TA 的技能库都在这", "一句话、技能说明甚至写作套路都能记下来，虚拟人随时带着走"),
        picturePage("5-1", "一分钟新增技能", "写个名字带点提示语，这项技能马上就能复用"),
        picturePage("5-2", "技能说明书", "看看示例和用途，立刻知道这项技能能帮你做什么"),
        picturePage("6-1", "把技能塞给虚拟人", "选定虚拟人勾选技能，不管在哪个工作室都能用上"),
        picturePage("6-2", "工作室要用哪些技能？", "在这里挑挑选选，只启用当前工作室真的需要的能力"),
        picturePage("7", "任务创建第一步", "写清楚要做什么、怎么做，系统会帮你安排后续流程"),
        picturePage("8", "任务创建第二步", "把任务派给哪个工作室，点击启动就开工"),
        picturePage("9", "任务看板实时追踪", "进度、成员、产出都在这儿，随时查看执行情况"),
        picturePage("10", "创作完成长这样", "创作路径、成果、字数、执行情况一目了然，评估效果更轻松"),
        picturePage("11", "最终稿随时预览", "阅读文稿、对比文稿、快速插入爆文进一步编辑"),
        picturePage("12", "版本对比更直观", "多版本放在一起，高亮差异，看看内容是怎么进化的"),
    };
    return pages;
}

QString guidePageImage(const GuidePage& page, bool dark)
{
    return dark ? page.darkImage : page.image;
}

QString guidePageIndicator(int index, int count)
{
    return QString::number(index + 1) + QStringLiteral(" / ") + QString::number(count);
}

QSize guideDialogSize(QSize window)
{
    using M = GuideMetrics;
    const int width = std::clamp(int(std::lround(window.width() * M::kWindowShare)), M::kMinimumDialog.width(),
                                 M::kMaximumDialogWidth);
    // The smallest main window is lower than 600 + 48: there the ceiling must not fall below the
    // floor (an inverted clamp), so the box keeps its margin and gives up part of its height.
    const int ceiling = std::max(0, window.height() - M::kWindowMargin);
    // A window 620 high has a ceiling of 572, so the floor drops from 600 to 572 and the height
    // becomes 572, although 0.9 of the window is 558.
    const int floor = std::min(M::kMinimumDialog.height(), ceiling);
    const int height = std::clamp(int(std::lround(window.height() * M::kWindowShare)), floor, ceiling);
    return {width, height};
}

} // namespace ltt::studio
