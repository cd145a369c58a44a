// Renders every control of the kit in both themes to PNG files in the build folder
// (gallery/kit-light.png, gallery/kit-dark.png and the overlay shots), for a person to look at.

#include "kit/app_text.h"
#include "support/test_paths.h"
#include "kit/avatars.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/decorations.h"
#include "kit/modal_panel.h"
#include "kit/painting.h"
#include "kit/popover.h"
#include "kit/rich_text.h"
#include "kit/scroll_frame.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toasts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextStream>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ltt {
namespace {

// Paints its whole area with a colour asked for at paint time, so it follows the theme in use when
// it is drawn and not the one in use when it was built.
class Fill : public QWidget {
public:
    explicit Fill(std::function<QColor()> color) : m_color(std::move(color)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color()); }

private:
    std::function<QColor()> m_color;
};

// A titled card of the gallery.
class Section : public QWidget {
public:
    // The title stands at the top and the builders fill body below it. The stretch at the end
    // takes up spare height, so a card made taller by its neighbour in the grid keeps its content
    // at the top.
    explicit Section(const QString& title)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 16, 20, 20);
        column->setSpacing(12);
        AppText::Options options;
        options.fontSize = 15;
        options.fontWeight = 600;
        column->addWidget(new AppText(title, options));
        body = new QVBoxLayout();
        body->setSpacing(12);
        column->addLayout(body);
        column->addStretch();
    }
    // Adds an empty row to body and returns it for the caller to fill. The layout belongs to body;
    // widgets put into it become children of this card.
    QHBoxLayout* row()
    {
        auto* r = new QHBoxLayout();
        r->setSpacing(12);
        body->addLayout(r);
        return r;
    }
    // Set by the constructor and owned by the card's layout. It is public because builders also
    // put full-width items straight into it, between their rows.
    QVBoxLayout* body;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        BoxDecoration d;
        d.fill = applicationTheme().cardColor;
        d.radius = 10;
        d.borderColor = appColors().divider;
        d.borderWidth = 1;
        paintBoxDecoration(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), d);
    }
};

// A still of the rotating gradient: the arguments are constant and no timer runs here, so the
// shots of one theme show the same state.
class GradientSample : public QWidget {
public:
    GradientSample() { setFixedSize(180, 90); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Inset by 2 on each side, which leaves 176 by 86 of the 180 by 90, and painted before the
        // text so that the text lies on it.
        RotatingGradientPainter::paint(p, QRectF(rect()).adjusted(2, 2, -2, -2), 0.1, isDarkTheme(), 1.5);
        p.setPen(applicationTheme().bodyMedium.color);
        p.setFont(uiFont(13));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("工作室卡片"));
    }
};

// Makes an icon without a colour of its own (nullopt), painted with srcIn. The path goes through
// fromLatin1, so it has to be plain ASCII or Latin-1. The result has no parent, so the caller has
// to hand it on to a layout or a control.
SvgIcon* icon(const char* path, double size = 16)
{
    return new SvgIcon(QString::fromLatin1(path), size, std::nullopt, IconBlendMode::srcIn);
}

// Shows the button types in one row, then icons, loading and the small size, then icon buttons,
// then text buttons and menu rows. Theme colours such as primaryColor are read while the section
// is built, so the theme has to be set before this is called.
QWidget* buttonsSection()
{
    auto* s = new Section(QStringLiteral("按钮 Buttons"));
    auto* r1 = s->row();
    r1->addWidget(new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("发布文章")));
    r1->addWidget(new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("保存草稿")));
    r1->addWidget(new AppButton(ButtonSize::medium, ButtonType::danger, QStringLiteral("删除")));
    r1->addWidget(new AppButton(ButtonSize::medium, ButtonType::info, QStringLiteral("详情")));
    r1->addWidget(new AppButton(ButtonSize::medium, ButtonType::none, QStringLiteral("取消")));
    // Takes the width left over, so the buttons keep their own width at the left instead of
    // spreading over the row.
    r1->addStretch();
    auto* r2 = s->row();
    r2->addWidget(new AppButton(ButtonSize::medium, ButtonType::primary,
                                AppButton::Options {.text = QStringLiteral("新建文档"),
                                                    .icon = new SvgIcon(QStringLiteral("assets/icons/16x/add.svg"), 16,
                                                                        QColor(Qt::white), IconBlendMode::srcIn)}));
    r2->addWidget(new AppButton(ButtonSize::medium, ButtonType::primary,
                                AppButton::Options {.loading = true, .text = QStringLiteral("生成中")}));
    r2->addWidget(new AppButton(ButtonSize::small, ButtonType::outline,
                                AppButton::Options {.loading = true, .text = QStringLiteral("上传中")}));
    r2->addWidget(new AppButton(ButtonSize::small, ButtonType::primary, QStringLiteral("小按钮")));
    r2->addWidget(new AppButton(ButtonSize::small, ButtonType::outline,
                                AppButton::Options {.icon = icon("assets/icons/24x/share-2.svg")}));
    r2->addStretch();
    auto* r3 = s->row();
    for (const char* path : {"assets/icons/24x/search.svg", "assets/icons/24x/settings.svg", "assets/icons/16x/edit.svg",
                             "assets/icons/16x/copy.svg", "assets/icons/16x/delete.svg"})
        r3->addWidget(new AppIconButton(32, QString::fromLatin1(path), {}, AppIconButton::Options {.iconSize = 18}));
    // Selected from the start: that gives the hovered look, which a still picture without a
    // pointer couldn't otherwise show.
    r3->addWidget(new AppIconButton(32, QStringLiteral("assets/icons/24x/sidebar-grid.svg"), {},
                                    AppIconButton::Options {.hoverIconColor = applicationTheme().primaryColor,
                                                            .iconSize = 18,
                                                            .isSelected = true}));
    r3->addWidget(TinyIconButton(QStringLiteral("assets/icons/16x/close.svg"), {}));
    r3->addSpacing(12);
    r3->addWidget(SizedSecondaryButton(QStringLiteral("取消"), {}));
    r3->addWidget(SizedPrimaryButton(QStringLiteral("确定"), {}));
    r3->addStretch();
    auto* r4 = s->row();
    r4->addWidget(new FlatTextButton(QStringLiteral("查看全部"), {},
                                     FlatTextButton::Options {.textColor = applicationTheme().primaryColor}));
    auto* fill = FillButton(QStringLiteral("立即创作"), {});
    fill->setFixedSize(140, 36);
    r4->addWidget(fill);
    auto* menuRow = new HoverMenuRow(QStringLiteral("选中的菜单行"), {},
                                     HoverMenuRow::Options {.leading = icon("assets/icons/24x/calendar.svg"),
                                                            .trailingIcon = icon("assets/icons/16x/check.svg"),
                                                            .isSelected = true,
                                                            .height = 32});
    menuRow->setFixedWidth(200);
    r4->addWidget(menuRow);
    auto* plainRow = new HoverMenuRow(QStringLiteral("普通菜单行"), {},
                                      HoverMenuRow::Options {.leading = icon("assets/icons/24x/favorite.svg"), .height = 32});
    plainRow->setFixedWidth(160);
    r4->addWidget(plainRow);
    r4->addStretch();
    return s;
}

QWidget* textSection()
{
    auto* s = new Section(QStringLiteral("文字、图标与占位 Text and icons"));
    auto* r1 = s->row();
    AppText::Options title;
    title.fontSize = 20;
    title.fontWeight = 600;
    r1->addWidget(new AppText(QStringLiteral("岚拓拓 · 写作与发布"), title));
    AppText::Options hint;
    hint.color = applicationTheme().hintColor;
    r1->addWidget(new AppText(QStringLiteral("次要说明文字 secondary text"), hint));
    r1->addStretch();
    auto* longText = new AppText(QStringLiteral("很长的一段文字会在两行之后以省略号结束，这样列表和卡片的高度保持整齐，不会被撑开，也不会显得拥挤。"),
                                 AppText::Options {.overflow = TextOverflow::ellipsis, .maxLines = 2});
    longText->setFixedWidth(420);
    s->body->addWidget(longText);

    auto* icons = new QGridLayout();
    icons->setSpacing(10);
    // Read from the source tree, so the picture follows the table without a list of icons in the
    // code. If the file can't be opened, the grid stays empty and the rest of the section is built
    // as usual.
    QFile table(test::sourcePath(QStringLiteral("assets/images/icon_table.tsv")));
    int index = 0;
    if (table.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&table);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            // Lines that start with # and blank lines are no icons. They are skipped before index
            // is counted up, so they leave no holes in the grid.
            if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
                continue;
            const QString asset = line.section(QLatin1Char('\t'), 0, 0);
            // An icon keeps its own colours when the third tab-separated column starts with # or
            // its path contains logo; srcIn would paint such a picture in a single colour. The
            // others are tinted.
            const bool own = line.section(QLatin1Char('\t'), 2, 2).startsWith(QLatin1Char('#'))
                             || asset.contains(QLatin1String("logo"));
            // Twenty to a row: index 23 goes to row 1, column 3.
            icons->addWidget(new SvgIcon(asset, 20, std::nullopt, own ? IconBlendMode::none : IconBlendMode::srcIn),
                             index / 20, index % 20);
            ++index;
        }
    }
    s->body->addLayout(icons);

    auto* r2 = s->row();
    r2->addWidget(new UserAvatar({}, QStringLiteral("林 晓"), false));
    r2->addWidget(new UserAvatar({}, QStringLiteral("Ada Lovelace"), true));
    r2->addWidget(new UserAvatar({}, QStringLiteral("岚拓"), true));
    r2->addWidget(new NetworkAvatar());
    r2->addSpacing(12);
    r2->addWidget(new LegendSwatch(appColors().primary, QStringLiteral("阅读量")));
    r2->addWidget(new LegendSwatch(QColor(0x22C55E), QStringLiteral("点赞")));
    auto* dots = new TypingDots();
    dots->setFixedSize(40, 20);
    r2->addWidget(dots);
    r2->addWidget(new Spinner(20, 2));
    r2->addWidget(new GradientSample());
    r2->addStretch();
    auto* dashed = new DashedLine();
    dashed->setFixedWidth(420);
    s->body->addWidget(dashed);
    auto* grid = new CardWrapGrid(3, 120, 64);
    s->body->addWidget(grid);
    return s;
}

QWidget* inputsSection()
{
    auto* s = new Section(QStringLiteral("输入 Inputs"));
    auto* r1 = s->row();
    KitTextField::Options outlined;
    outlined.decoration.hintText = QStringLiteral("请输入标题");
    outlined.decoration.minimumHeight = 40;
    auto* field = new KitTextField(outlined);
    field->setFixedWidth(220);
    r1->addWidget(field);
    // A copy of the finished outlined options, so the hint and the height of 40 carry over and
    // only the differences follow. Later changes to outlined don't reach it.
    KitTextField::Options filled = outlined;
    filled.initialText = QStringLiteral("已填写的内容");
    filled.decoration.fillColor = applicationTheme().inputFill;
    // A transparent border leaves the fill alone to show the field's shape.
    filled.decoration.enabledBorderColor = Qt::transparent;
    auto* filledField = new KitTextField(filled);
    filledField->setFixedWidth(220);
    r1->addWidget(filledField);
    auto* error = new KitTextField(outlined);
    error->setText(QStringLiteral("格式不正确"));
    error->setError(true);
    error->setFixedWidth(200);
    r1->addWidget(error);
    r1->addStretch();
    auto* r2 = s->row();
    auto* search = new SearchBox(QStringLiteral("搜索文档、模板"));
    search->setFixedWidth(260);
    r2->addWidget(search);
    auto* appInput = new AppInput(QStringLiteral("选择话题"), {}, {}, nullptr, icon("assets/icons/24x/search.svg"));
    appInput->setFixedWidth(220);
    r2->addWidget(appInput);
    auto* underline = new UnderlineInput(QStringLiteral("查找"));
    underline->setFixedWidth(160);
    r2->addWidget(underline);
    r2->addStretch();
    auto* r3 = s->row();
    auto* dropdown = new DropdownField(QStringLiteral("选择合集"), isDarkTheme(), true);
    dropdown->setFixedWidth(220);
    r3->addWidget(dropdown);
    auto* list = new QWidget();
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    listColumn->addWidget(new DropdownOptionRow(QStringLiteral("普通选项"), {}, {.isDark = isDarkTheme()}));
    listColumn->addWidget(new DropdownOptionRow(QStringLiteral("已选中的选项"), {}, {.isDark = isDarkTheme(), .isSelected = true}));
    listColumn->addWidget(new DropdownOptionRow(QStringLiteral("已勾选的选项"), {},
                                                {.isDark = isDarkTheme(), .isTicked = true}));
    list->setFixedWidth(220);
    r3->addWidget(list);
    r3->addStretch();
    return s;
}

// Shows checkboxes, radio buttons, dropdowns, a colour picker and a pager in fixed states. Their
// callbacks are left empty, since the gallery is only looked at.
QWidget* choicesSection()
{
    auto* s = new Section(QStringLiteral("选择 Choices"));
    s->body->addWidget(new CheckboxGroup({{QStringLiteral("原创声明"), true, {}}, {QStringLiteral("允许评论"), false, {}},
                                          {QStringLiteral("定时发布"), true, {}}}));
    // The choice is given by value: triple picks the second item, whatever its label.
    s->body->addWidget(new RadioGroup({{QStringLiteral("single"), QStringLiteral("单图")},
                                       {QStringLiteral("triple"), QStringLiteral("三图")},
                                       {QStringLiteral("none"), QStringLiteral("无封面")}},
                                      QStringLiteral("triple"), {}));
    auto* r = s->row();
    auto* labeled = new LabeledDropdown({{QStringLiteral("a"), QStringLiteral("科技")}, {QStringLiteral("b"), QStringLiteral("生活")}},
                                        QStringLiteral("a"), {}, QStringLiteral("领域"));
    labeled->setFixedWidth(200);
    r->addWidget(labeled, 0, Qt::AlignTop);
    // The value is left empty, so the placeholder has the field to itself.
    auto* select = new AppSelect({{QStringLiteral("1"), QStringLiteral("一")}}, {}, {}, QStringLiteral("请选择"));
    select->setFixedWidth(160);
    r->addWidget(select, 0, Qt::AlignBottom);
    r->addStretch();
    const AppColors& c = appColors();
    // The text colour comes first and the five tints after it, so tint i sits at index i + 1 and
    // is labelled i + 1, counting from 1.
    std::vector<ColorOption> colors = {{c.text, QStringLiteral("默认"), QStringLiteral("theme_default_color")}};
    for (int i = 0; i < 5; ++i)
        colors.push_back({c.tints[std::size_t(i)], QStringLiteral("色彩 %1").arg(i + 1), tintColorId(RovezTint(i))});
    // tints[1] is the option at index 2, labelled 色彩 2. The picker matches by colour, so an option
    // of an equal colour would be checked too.
    auto* picker = new ColorOptionPicker(colors, c.tints[1], {});
    picker->setFixedWidth(200);
    auto* r2 = s->row();
    r2->addWidget(picker);
    r2->addSpacing(20);
    r2->addWidget(new AppPager(20, 6, {}, 7), 0, Qt::AlignTop);
    r2->addStretch();
    return s;
}

// Puts a menu surface and a prompt straight into the layout, so their look is in the picture
// without opening anything. RendersTheOverlays shows such surfaces opened over a page.
QWidget* panelsSection()
{
    auto* s = new Section(QStringLiteral("浮层与面板 Popovers and panels"));
    auto* r = s->row();
    auto* menu = new QWidget();
    auto* menuColumn = new QVBoxLayout(menu);
    menuColumn->setContentsMargins(0, 0, 0, 0);
    menuColumn->setSpacing(2);
    menuColumn->addWidget(new IconLabelMenuItem(icon("assets/icons/16x/copy.svg"), QStringLiteral("复制"), {}));
    menuColumn->addWidget(new IconLabelMenuItem(icon("assets/icons/16x/edit.svg"), QStringLiteral("重命名"), {}));
    menuColumn->addWidget(new IconLabelMenuItem(icon("assets/icons/16x/delete.svg"), QStringLiteral("删除"), {}));
    auto* surface = new PopoverSurface(menu, QMargins(6, 6, 6, 6), BoxConstraints {160, 240, 0, 600});
    r->addWidget(surface, 0, Qt::AlignTop);
    auto* prompt = new ConfirmPrompt(QStringLiteral("确定要退出登录吗？"), {});
    r->addWidget(prompt, 0, Qt::AlignTop);
    auto* content = new QWidget();
    auto* contentColumn = new QVBoxLayout(content);
    // Twelve lines are taller than the 150-pixel frame below, so the frame has something to
    // scroll.
    for (int i = 1; i <= 12; ++i)
        contentColumn->addWidget(new AppText(QStringLiteral("滚动内容第 %1 行").arg(i)));
    auto* frame = new ScrollFrame(content);
    frame->setFixedSize(180, 150);
    frame->scrollArea()->verticalScrollBar()->setValue(40);
    r->addWidget(frame, 0, Qt::AlignTop);
    r->addStretch();
    return s;
}

// Every styled text the application shows, each built as its screen builds it, beside a label
// given outside markup, which reads as written.
QWidget* styledTextsSection()
{
    auto* s = new Section(QStringLiteral("样式文本 Styled texts"));
    // Adds one row: a caption of fixed width, then a label that wraps at 420 at most. The text is
    // left to fill, so a sample can use setRichText() or the label's own setText().
    const auto add = [s](const QString& what, const std::function<void(QLabel*)>& fill) {
        auto* r = s->row();
        auto* caption = new AppText(what);
        caption->setFixedWidth(220);
        r->addWidget(caption, 0, Qt::AlignTop);
        auto* label = new QLabel();
        label->setWordWrap(true);
        label->setMaximumWidth(420);
        fill(label);
        r->addWidget(label, 1);
    };
    // Holds a tag and a line break of its own. Passed through text(), the tag should read as
    // letters and not turn bold, which the sample says in its own words.
    const QString sample = QStringLiteral("第一行 <b>不加粗</b>\n第二行");
    add(QStringLiteral("AI 图片提示词标题"), [](QLabel* l) {
        setRichText(l, RichText().text(QStringLiteral("提示词")).coloured(QStringLiteral(" *"), QColor(0xF5, 0x3F, 0x3F)));
    });
    add(QStringLiteral("执行日志"), [](QLabel* l) {
        setRichText(l, RichText().coloured(QStringLiteral("1. "), QColor(Qt::gray)).text(QStringLiteral("<发布> 成功")));
    });
    add(QStringLiteral("推理思考（行高）"), [sample](QLabel* l) { setRichText(l, RichText().text(sample).inBlock({160})); });
    add(QStringLiteral("记忆片段（两端对齐）"), [sample](QLabel* l) {
        setRichText(l, RichText().text(sample).inBlock({.lineHeightPercent = 150, .justify = true, .margins = true}));
    });
    add(QStringLiteral("块操作提示（换行）"), [](QLabel* l) {
        setRichText(l, RichText().text(QStringLiteral("点击 在下方添加")).lineBreak().text(QStringLiteral("Alt+点击 在上方添加")));
    });
    add(QStringLiteral("外部文本（原样）"), [](QLabel* l) { l->setText(QStringLiteral("<b>x</b><img src=\"/dev/zero\">")); });
    return s;
}

// Lays the sections out in two columns. The text section spans rows 0 and 1 on the right, beside
// buttons and inputs, and the styled texts span both columns at the bottom. The page has no
// parent, so the caller owns it, and deleting it deletes the sections.
QWidget* buildGallery()
{
    auto* page = new Fill([] { return appColors().windowBackground; });
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setSpacing(20);
    grid->addWidget(buttonsSection(), 0, 0);
    grid->addWidget(textSection(), 0, 1, 2, 1);
    grid->addWidget(inputsSection(), 1, 0);
    grid->addWidget(choicesSection(), 2, 0);
    grid->addWidget(panelsSection(), 2, 1);
    grid->addWidget(styledTextsSection(), 3, 0, 1, 2);
    page->resize(1560, 1520);
    return page;
}

// Makes the folder on first use; mkpath() also succeeds when it already exists, so the tests can
// run in any order.
QString galleryPath(const QString& name)
{
    const QString folder = test::buildPath(QStringLiteral("gallery"));
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Runs the event loop for ms milliseconds, so layout, painting and started animations move on
// before a grab.
void settle(int ms = 400)
{
    QTest::qWait(ms);
    QApplication::processEvents();
}

// Sets the theme before the test body builds a widget, which the sections rely on, and puts light
// back afterwards, since the controller is shared with the other tests in the process.
class Gallery : public testing::TestWithParam<Brightness> {
protected:
    void SetUp() override { ThemeController::instance().setBrightness(GetParam(), false); }
    void TearDown() override { ThemeController::instance().setBrightness(Brightness::light, false); }
    // Becomes part of the file names, so the run for one theme doesn't overwrite the pictures of
    // the other.
    QString suffix() const { return GetParam() == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light"); }
};

TEST_P(Gallery, RendersEveryControl)
{
    std::unique_ptr<QWidget> page(buildGallery());
    page->show();
    settle();
    const QImage image = page->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(galleryPath(QStringLiteral("kit-%1.png").arg(suffix()))));
    // The page's own background shows in the corner: the theme took effect.
    EXPECT_EQ(image.pixelColor(2, 2).rgb(), appColors().windowBackground.rgb());
}

// Takes three shots of one page: the popover with the toasts, the prompt, then the loading dialog.
// Popover and prompt are closed before the next one opens.
TEST_P(Gallery, RendersTheOverlays)
{
    std::unique_ptr<QWidget> page(new Fill([] { return appColors().windowBackground; }));
    page->resize(900, 640);
    auto* anchorButton = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("更多操作"));
    // The menu comes from a function that builds a new, parentless widget on each call and returns
    // it to the popover.
    auto* popover = new AppPopover(anchorButton, [] {
        auto* menu = new QWidget();
        auto* column = new QVBoxLayout(menu);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(new IconLabelMenuItem(icon("assets/icons/16x/copy.svg"), QStringLiteral("复制链接"), {}));
        column->addWidget(new IconLabelMenuItem(icon("assets/icons/16x/edit.svg"), QStringLiteral("编辑"), {}));
        column->addWidget(new IconLabelMenuItem(icon("assets/icons/16x/delete.svg"), QStringLiteral("删除"), {}));
        menu->setMinimumWidth(150);
        return menu;
    }, AppPopover::Options {.direction = PopoverDirection::bottomWithLeftAligned, .offset = QPoint(0, 4)}, page.get());
    popover->move(40, 40);
    page->show();
    // The page is shown and given time to take its place before the popover opens against its
    // anchor.
    settle(50);
    popover->open();
    // All four kinds at once, so that one shot also shows how they stack.
    showSuccessToast(page.get(), QStringLiteral("保存成功"));
    showErrorToast(page.get(), QStringLiteral("网络异常，请稍后重试"));
    showWarningToast(page.get(), QStringLiteral("积分余额不足"));
    showInfoToast(page.get(), QStringLiteral("已复制到剪贴板"));
    settle();
    EXPECT_TRUE(page->grab().save(galleryPath(QStringLiteral("overlays-%1.png").arg(suffix()))));
    closePopovers();

    auto* prompt = openModalPanel(new ConfirmPrompt(QStringLiteral("重置工作空间后，本地未同步的内容将被清除。确定继续吗？"), {}),
                                  page.get());
    settle();
    EXPECT_TRUE(page->grab().save(galleryPath(QStringLiteral("confirm-%1.png").arg(suffix()))));
    prompt->close();
    showLoadingDialog(page.get());
    settle();
    EXPECT_TRUE(page->grab().save(galleryPath(QStringLiteral("loading-%1.png").arg(suffix()))));
    // Hidden while the page it was shown over still exists; the page is deleted when the test
    // ends.
    hideLoadingDialog(page.get());
}

// The generator gives the runs readable names, ending in /light and /dark instead of /0 and /1.
INSTANTIATE_TEST_SUITE_P(BothThemes, Gallery, testing::Values(Brightness::light, Brightness::dark),
                         [](const auto& info) { return info.param == Brightness::dark ? "dark" : "light"; });

} // namespace
} // namespace ltt
