/*
 * Supplies the small widgets used around code, callout and image blocks: a language list, an emoji
 * button with its popover, alignment and icon buttons, an upload button, a search field and a
 * picture tile. Nothing here edits a document; a choice leaves through the callback given at
 * construction, and the owner acts on it. The emoji picker and the file picker can each be
 * replaced, through the editor extensions and the service registry, and both are looked up at the
 * time of use with a built-in fallback.
 */
#include "editor/block_controls.h"

#include "core/service_registry.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/popover.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "workspace/ui/resource_picture.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ltt::editor {

namespace {

AppIconButton* menuIconButton(const QString& icon, std::function<void()> onTap, QWidget* parent)
{
    // The copy, delete and alignment buttons all come from here, so they share one size: the
    // icon's plus 8.
    AppIconButton::Options options;
    options.iconSize = ControlMetrics::kMenuIcon;
    return new AppIconButton(ControlMetrics::kMenuIcon + 8, icon, std::move(onTap), options, parent);
}

// Until the emoji picker is put in its slot: a few emoji to choose from, Escape leaves.
class StandInEmojiPicker : public QWidget {
public:
    StandInEmojiPicker(std::function<void(const EmojiChoice&)> onSelected, std::function<void()> onExit, QWidget* parent)
        : QWidget(parent), m_onExit(std::move(onExit))
    {
        // Built once and shared by later pickers. The name doubles as the button's object name, so
        // names should stay distinct if buttons are to be found by them.
        static const std::vector<EmojiChoice> emoji = {
            {QStringLiteral("Pushpin"), QStringLiteral("📌")},      {QStringLiteral("Light Bulb"), QStringLiteral("💡")},
            {QStringLiteral("Warning"), QStringLiteral("⚠️")},      {QStringLiteral("Check Mark Button"), QStringLiteral("✅")},
            {QStringLiteral("Cross Mark"), QStringLiteral("❌")},   {QStringLiteral("Fire"), QStringLiteral("🔥")},
            {QStringLiteral("Star"), QStringLiteral("⭐")},         {QStringLiteral("Memo"), QStringLiteral("📝")},
            {QStringLiteral("Red Heart"), QStringLiteral("❤️")},    {QStringLiteral("Rocket"), QStringLiteral("🚀")},
            {QStringLiteral("Question Mark"), QStringLiteral("❓")}, {QStringLiteral("Information"), QStringLiteral("ℹ️")}};
        // The picker must be able to take keyboard focus, or Escape would not reach keyPressEvent
        // when the picker itself is active.
        setFocusPolicy(Qt::StrongFocus);
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setSpacing(2);
        for (int i = 0; i < int(emoji.size()); ++i) {
            const EmojiChoice choice = emoji[size_t(i)];
            FlatTextButton::Options options;
            options.fontSize = 22;
            options.padding = QMargins(4, 4, 4, 4);
            options.minimumSize = QSize(0, 0);
            auto* button = new FlatTextButton(choice.emoji, [onSelected, choice] { onSelected(choice); }, options, this);
            button->setObjectName(choice.name);
            // Six to a row: the emoji at index 7 lands in row 1, column 1, and the twelve fill two
            // rows.
            grid->addWidget(button, i / 6, i % 6);
        }
        // rowCount() is one past the last filled row, so the stretch goes to an empty row and
        // pushes the buttons to the top.
        grid->setRowStretch(grid->rowCount(), 1);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // With an exit handler Escape is consumed, so it does not travel on to the parent widgets.
        // Without one it takes the default path like other keys.
        if (event->key() == Qt::Key_Escape && m_onExit) {
            m_onExit();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onExit;
};

} // namespace

// ---- code block ------------------------------------------------------------------------------

namespace {

HoverMenuRow::Options languageRowOptions(bool selected)
{
    HoverMenuRow::Options options;
    // Just the selected row gets a check icon; the others have no trailing icon at all.
    if (selected)
        options.trailingIcon = new SvgIcon(QStringLiteral("assets/icons/16x/check.svg"), 16);
    options.height = ControlMetrics::kLanguageRowHeight;
    return options;
}

FlatTextButton::Options emojiButtonOptions(double emojiSize)
{
    FlatTextButton::Options options;
    options.fontSize = emojiSize;
    // Overflow is left visible so that a glyph wider than its text box is not shortened to an
    // ellipsis.
    options.overflow = TextOverflow::visible;
    options.padding = QMargins(4, 2, 4, 2);
    options.minimumSize = QSize(ControlMetrics::kEmojiButtonMinWidth, 0);
    return options;
}

// Without a font size the option stays unset, which leaves the size to AppText.
AppText::Options ellipsisText(std::optional<double> fontSize = std::nullopt)
{
    AppText::Options options;
    options.overflow = TextOverflow::ellipsis;
    options.fontSize = fontSize;
    return options;
}

FlatTextButton::Options uploadButtonOptions()
{
    FlatTextButton::Options options;
    options.minimumSize = QSize(0, 0);
    return options;
}

} // namespace

// The check mark is fixed when the row is built. Showing another selection takes a new row, as
// m_selected merely records the state.
CodeLanguageRow::CodeLanguageRow(bool selected, const QString& label, std::function<void()> onTap, QWidget* parent)
    : HoverMenuRow(label, std::move(onTap), languageRowOptions(selected), parent), m_selected(selected)
{
}

CodeLanguageList::CodeLanguageList(const QStringList& labels, int selectedIndex, std::function<void(int)> onSelected,
                                   QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column follows the viewport's width, so the rows fill the list, and the horizontal bar
    // can stay off.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        // The row passes its index, not its label, to the handler, which is called without a check
        // and so must be set. A selectedIndex outside the labels, such as -1, marks no row.
        auto* row = new CodeLanguageRow(i == selectedIndex, labels[i], [onSelected, i] { onSelected(i); }, column);
        m_rows.append(row);
        layout->addWidget(row);
    }
    // Keeps a short list at the top with its rows at their own height instead of spreading them
    // over the viewport.
    layout->addStretch();
    // The scroll area takes ownership of the column, which was created without a parent. The
    // layout is filled first so that the column already has its size here.
    setWidget(column);
}

QSize CodeLanguageList::sizeHint() const
{
    // The height is the row count times the row height, up to the maximum, after which the list
    // scrolls. This counts on each row using kLanguageRowHeight, as languageRowOptions sets it; an
    // empty list asks for height 0.
    const int rows = int(m_rows.size()) * ControlMetrics::kLanguageRowHeight;
    return {ControlMetrics::kLanguageListWidth, std::min(rows, ControlMetrics::kLanguageListMaxHeight)};
}

// ---- callout ---------------------------------------------------------------------------------

QWidget* buildEmojiPicker(std::function<void(const EmojiChoice&)> onSelected, std::function<void()> onExit, QWidget* parent)
{
    if (const EmojiPickerBuilder& build = editorExtensions().emojiPicker)
        return build(std::move(onSelected), std::move(onExit), parent);
    return new StandInEmojiPicker(std::move(onSelected), std::move(onExit), parent);
}

// The button gets no tap action of its own; opening is left to the popover attached to it, through
// its click handler option.
CalloutEmojiButton::CalloutEmojiButton(const QString& emoji, double emojiSize, QSize pickerSize, Selected onSelected,
                                       PopoverController* controller, QWidget* parent)
    : FlatTextButton(emoji, {}, emojiButtonOptions(emojiSize), parent),
      m_controller(controller)
{
    setObjectName(QStringLiteral("calloutEmojiButton"));
    DecoratedPopover::Options options;
    options.controller = controller;
    options.direction = PopoverDirection::rightWithTopAligned;
    // Minimum and maximum are equal in both directions, which pins the popover to the picker's
    // size.
    options.constraints = {pickerSize.width(), pickerSize.width(), pickerSize.height(), pickerSize.height()};
    options.clickHandler = PopoverClickHandler::listener;
    m_popover = new DecoratedPopover(this, [onSelected, controller, pickerSize]() -> QWidget* {
        // The picker's callbacks hold the controller weakly: if it is destroyed while the picker
        // still exists, they see null instead of a dangling pointer.
        QPointer<PopoverController> held(controller);
        QWidget* picker = buildEmojiPicker(
            [onSelected, held](const EmojiChoice& emoji) {
                // Choosing an emoji does not close the popover here. The handler receives the
                // controller and decides, whereas leaving the picker closes it directly.
                if (onSelected)
                    onSelected(emoji, held);
            },
            [held] { closePopoverOfController(held); }, nullptr);
        picker->setFixedSize(pickerSize);
        return picker;
    }, options, this);
}

// ---- image block -----------------------------------------------------------------------------

QStringList FilePickerService::pickImageFiles(const QStringList& extensions, bool multiple)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    // Builds one nameless filter: the extensions png and jpg give "(*.png *.jpg)". Extensions are
    // therefore passed without a dot.
    const QString filter = QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
    if (multiple)
        return QFileDialog::getOpenFileNames(nullptr, QString(), QString(), filter);
    const QString one = QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter);
    // A cancelled dialog returns an empty string. It becomes an empty list, so both modes report a
    // cancel the same way and callers never get a blank path.
    return one.isEmpty() ? QStringList() : QStringList {one};
}

AppIconButton* ImageCopyButton(std::function<void()> onTap, QWidget* parent)
{
    return menuIconButton(QStringLiteral("assets/icons/16x/copy.svg"), std::move(onTap), parent);
}

AppIconButton* ImageDeleteButton(std::function<void()> onTap, QWidget* parent)
{
    return menuIconButton(QStringLiteral("assets/icons/16x/delete.svg"), std::move(onTap), parent);
}

AppIconButton* ImageAlignIconButton(const QString& icon, std::function<void()> onTap, QWidget* parent)
{
    return menuIconButton(icon, std::move(onTap), parent);
}

MenuSeparator::MenuSeparator(QWidget* parent) : QWidget(parent)
{
    // The width stays at the hint while the height grows with the bar, so the line spans the full
    // row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize MenuSeparator::sizeHint() const
{
    // One pixel for the line and a gap on either side. With whole gaps the width is odd, which
    // paintEvent relies on for a sharp line.
    return {1 + 2 * ControlMetrics::kSeparatorGap, ControlMetrics::kMenuIcon};
}

void MenuSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // At a width of 9 the line starts at 9 / 2 - 0.5 = 4 and covers exactly one pixel column; an
    // even width would put it across two.
    painter.fillRect(QRectF(width() / 2.0 - 0.5, 0, 1, height()), QColor(Qt::gray));
}

ImageAlignBar::ImageAlignBar(std::function<void(const QString&)> setAlign, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    const std::pair<const char*, const char*> choices[] = {{"assets/icons/16x/align_left.svg", "left"},
                                                           {"assets/icons/16x/align_center.svg", "center"},
                                                           {"assets/icons/16x/align_right.svg", "right"}};
    bool first = true;
    for (const auto& [icon, align] : choices) {
        // exchange() returns true on the first pass alone, so separators stand between buttons and
        // not before the first: three buttons, two separators.
        if (!std::exchange(first, false))
            row->addWidget(new MenuSeparator(this));
        const QString name = QString::fromLatin1(align);
        // The same string is the value handed to setAlign and the button's object name. The
        // handler is called without a check, so it must be set.
        AppIconButton* button = ImageAlignIconButton(QString::fromLatin1(icon), [setAlign, name] { setAlign(name); }, this);
        button->setObjectName(name);
        row->addWidget(button);
    }
    setFixedHeight(32);
}

ImageLoadErrorView::ImageLoadErrorView(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(ControlMetrics::kLoadErrorHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(10);
    row->addWidget(new SvgIcon(QStringLiteral("assets/icons/16x/image_placeholder.svg"), 24), 0, Qt::AlignVCenter);
    auto* text = new AppText(translate(QStringLiteral("document.imageBlock.unableToLoadImage")),
                             ellipsisText(), this);
    text->setObjectName(QStringLiteral("loadErrorText"));
    // The text takes all the width the icon leaves, and is cut with an ellipsis when the block is
    // too narrow.
    row->addWidget(text, 1, Qt::AlignVCenter);
}

void ImageLoadErrorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    // The colour is read from the theme at each paint, so a repaint is enough to follow a theme
    // change.
    painter.fillPath(path, applicationTheme().colorScheme.surface);
}

ImageUploadButton::ImageUploadButton(std::function<void(const QStringList&)> onPicked, QWidget* parent)
    : FlatTextButton(translate(QStringLiteral("document.imageBlock.upload.placeholder")), {}, uploadButtonOptions(), parent)
{
    setOnTap([onPicked] {
        auto& registry = ServiceRegistry::instance();
        // The service is looked up at the tap, so one registered after the button was built is
        // used. With none registered, the class's own file dialogs serve.
        std::shared_ptr<FilePickerService> picker = registry.isRegistered<FilePickerService>()
            ? registry.get<FilePickerService>()
            : std::make_shared<FilePickerService>();
        const QStringList paths = picker->pickImageFiles(kImageUploadExtensions, true);
        // Reported even when nothing was picked: a cancelled dialog arrives as an empty list,
        // which the handler has to expect.
        if (onPicked)
            onPicked(paths);
    });
}

CloudSearchField::CloudSearchField(std::function<void(const QString&)> onChanged,
                                   std::function<void(const QString&)> onSubmitted, QWidget* parent)
    : SearchBox(QString(), parent)
{
    // Both signals are forwarded through a check, so either handler may be left empty.
    connect(this, &SearchBox::changed, this, [onChanged](const QString& text) {
        if (onChanged)
            onChanged(text);
    });
    connect(this, &SearchBox::submittedText, this, [onSubmitted](const QString& text) {
        if (onSubmitted)
            onSubmitted(text);
    });
}

// The image type parameter is unnamed and has no effect on the tile.
CloudFileTile::CloudFileTile(CloudImageType, const QString& name, const QString& imageKey,
                             std::shared_ptr<workspace::ImageCacheManager> images, std::function<void()> onTap,
                             QSize cacheSize, QWidget* parent)
    : QWidget(parent), m_name(name), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Without an image cache there is no picture, and the tile consists of its name alone.
    if (images) {
        workspace::ResourcePicture::Options options;
        options.radius = 4;
        auto* picture = new workspace::ResourcePicture(std::move(images), imageKey, options, this);
        // Just the height of cacheSize is used, as a minimum, and the width stays free to follow
        // the layout. A default QSize is -1 by -1, hence invalid, and sets no minimum.
        if (cacheSize.isValid())
            picture->setMinimumSize(QSize(0, cacheSize.height()));
        column->addWidget(picture, 1);
    }
    auto* label = new AppText(name, ellipsisText(12), this);
    label->setObjectName(QStringLiteral("tileName"));
    column->addWidget(label);
}

void CloudFileTile::mousePressEvent(QMouseEvent* event)
{
    // Each press overwrites the flag, so pressing the right button while the left is held cancels
    // the pending tap.
    m_pressed = event->button() == Qt::LeftButton;
}

void CloudFileTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is cleared first, whatever the outcome, so one press gives one tap at most.
    // Dragging off the tile before letting go runs nothing.
    if (std::exchange(m_pressed, false) && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

} // namespace ltt::editor

#include "moc_block_controls.cpp"
