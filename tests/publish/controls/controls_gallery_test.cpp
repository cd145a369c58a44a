// Renders the publish form controls, closed and open, in both themes to PNG files in the build
// folder (gallery/publish-controls-light.png, -dark.png and the countdown shots), for a person
// to look at.

#include "control_test_support.h"
#include "gallery_support.h"

#include "kit/choice_controls.h"
#include "kit/generation_progress_overlay.h"
#include "kit/theme.h"
#include "publish/controls/collection_selector.h"
#include "publish/controls/floating_option_list.h"
#include "publish/controls/lookup_fields.h"
#include "publish/controls/multi_select_field.h"
#include "publish/controls/publish_time_field.h"
#include "publish/controls/publish_title_field.h"
#include "publish/controls/radio_group_field.h"
#include "publish/controls/select_field.h"
#include "support/test_paths.h"

#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

// Ids run from 1 and match the number in the title, so the twelfth item has the id 12.
DropdownItems sampleItems(int count)
{
    DropdownItems made;
    for (int i = 1; i <= count; ++i)
        made.push_back({QString::number(i), QStringLiteral("旅行合集 %1").arg(i), Json::object()});
    return made;
}

// Derives from the shared page of the same name just to give it room for six rows in two columns;
// the countdown test shrinks it again.
class GalleryPage : public test::GalleryPage {
public:
    GalleryPage() { resize(1180, 900); }
};

using test::galleryFile;
// Adds nothing to the shared fixture but a suite name of its own, which TEST_P and the
// instantiation at the end refer to.
struct PublishControlsGallery : test::ThemedGallery {};

TEST_P(PublishControlsGallery, everyControlClosedAndOpen)
{
    GalleryPage page;
    auto* grid = new QGridLayout(&page);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(40);
    grid->setVerticalSpacing(24);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    LookupFieldSettings event;
    event.initialSelection = {{QStringLiteral("1"), QStringLiteral("春日摄影大赛"), Json::object()}};
    // The lambdas that serve as coroutines here capture nothing. Captures live in the lambda
    // object, not in the coroutine frame, so one read after a suspension could be gone; arguments
    // taken by value are copied into the frame.
    event.search = [](QString) -> QCoro::Task<DropdownLookup> {
        co_return DropdownItems {{"1", "春日摄影大赛", Json::object()}, {"2", "春天的旅行", Json::object()},
                                 {"3", "城市夜景", Json::object()}};
    };
    auto* lookup = new PublishLookupField(event);
    grid->addWidget(lookup, 0, 0);
    grid->addWidget(new PublishLocationField(LocationFieldSettings {}), 0, 1);

    CollectionSelectorSettings collections;
    collections.loadFirstPage = []() -> QCoro::Task<DropdownLookup> { co_return sampleItems(12); };
    auto* collection = new CollectionSelector(collections);
    grid->addWidget(collection, 1, 0);

    MultiSelectFieldSettings topics;
    topics.label = QStringLiteral("*话题");
    // Ids mapped to titles, the form in which the field also reports its selection. Three is the
    // number at which it refuses more, so this shows it full.
    topics.initialSelection = QStringLiteral(R"({"1":"人工智能","2":"旅行摄影","3":"美食"})");
    // Spans rows 1 and 2, so it stands beside both the collection selector and the radio group.
    grid->addWidget(new MultiSelectField(topics), 1, 1, 2, 1);

    // The 1 after the options is the value of the chosen one, not its position: the values run 1,
    // 4, 2.
    grid->addWidget(new RadioGroupField<int>({QStringLiteral("radio"), 360, QStringLiteral("可见范围"), 100},
                                             {{1, QStringLiteral("公开"), std::nullopt},
                                              {4, QStringLiteral("好友"), QStringLiteral("(互关)")},
                                              {2, QStringLiteral("私密"), std::nullopt}},
                                             1, {}),
                    2, 0);
    PublishTimeFieldSettings time;
    // The time input is hidden for an immediate post, so the delayed choice is what brings it into
    // the picture.
    time.initialChoice = GeneralPublishTimeIIOptions::delay;
    time.initialTime = QStringLiteral("2026-05-01 08:30:00");
    grid->addWidget(new PublishTimeField(time), 3, 0);
    ViewDouyinEntity post;
    post.name = QStringLiteral("春天去哪儿拍照");
    PublishTitleFieldSettings title;
    title.post = post;
    title.hint = QStringLiteral("请输入标题");
    title.required = true;
    grid->addWidget(new PublishTitleField(title), 3, 1);

    SelectFieldSettings select;
    select.label = QStringLiteral("分类");
    select.width = 640;
    select.loadOptions = []() -> QCoro::Task<std::optional<SelectOptions>> {
        co_return SelectOptions {{Json("tech"), QStringLiteral("科技"),
                                  SelectOptions {{Json("ai"), QStringLiteral("人工智能"), std::nullopt}}}};
    };
    // Names the outer option only, so the nested one stays unchosen.
    select.loadInitialSelection = []() -> QCoro::Task<std::optional<SelectChoices>> {
        co_return SelectChoices {{0, {Json("tech"), {}, std::nullopt}}};
    };
    grid->addWidget(new SelectField(select), 4, 0, 1, 2);

    auto* dropdowns = new QHBoxLayout();
    auto* typed = new AppSelect({{"article", "图文"}, {"video", "视频"}}, QStringLiteral("video"), {},
                                AppSelect::Options {QStringLiteral("请选择类型"), ButtonSize::medium, true});
    typed->setFixedWidth(200);
    auto* empty = new AppSelect({{"1", "已失效"}, {"0", "登录成功"}}, std::nullopt, {},
                                AppSelect::Options {QStringLiteral("请选择状态"), ButtonSize::medium, true});
    empty->setFixedWidth(200);
    dropdowns->addWidget(typed);
    dropdowns->addWidget(empty);
    dropdowns->addStretch();
    grid->addLayout(dropdowns, 5, 0);
    AppPager::Look look;
    look.gap = 20;
    look.selectedBackground = applicationTheme().primaryColor;
    // Page 7 of 12 stands away from both ends, so neither arrow is disabled.
    grid->addWidget(new AppPager(12, 7, {}, 10, look), 5, 1);

    page.show();
    page.activateWindow();
    // The first page of the collection loads in a coroutine, and grabbing earlier could show the
    // selector unfilled. The spin after it lets pending layouts and repaints run.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return collection->state().initialized; }));
    ltt::test::spinFor(50);
    page.grab().save(galleryFile(QStringLiteral("publish-controls-") + suffix() + QStringLiteral(".png")));

    // Focus is what opens a floating list. The wait also asks for the search to be over, so that
    // the picture shows results rather than a loading state.
    lookup->edit()->setFocus();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookup->floatingList() && !lookup->isLoading(); }));
    ltt::test::spinFor(50);
    page.grab().save(galleryFile(QStringLiteral("publish-controls-lookup-open-") + suffix() + QStringLiteral(".png")));
    collection->edit()->setFocus();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return collection->floatingList() != nullptr; }));
    ltt::test::spinFor(50);
    page.grab().save(galleryFile(QStringLiteral("publish-controls-collection-open-") + suffix() + QStringLiteral(".png")));
    collection->edit()->clearFocus();
    // Clicks 20 pixels from the left edge, clear of the cross near the right one that would empty
    // the value instead of opening the menu.
    test::clickAt(typed, QPoint(20, typed->height() / 2));
    // The arrow turns step by step; 180 is its end position.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return typed->menuContent() && typed->arrowRotation() == 180.0; }));
    ltt::test::spinFor(250);
    page.grab().save(galleryFile(QStringLiteral("publish-controls-dropdown-open-") + suffix() + QStringLiteral(".png")));
}

TEST_P(PublishControlsGallery, generationCountdown)
{
    GalleryPage page;
    page.resize(700, 460);
    auto* column = new QVBoxLayout(&page);
    for (int i = 0; i < 6; ++i)
        column->addWidget(new QLineEdit(QStringLiteral("模板正文第 %1 行").arg(i + 1)));
    page.show();
    GenerationProgressSettings settings;
    settings.title = QStringLiteral("生成中...");
    settings.expectedSeconds = 31;
    auto* ticker = new SecondTicker();
    auto* overlay = new GenerationProgressOverlay(settings, ticker);
    overlay->showOver(&page);
    // Stopped before events are processed, so that the countdown does not move on and the picture
    // shows the same number on every run.
    ticker->stop();
    ltt::test::spinFor(50);
    page.grab().save(galleryFile(QStringLiteral("publish-countdown-") + suffix() + QStringLiteral(".png")));
}

// The returned names end the test names, as in everyControlClosedAndOpen/dark. They must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothThemes, PublishControlsGallery, testing::Values(Brightness::light, Brightness::dark),
                         [](const auto& info) { return info.param == Brightness::dark ? "dark" : "light"; });

} // namespace
} // namespace ltt::publish
