/*
 * Builds and runs a five-page introduction shown as one widget: a text card with screenshots per
 * page, and a closing page with a start button. The page texts, image paths and accent colours sit
 * in one static list, and the current index decides what is shown. Every page change goes through
 * goToPage(), which clamps the index, passes it to the dots and has rebuildPage() discard the old
 * content and build the new. Below 600 pixels of width the card and the screenshots are stacked in
 * a scroll area, otherwise they stand side by side, so a resize across that limit also rebuilds.
 * The skip, previous and main buttons and the dots lie outside the page layout and are placed by
 * hand in resizeEvent().
 */
#include "tasks/planned/planned_creation_guide.h"

#include "kit/app_text.h"
#include "kit/scroll_frame.h"
#include "tasks/planned/planned_views.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

// Resources of a static library are linked in only when something refers to them.
static void initGuideImages()
{
    // The macro declares an external function, so it has to be expanded at global scope; inside
    // the namespace below it would refer to a function that does not exist there.
    Q_INIT_RESOURCE(planned_images);
}

namespace ltt::tasks::planned {

namespace {

// The ":/" prefix reads from the compiled-in Qt resources, so the images load only after
// initGuideImages() has run.
const QString kImages = QStringLiteral(":/assets/images/planned/");

QLabel* paragraph(const QString& value, int size, QWidget* parent, Qt::Alignment align = Qt::AlignLeft)
{
    auto* label = new QLabel(value, parent);
    label->setWordWrap(true);
    label->setAlignment(align);
    label->setFont(uiFont(size));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(appColors().text.name()));
    return label;
}

// The style rule is bound to the object name so that labels and icons inside the box do not
// inherit its background and border. Colours are written as #AARRGGBB because the plain name()
// would drop the alpha and make the tint solid.
QWidget* tintedBox(QWidget* parent, QColor accent, double fill, double border, int radius = 10)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("guideBox"));
    box->setStyleSheet(QStringLiteral("#guideBox { background: %1; border: 1px solid %2; border-radius: %3px; }")
                           .arg(withAlpha(accent, fill).name(QColor::HexArgb), withAlpha(accent, border).name(QColor::HexArgb))
                           .arg(radius));
    return box;
}

// One screenshot scaled to fit, or several with arrows, dots and the caption of the shown one.
class ImagePane : public QWidget {
public:
    ImagePane(const GuidePage& page, QWidget* parent) : QWidget(parent), m_page(page)
    {
        setObjectName(QStringLiteral("guideImagePane"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        m_picture = new QWidget(this);
        m_picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The picture is a plain QWidget; its painting and the placing of the arrows are done in
        // eventFilter(), which spares a second widget class.
        m_picture->installEventFilter(this);
        column->addWidget(m_picture, 1);
        const bool carousel = m_page.images.size() > 1;
        if (carousel) {
            AppIconButtonOptions arrow;
            arrow.color = withAlpha(appColors().primary, 0.8);
            arrow.iconColor = Qt::white;
            arrow.hoverIconColor = Qt::white;
            // The arrows are children of the picture, so they are drawn over it and their
            // positions are relative to it. They ask for the neighbouring index without a check,
            // since show() clamps it.
            m_left = new AppIconButton(32, QStringLiteral("assets/icons/planned/previous.svg"), [this] { show(m_index - 1); }, arrow, m_picture);
            m_left->setObjectName(QStringLiteral("guideImageLeft"));
            m_right = new AppIconButton(32, QStringLiteral("assets/icons/planned/next.svg"), [this] { show(m_index + 1); }, arrow, m_picture);
            m_right->setObjectName(QStringLiteral("guideImageRight"));
        }
        // Title and text are created empty here and filled by show(), which is why show(0) comes
        // last in the constructor.
        if (!m_page.features.isEmpty() || carousel) {
            auto* caption = tintedBox(this, appColors().primary, 0.06, 0.12);
            auto* captionColumn = new QVBoxLayout(caption);
            captionColumn->setContentsMargins(14, 14, 14, 14);
            captionColumn->setSpacing(12);
            auto* head = new QHBoxLayout;
            head->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/info.svg"), 16, appColors().primary, IconBlendMode::srcIn, caption));
            m_captionTitle = plannedText(QString(), 14, 600, caption);
            m_captionTitle->setObjectName(QStringLiteral("guideCaptionTitle"));
            head->addWidget(m_captionTitle, 1);
            captionColumn->addLayout(head);
            m_caption = paragraph(QString(), 14, caption);
            m_caption->setObjectName(QStringLiteral("guideCaption"));
            captionColumn->addWidget(m_caption);
            column->addWidget(caption);
        }
        show(0);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The whole picture is drawn here, and returning true keeps the widget's own paint handler
        // from running. The arrows are separate child widgets and still paint themselves.
        if (watched == m_picture && event->type() == QEvent::Paint) {
            QPainter p(m_picture);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Only the file name of the listed path is used: "assets/images/planned/3-2.png" gives
            // "3-2.png", which is appended to the resource folder. Reading it by m_index at paint
            // time means that show() only has to request a repaint.
            const QPixmap pixmap(kImages + m_page.images.value(m_index).section(QLatin1Char('/'), -1));
            const QRect area = m_picture->rect().adjusted(16, 16, -16, -16);
            if (!pixmap.isNull()) {
                // Fits the image into the area, enlarging it if it is smaller, and keeps its
                // proportions. For example, a 1600x900 image in an 800x600 area becomes 800x450
                // and is centred, leaving about 75 pixels free above and below.
                const QSize size = pixmap.size().scaled(area.size(), Qt::KeepAspectRatio);
                const QRect target(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
                QPainterPath clip;
                clip.addRoundedRect(target, 10, 10);
                p.setRenderHint(QPainter::Antialiasing);
                p.setClipPath(clip);
                p.drawPixmap(target, pixmap);
            }
            return true;
        }
        // The arrows are 32 pixels square: half of that is taken off the middle to centre them
        // vertically, and width minus 40 leaves the same 8-pixel gap on the right as on the left.
        // The event is not consumed, so normal resize handling goes on.
        if (watched == m_picture && event->type() == QEvent::Resize && m_left) {
            const int y = m_picture->height() / 2 - 16;
            m_left->move(8, y);
            m_right->move(m_picture->width() - 40, y);
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(appColors().primary, 0.1), 1));
        p.setBrush(withAlpha(appColors().card, 0.6));
        // The half-pixel inset puts the one-pixel outline on pixel centres, so that it stays
        // inside the widget and is not smeared over two rows.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    // Makes one image current and brings the arrows, caption and picture in line with it. The
    // first and last image hide the arrow that would lead past the end.
    void show(int index)
    {
        // The count is raised to at least 1 because std::clamp needs an upper bound that is not
        // below the lower one; with no images the index is simply 0.
        m_index = std::clamp(index, 0, int(std::max<qsizetype>(1, m_page.images.size())) - 1);
        if (m_left) {
            m_left->setVisible(m_index > 0);
            m_right->setVisible(m_index < m_page.images.size() - 1);
        }
        if (m_captionTitle) {
            m_captionTitle->setText(m_page.images.size() > 1 ? guideCaptionTitle(m_index, int(m_page.images.size()))
                                                              : QStringLiteral("功能说明"));
            m_caption->setText(guideCaptionText(m_page, m_index));
        }
        m_picture->update();
    }

    // Refers into the static page list; a temporary GuidePage must not be passed to the
    // constructor.
    const GuidePage& m_page;
    int m_index = 0;
    QWidget* m_picture;
    QWidget* m_left = nullptr;
    QWidget* m_right = nullptr;
    AppText* m_captionTitle = nullptr;
    QLabel* m_caption = nullptr;
};

// Builds the text side of a page in its accent colour: title, subtitle, then the feature and step
// lists, each left out when empty. Both the narrow and the wide layout use it and set its width
// from outside.
QWidget* textCard(const GuidePage& page, QWidget* parent)
{
    const bool dark = appColors().brightness == Brightness::dark;
    const QColor accent = page.accentColor;
    auto* card = tintedBox(parent, accent, 0.02, dark ? 0.15 : 0.08, 12);
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(0);
    auto* titleBox = tintedBox(card, accent, dark ? 0.1 : 0.05, 0.0);
    auto* titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(12, 10, 12, 10);
    titleRow->addWidget(new SvgIcon(page.icon, 20, accent, IconBlendMode::srcIn, titleBox));
    titleRow->addWidget(plannedText(page.title, 17, 600, titleBox, accent), 1);
    outer->addWidget(titleBox);
    outer->addSpacing(18);
    outer->addWidget(paragraph(page.subtitle, 15, card));
    // Shared by both lists: features get a check icon per line, steps a number starting at 1. It
    // captures local variables by reference, so it may only be called while textCard() is running.
    auto addList = [&](const QString& heading, const QString& icon, const QStringList& lines, bool numbered) {
        outer->addSpacing(24);
        auto* head = new QHBoxLayout;
        head->addWidget(new SvgIcon(icon, 16, accent, IconBlendMode::srcIn, card));
        head->addWidget(plannedText(heading, 15, 600, card, accent), 1);
        outer->addLayout(head);
        outer->addSpacing(10);
        auto* box = tintedBox(card, accent, 0.0, 0.2);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        for (int i = 0; i < lines.size(); ++i) {
            auto* row = new QHBoxLayout;
            if (numbered)
                row->addWidget(plannedText(QString::number(i + 1), 12, 600, box, accent), 0, Qt::AlignTop);
            else
                row->addWidget(new SvgIcon(QStringLiteral("assets/icons/planned/check.svg"), 14, accent, IconBlendMode::srcIn, box), 0,
                               Qt::AlignTop);
            row->addWidget(paragraph(lines[i], 14, box), 1);
            column->addLayout(row);
        }
        outer->addWidget(box);
    };
    if (!page.features.isEmpty())
        addList(QStringLiteral("主要功能"), QStringLiteral("assets/icons/planned/star.svg"), page.features, false);
    if (!page.steps.isEmpty())
        addList(QStringLiteral("使用步骤"), QStringLiteral("assets/icons/planned/steps.svg"), page.steps, true);
    // Takes up spare height so that the texts stay at the top when the card is taller than its
    // content.
    outer->addStretch(1);
    return card;
}

// Draws the page indicator, with the current page as a wide pill. The five is fixed both here and
// in the loop and matches the number of entries in guidePages(), so a change to that list has to
// be made here too.
class PageDots : public QWidget {
public:
    // The width is 112. One 24-pixel pill, four 8-pixel dots and four 8-pixel gaps take 88, and
    // drawing starts at 12, which leaves 12 on the right as well. The sum is the same whichever
    // page is current.
    explicit PageDots(QWidget* parent) : QWidget(parent) { setFixedSize(5 * 16 + 16 + 16, 24); }
    int current = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = appColors().primary;
        const bool dark = appColors().brightness == Brightness::dark;
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(appColors().card, 0.8));
        p.drawRoundedRect(rect(), 12, 12);
        double x = 8;
        for (int i = 0; i < 5; ++i) {
            const double w = i == current ? 24 : 8;
            p.setBrush(i == current ? primary : (dark ? withAlpha(Qt::white, 0.3) : withAlpha(primary, 0.3)));
            p.drawRoundedRect(QRectF(x + 4, 8, w, 8), 4, 4);
            x += w + 8;
        }
    }
};

} // namespace

// The list is built on the first call and never changed, so references to its entries stay valid;
// ImagePane relies on this. Images and features are matched by position: the third image of the
// execution page is 3-2.png because the third feature describes a running task. Reordering one
// list without the other would put captions under the wrong screenshots.
const std::vector<GuidePage>& guidePages()
{
    static const std::vector<GuidePage> pages {
        {QStringLiteral("欢迎使用计划创作"), QStringLiteral("提升创作效率的全自动内容助手"), QStringLiteral("assets/icons/planned/sparkles.svg"),
         {QStringLiteral("assets/images/planned/1-1.png")},
         {QStringLiteral("一键设置自动创作任务，让AI为您高效创作内容并智能发布到多平台")}, {}, std::nullopt, false, QColor(0x00, 0x71, 0xE3)},
        {QStringLiteral("日历视图"), QStringLiteral("直观规划创作计划，掌控执行进度"), QStringLiteral("assets/icons/planned/calendar.svg"),
         {QStringLiteral("assets/images/planned/1-1.png"), QStringLiteral("assets/images/planned/1-2.png"),
          QStringLiteral("assets/images/planned/1-3.png")},
         {QStringLiteral("日历网格视图：直观呈现任务分布，点击日期格添加或查看任务详情"),
          QStringLiteral("任务预览：查看任务详情，包括任务标题、平台、发布时间、状态等"), QStringLiteral("任务指示器：查看当天所有的任务及状态")},
         {}, std::nullopt, false, QColor(0xFF, 0x95, 0x00)},
        {QStringLiteral("任务创建"), QStringLiteral("三步完成AI创作与发布流程"), QStringLiteral("assets/icons/planned/add_task.svg"),
         {QStringLiteral("assets/images/planned/2-1.png"), QStringLiteral("assets/images/planned/2-2.png")},
         {QStringLiteral("多平台发布：一键选择并发布到多个自媒体平台，省时省力"),
          QStringLiteral("任务配置：灵活设置执行时间和创作参数，智能复用最近的创作配置")},
         {QStringLiteral("选择日期创建任务"), QStringLiteral("设置标题和平台"), QStringLiteral("调整参数完成创建")}, std::nullopt, false,
         QColor(0x00, 0x71, 0xE3)},
        {QStringLiteral("执行面板"), QStringLiteral("集中监控与管理创作任务"), QStringLiteral("assets/icons/planned/runner.svg"),
         {QStringLiteral("assets/images/planned/3-1.png"), QStringLiteral("assets/images/planned/3-3.png"),
          QStringLiteral("assets/images/planned/3-2.png"), QStringLiteral("assets/images/planned/3-4.png")},
         {QStringLiteral("控制中心：实时监控所有任务的执行状态和进度"), QStringLiteral("便捷操作：快速启动、暂停或取消任务"),
          QStringLiteral("任务运行: 任务运行时，可以查看实时创作进度"), QStringLiteral("结果预览：即时查看创作成果，以及运行日志")},
         {}, std::nullopt, false, QColor(0x58, 0x56, 0xD6)},
        {QStringLiteral("开始创作之旅"), QStringLiteral("了解核心功能，立即体验智能创作"), QStringLiteral("assets/icons/planned/rocket.svg"), {},
         {QStringLiteral("创建第一个自动任务，设置时间和发布平台"), QStringLiteral("监控创作进度和成果，享受AI高效创作体验")}, {},
         QStringLiteral("立即开始计划创作"), true, QColor(0x00, 0x71, 0xE3)},
    };
    return pages;
}

// Takes a zero-based index and shows it from one: index 1 of 3 images ends in "2/3".
QString guideCaptionTitle(int index, int count)
{
    return QStringLiteral("功能说明 %1/%2").arg(index + 1).arg(count);
}

// When there are more images than features, the surplus images repeat the last feature: with two
// features, index 2 becomes min(2, 1) = 1. A page without features gives an empty caption.
QString guideCaptionText(const GuidePage& page, int index)
{
    if (page.features.isEmpty())
        return {};
    return page.features.value(std::min<qsizetype>(index, page.features.size() - 1));
}

PlannedCreationGuide::PlannedCreationGuide(QWidget* parent) : QWidget(parent)
{
    // The comma expression registers the images when the first guide is constructed; later guides
    // skip it because the static is already initialised.
    static const bool imagesReady = (initGuideImages(), true);
    (void)imagesReady;
    setObjectName(QStringLiteral("plannedCreationGuide"));
    m_pageHost = new QWidget(this);
    // rebuildPage() casts this layout back to QVBoxLayout and swaps the page content in it, so it
    // has to exist before the first goToPage().
    new QVBoxLayout(m_pageHost);
    FlatTextButtonOptions outline;
    outline.fontSize = 14;
    outline.padding = QMargins(16, 8, 16, 8);
    outline.backgroundColor = withAlpha(appColors().card, 0.7);
    outline.radius = 18;
    m_skip = new FlatTextButton(QStringLiteral("跳过引导"), [this] { skip(); }, outline, this);
    m_skip->setObjectName(QStringLiteral("guideSkip"));
    m_previous = new FlatTextButton(QStringLiteral("上一页"), [this] { previous(); }, outline, this);
    m_previous->setObjectName(QStringLiteral("guidePrevious"));
    AppButtonOptions main;
    main.text = QStringLiteral("下一页");
    auto* mainButton = new AppButton(ButtonSize::medium, ButtonType::primary, main, this);
    mainButton->setObjectName(QStringLiteral("guideMain"));
    mainButton->setOnTap([this] { next(); });
    m_main = mainButton;
    m_mainLabel = nullptr;
    m_dots = new PageDots(this);
    // Has to come last: it runs rebuildPage(), which shows, labels and places the buttons and dots
    // created above.
    goToPage(0);
}

// The one place that changes the page index. Clamping makes previous() harmless on the first page,
// where -1 becomes 0, and keeps the index valid for the unchecked lookups in rebuildPage() and
// paintEvent().
void PlannedCreationGuide::goToPage(int index)
{
    m_index = std::clamp(index, 0, int(guidePages().size()) - 1);
    static_cast<PageDots*>(m_dots)->current = m_index;
    rebuildPage();
}

// The main button leads here on each page; on the last one it closes the guide, in step with the
// label from mainButtonText().
void PlannedCreationGuide::next()
{
    if (m_index == int(guidePages().size()) - 1)
        close();
    else
        goToPage(m_index + 1);
}

void PlannedCreationGuide::previous()
{
    goToPage(m_index - 1);
}

void PlannedCreationGuide::skip()
{
    close();
}

void PlannedCreationGuide::close()
{
    closeModalPanel(this);
}

// True on all pages but the last. mainButtonText() uses it too, so the button changes its label on
// the same page where skipping disappears.
bool PlannedCreationGuide::showsSkip() const
{
    return m_index < int(guidePages().size()) - 1;
}

bool PlannedCreationGuide::showsPrevious() const
{
    return m_index > 0;
}

QString PlannedCreationGuide::mainButtonText() const
{
    return showsSkip() ? QStringLiteral("下一页") : QStringLiteral("开始使用");
}

int PlannedCreationGuide::imagePaneHeight() const
{
    return m_imagePaneHeight;
}

int PlannedCreationGuide::horizontalInset() const
{
    return width() >= 400 ? 24 : 16;
}

// Replaces the page content for the current index and width, then updates the controls around it.
// It runs on each page change and when the width crosses 600 pixels. An image carousel therefore
// starts again at its first image after such a resize.
void PlannedCreationGuide::rebuildPage()
{
    const GuidePage& page = guidePages()[std::size_t(m_index)];
    // Remembers which layout was built, so that resizeEvent() can tell whether a new width needs
    // the other one.
    m_narrow = width() < 600;
    auto* hostLayout = static_cast<QVBoxLayout*>(m_pageHost->layout());
    // takeAt() only detaches the item, so widget and item are released separately. Hiding takes
    // the old page off the screen at once, while deleteLater() puts off its destruction until
    // control is back in the event loop, in case one of its own events is still being handled.
    while (QLayoutItem* item = hostLayout->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    // The 80 pixels at the bottom keep the content clear of the controls lying over it; the dots,
    // for example, take up 24 plus a 30-pixel gap, that is 54.
    hostLayout->setContentsMargins(horizontalInset(), width() >= 600 ? 24 : 16, horizontalInset(), 80);
    // Stays 0 unless the narrow layout below adds an image pane; the wide layout lets the pane
    // take its height from the window.
    m_imagePaneHeight = 0;
    QWidget* content = nullptr;
    // Tested before the width, so the closing page has the same centred, scrollable layout in
    // narrow and wide windows.
    if (page.closingPage) {
        auto* scroll = makeTransparentScrollArea(m_pageHost);
        scroll->setWidgetResizable(true);
        auto* inner = new QWidget;
        inner->setMaximumWidth(800);
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(12, 12, 12, 12);
        column->addStretch(1);
        column->addWidget(new SvgIcon(page.icon, 70, page.accentColor, IconBlendMode::srcIn, inner), 0, Qt::AlignHCenter);
        column->addSpacing(32);
        column->addWidget(plannedText(page.title, 34, 600, inner, page.accentColor, 1, Qt::AlignCenter));
        column->addSpacing(20);
        column->addWidget(paragraph(page.subtitle, 18, inner, Qt::AlignCenter));
        column->addSpacing(36);
        auto* card = tintedBox(inner, page.accentColor, 0.05, 0.15, 16);
        card->setMaximumWidth(700);
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(24, 24, 24, 24);
        cardColumn->setSpacing(16);
        cardColumn->addWidget(plannedText(QStringLiteral("推荐使用方式"), 18, 500, card, page.accentColor, 1, Qt::AlignCenter));
        for (const QString& feature : page.features)
            cardColumn->addWidget(paragraph(feature, 16, card, Qt::AlignCenter));
        column->addWidget(card, 0, Qt::AlignHCenter);
        column->addSpacing(40);
        AppButtonOptions action;
        action.text = page.actionLabel.value_or(QString());
        auto* button = new AppButton(ButtonSize::large, ButtonType::primary, action, inner);
        button->setObjectName(QStringLiteral("guideAction"));
        button->setOnTap([this] { close(); });
        column->addWidget(button, 0, Qt::AlignHCenter);
        column->addStretch(1);
        scroll->setWidget(inner);
        // QScrollArea::setWidget() turns on background filling for its widget, so this has to
        // follow that call; otherwise the page would cover the pattern drawn by paintEvent().
        inner->setAutoFillBackground(false);
        content = scroll;
    } else if (m_narrow) {
        auto* scroll = makeTransparentScrollArea(m_pageHost);
        scroll->setWidgetResizable(true);
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        if (!page.images.isEmpty()) {
            // Inside a scroll area the picture has no natural height to claim, so it is fixed: 380
            // for one image and 500 for a carousel, which also has a caption.
            m_imagePaneHeight = page.images.size() == 1 ? 380 : 500;
            auto* pane = new ImagePane(page, inner);
            pane->setFixedHeight(m_imagePaneHeight);
            column->addWidget(pane);
            column->addSpacing(24);
        }
        column->addWidget(textCard(page, inner));
        scroll->setWidget(inner);
        // Again after setWidget(), which would otherwise switch the filling back on.
        inner->setAutoFillBackground(false);
        content = scroll;
    } else {
        auto* row = new QWidget(m_pageHost);
        row->setMaximumWidth(2560);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(20, 0, 20, 0);
        line->setSpacing(24);
        auto* card = textCard(page, row);
        // The card keeps its 420 pixels, and the image pane, the one item with a stretch factor,
        // gets the remaining width.
        card->setFixedWidth(420);
        line->addWidget(card);
        if (!page.images.isEmpty()) {
            auto* pane = new ImagePane(page, row);
            pane->setMaximumHeight(1440);
            line->addWidget(pane, 1);
        }
        content = row;
    }
    hostLayout->addWidget(content);
    m_skip->setVisible(showsSkip());
    m_previous->setVisible(showsPrevious());
    // The new label can change the button's width, so the text is set before the placing step
    // below, which calls adjustSize().
    static_cast<AppButton*>(m_main)->setText(mainButtonText());
    // Called directly to place the controls without a real resize. The null event marks this case
    // and keeps the handler from starting another rebuild.
    resizeEvent(nullptr);
    // Repaints the background in the new accent colour, and with it the dots lying on top, whose
    // current value was set without an update of their own.
    update();
}

void PlannedCreationGuide::resizeEvent(QResizeEvent* event)
{
    m_pageHost->setGeometry(rect());
    // Rebuilds only when the 600-pixel limit is crossed: from 640 to 580 m_narrow is still false
    // while the test gives true. rebuildPage() places the controls itself through the null call,
    // so nothing is left to do afterwards.
    if (event && (width() < 600) != m_narrow) {
        rebuildPage();
        return;
    }
    m_skip->adjustSize();
    m_skip->move(width() - 20 - m_skip->width(), 20);
    m_previous->adjustSize();
    m_previous->move(20, height() - 30 - m_previous->height());
    m_main->adjustSize();
    m_main->move(width() - 20 - m_main->width(), height() - 30 - m_main->height());
    m_dots->move((width() - m_dots->width()) / 2, height() - 30 - m_dots->height());
    // The page host fills the whole guide, so the controls have to be above it to be visible and
    // clickable.
    m_skip->raise();
    m_previous->raise();
    m_main->raise();
    m_dots->raise();
}

void PlannedCreationGuide::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool dark = appColors().brightness == Brightness::dark;
    p.fillRect(rect(), dark ? QColor(0x1A, 0x1A, 0x1A) : QColor(0xF5, 0xF7, 0xFA));
    const QColor accent = guidePages()[std::size_t(m_index)].accentColor;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(accent, dark ? 0.03 : 0.02), 1));
    p.setBrush(Qt::NoBrush);
    // Covers the background with a very faint grid of 30-pixel rounded cells in the accent colour
    // of the current page. Cells at the right and bottom edge may extend past the widget and are
    // clipped.
    for (int x = 0; x < width(); x += 30) {
        for (int y = 0; y < height(); y += 30)
            p.drawRoundedRect(QRectF(x, y, 30, 30), 7.5, 7.5);
    }
}

} // namespace ltt::tasks::planned

#include "moc_planned_creation_guide.cpp"
