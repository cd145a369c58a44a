/*
 * Draws an image block in a document, loads its picture and lets the user resize, align, copy,
 * delete or insert images. ImageBlock decides from the node's address whether it is a placeholder,
 * loading, unsupported, failed or a picture, and its height and painting follow from that state.
 * Loading runs in coroutines that decode on worker threads and report back through
 * finishLoading(). ImageBlockControls is a widget hosted over the block; it turns mouse input into
 * transactions on the editor state, and the block refreshes it when the node or picture changes. A
 * shared alive flag lets controls and pending loads notice that the block is gone.
 */
#include "editor/image_block.h"

#include "core/logging.h"
#include "core/service_registry.h"
#include "core/translator.h"
#include "editor/block_controls.h"
#include "editor/cloud_image_picker.h"
#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"
#include "editor/editor_extensions.h"
#include "editor/editor_toolbar.h"
#include "editor/image_hosting.h"
#include "editor/view/document_layout.h"
#include "editor/view/editor_widget.h"
#include "kit/choice_controls.h"
#include "kit/painting.h"
#include "kit/popover.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "models/json.h"
#include "workspace/cloud_storage_service.h"
#include "workspace/oss_signer.h"
#include "workspace/user_resource_bloc.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <cstdio>

namespace ltt::editor {
namespace {

// The block's loading lines go to the console only, not to the log.
void consoleLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
}

// Runs on a worker thread, which QImage allows and QPixmap in general does not. A file that cannot
// be read or decoded gives a null image, which callers treat as the failure sign.
QImage decodeImageFile(const QString& path)
{
    QImage image;
    image.load(path);
    return image;
}

} // namespace

bool isBase64ImageText(const QString& text)
{
    // Accepts groups of four characters, the last of which may be padded: "QUJD" and "QUI=" match,
    // "QUI" does not. A "data:" prefix fails too, as the colon is outside the alphabet. Only the
    // shape is tested, not whether the bytes are an image.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{4}|[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)$"));
    return !text.isEmpty() && pattern.match(text).hasMatch();
}

bool isDisplayableImageSource(const QString& source)
{
    // The file system is asked only when both text tests have failed.
    return !source.isEmpty() && (isBase64ImageText(source) || isValidWebImageAddress(source) || QFileInfo::exists(source));
}

Qt::Alignment imageAlignment(const QString& align)
{
    if (align == QLatin1String("left"))
        return Qt::AlignLeft;
    if (align == QLatin1String("right"))
        return Qt::AlignRight;
    // Any other value, the empty string included, means centred. ImageAlignIcon falls back to the
    // left icon instead, so its callers should pass a resolved value, as the controls' align()
    // does for a missing attribute.
    return Qt::AlignHCenter;
}

QString imageAlignIcon(const QString& align)
{
    if (align == QLatin1String("right"))
        return QStringLiteral("assets/icons/16x/align_right.svg");
    if (align == QLatin1String("center"))
        return QStringLiteral("assets/icons/16x/align_center.svg");
    return QStringLiteral("assets/icons/16x/align_left.svg");
}

double resizedImageWidth(double width, double dragDistance)
{
    // A positive distance narrows the picture: 400 with a distance of 50 gives 350. The lower
    // bound keeps a long drag from reaching zero or a negative width.
    return std::max<double>(ImageBlockMetrics::kMinWidth, width - dragDistance);
}

double imageDragDistance(bool leftHandle, double offset, bool centred)
{
    // A centred picture changes on both sides at once, so its edge moves by half the change in
    // width. Moving the left handle 10 to the right gives 20, and a width of 400 becomes 380; the
    // same move on the right handle gives -20, and so 420.
    const double moved = centred ? offset * 2 : offset;
    return leftHandle ? moved : -moved;
}

QString imageObjectKey(const QString& url)
{
    return workspace::OssSigner::objectKeyOf(url);
}

bool setImageWidth(EditorState& state, const Node& image, double width)
{
    Transaction transaction = state.transaction();
    transaction.updateNode(image, Json {{attrs::kWidth, width}});
    // False means that the state did not apply the transaction, so the node still has its old
    // width.
    return state.apply(std::move(transaction)).isApplied();
}

bool setImageAlign(EditorState& state, const Node& image, const QString& align)
{
    Transaction transaction = state.transaction();
    transaction.updateNode(image, Json {{attrs::kAlign, align.toStdString()}});
    return state.apply(std::move(transaction)).isApplied();
}

bool deleteImageBlock(EditorState& state, const Node& image)
{
    Transaction transaction = state.transaction();
    transaction.deleteNode(image);
    // Keeps the selection from pointing at the node that has just been removed.
    transaction.clearSelectionAfter();
    return state.apply(std::move(transaction)).isApplied();
}

// The parameters are taken by value because the coroutine outlives the caller's statement;
// references could dangle once it suspends. The context is a QPointer as its widget may be deleted
// while the request is under way.
QCoro::Task<bool> copyImageLink(std::shared_ptr<workspace::CloudStorageService> storage, QString url,
                                QPointer<QWidget> context)
{
    if (url.isEmpty() || !storage) {
        logError(QStringLiteral("cannot copy image link"), url.isEmpty() ? QStringLiteral("no address") : QStringLiteral("no storage"));
        co_return false;
    }
    // The success message below states the lifetime as 24 hours in fixed text, so a change to this
    // constant needs a change there too.
    const Result<QString> signedUrl = co_await storage->getSignedObjectUrl(imageObjectKey(url), ImageBlockMetrics::kCopiedLinkSeconds);
    if (!signedUrl.ok()) {
        logError(QStringLiteral("cannot copy image link"), signedUrl.error().message);
        co_return false;
    }
    QGuiApplication::clipboard()->setText(signedUrl.value());
    showSuccessToast(context.data(), QStringLiteral("图片链接已复制到剪贴板，有效期为 24 小时"));
    co_return true;
}

// Serves as the object name and as the search key in controlsWithKey(), which casts whatever it
// finds. No other kind of widget in the viewport may carry it.
constexpr char kImageControlsName[] = "imageBlockControls";

// ---- the controls over the block ---------------------------------------------------------------

class ImageBlockControls : public QWidget {
public:
    ImageBlockControls(ImageBlock& block, EditorWidget* editor, QWidget* parent)
        : QWidget(parent), m_blockView(&block), m_alive(block.aliveFlag()), m_editor(editor), m_node(block.nodeId())
    {
        setObjectName(QString::fromLatin1(kImageControlsName));
        // Without tracking, move events arrive only while a button is held, and the cursor would
        // not change over the resize handles.
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        m_menu = new QWidget(this);
        m_menu->setObjectName(QStringLiteral("imageBlockMenu"));
        auto* row = new QHBoxLayout(m_menu);
        row->setContentsMargins(4, 0, 4, 0);
        row->setSpacing(4);
        row->addWidget(ImageCopyButton([this] { copyLink(); }, m_menu));
        m_alignButton = ImageAlignIconButton(imageAlignIcon(align()), {}, m_menu);
        m_alignButton->setObjectName(QStringLiteral("imageAlignButton"));
        row->addWidget(m_alignButton);
        row->addWidget(new MenuSeparator(m_menu));
        AppIconButton* remove = ImageDeleteButton([this] {
            // A node is found only while the editor exists, so m_editor needs no check of its own
            // here or in the other liveNode() callers.
            if (const Node* node = liveNode())
                deleteImageBlock(m_editor->state(), *node);
        }, m_menu);
        remove->setObjectName(QStringLiteral("imageDeleteButton"));
        row->addWidget(remove);
        m_menu->setFixedHeight(ImageBlockMetrics::kMenuHeight);
        m_menu->setAutoFillBackground(true);
        QPalette palette = m_menu->palette();
        palette.setColor(QPalette::Window, applicationTheme().cardColor);
        m_menu->setPalette(palette);
        m_menu->hide();

        m_alignController = new PopoverController(this);
        AppPopover::Options align;
        align.controller = m_alignController;
        align.direction = PopoverDirection::bottomWithCenterAligned;
        align.offset = QPoint(0, 10);
        align.margin = {};
        align.windowPadding = {};
        // Also run when the block is removed while the popover is open (an undo right after the
        // insertion): the controls are half gone then, so it reaches the editor alone.
        align.onClose = [editor = m_editor] { releaseAlignTapBlocker(editor); };
        m_alignPopover = new AppPopover(m_alignButton, [this] {
            return new ImageAlignBar([this](const QString& value) { chooseAlign(value); });
        }, align, m_alignButton);
        connect(m_alignPopover, &Popover::closed, this, [this] { alignClosed(); });
        connect(m_alignPopover, &Popover::opened, this, [this] {
            // The pointer leaves the block to reach the popover; this flag keeps the menu, and
            // with it the popover's anchor, visible meanwhile. The interceptor answers false for
            // every point until it is released under the same name.
            m_keepMenuOpen = true;
            if (m_editor)
                m_editor->selectionService().registerGestureInterceptor(QStringLiteral("image-align"),
                                                                          [](const QPointF&) { return false; });
        });

        m_sourceController = new PopoverController(this);
        AppPopover::Options source;
        source.controller = m_sourceController;
        // No trigger of its own: the menu opens only through openSourceMenu(), from a press on the
        // placeholder or by the editor extension.
        source.triggerActions = 0;
        source.direction = PopoverDirection::bottomWithCenterAligned;
        source.constraints = {0, 540, 80, 360};
        m_sourcePopover = new AppPopover(this, [this] { return buildSourceMenu(); }, source, this);
    }

    [[nodiscard]] bool menuShown() const { return m_menu->isVisible(); }
    [[nodiscard]] AppPopover* alignPopover() const { return m_alignPopover; }
    [[nodiscard]] AppPopover* sourceMenu() const { return m_sourcePopover; }
    [[nodiscard]] QString placeholderKey() const
    {
        // Gives an empty string both when the node is gone and when it carries no placeholder key.
        const Node* node = liveNode();
        return node ? node->extraInfo().value(QString::fromLatin1(kImagePlaceholderKey)).toString() : QString();
    }
    void openSourceMenu() { showPopover(m_sourcePopover); }
    // Called by the block after a node change or a finished load, since the icon, menu position
    // and handles depend on both.
    void refresh()
    {
        m_alignButton->setIcon(imageAlignIcon(align()));
        placeMenu();
        update();
    }

protected:
    void enterEvent(QEnterEvent*) override { setHovered(true); }
    void leaveEvent(QEvent*) override { setHovered(false); }
    void resizeEvent(QResizeEvent*) override { placeMenu(); }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!block())
            return;
        // Checked before the handles and before editability; returning without ignore() keeps the
        // press from travelling on to the parent.
        if (block()->look() == ImageBlock::Look::placeholder) {
            openSourceMenu();
            return;
        }
        const std::optional<bool> handle = handleAt(event->position());
        if (handle && m_editor && m_editor->state().isEditable()) {
            m_dragLeft = *handle;
            m_dragStart = event->position().x();
            m_dragging = true;
            return;
        }
        // Passes the press on to the parent widget, so clicks on the picture away from the handles
        // are not swallowed.
        event->ignore();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_dragging && block()) {
            const bool centred = imageAlignment(align()) == Qt::AlignHCenter;
            // The distance is measured from where the press began, not from the last move, so each
            // event replaces the previous value instead of adding to it.
            block()->setDragDistance(imageDragDistance(m_dragLeft, event->position().x() - m_dragStart, centred));
            return;
        }
        setCursor(handleAt(event->position()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        event->ignore();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_dragging) {
            event->ignore();
            return;
        }
        m_dragging = false;
        if (!block())
            return;
        // Read before the distance is reset, because shownWidth() includes the drag. In the other
        // order the old width would be stored and the resize lost.
        const double width = block()->shownWidth();
        block()->setDragDistance(0);
        if (const Node* node = liveNode())
            setImageWidth(m_editor->state(), *node, width);
    }
    void paintEvent(QPaintEvent*) override
    {
        // The handles appear only where a drag could start: over a loaded picture in an editable
        // document, and only while the pointer is inside.
        if (!block() || !m_hovered || !m_editor || !m_editor->state().isEditable() || block()->look() != ImageBlock::Look::picture)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (bool left : {true, false}) {
            const QRectF strip = handleRect(left);
            const QRectF bar(strip.center().x() - 2.5, strip.center().y() - ImageBlockMetrics::kHandleBarHeight / 2.0, 5,
                             ImageBlockMetrics::kHandleBarHeight);
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(QColor(0, 0, 0, 128));
            painter.drawRoundedRect(bar, 5, 5);
        }
    }

private:
    // The block view goes with its node; the controls may outlive it until the editor removes them.
    [[nodiscard]] ImageBlock* block() const
    {
        // The flag is either expired or false once the block is destroyed. m_blockView may dangle
        // by then, so it must be read only through this method.
        const auto alive = m_alive.lock();
        return alive && *alive ? m_blockView : nullptr;
    }
    [[nodiscard]] const Node* liveNode() const
    {
        // Looked up by id on each use, because edits can remove the node while the controls still
        // exist.
        return m_editor ? m_editor->state().document().nodeById(m_node) : nullptr;
    }
    [[nodiscard]] QString align() const
    {
        const Node* node = liveNode();
        // A missing or non-string attribute counts as centred, which matches how imageAlignment()
        // places the picture.
        return node && node->attribute(attrs::kAlign).is_string() ? node->stringAttribute(attrs::kAlign) : QStringLiteral("center");
    }
    [[nodiscard]] QRectF pictureRect() const
    {
        // Converts from the block's coordinates to those of this widget, which covers the content
        // rectangle: with content starting at x = 100, a picture at 150 lies at 50 here.
        return block() ? block()->pictureRect().translated(-block()->contentRect().topLeft()) : QRectF();
    }
    [[nodiscard]] QRectF handleRect(bool left) const
    {
        const QRectF picture = pictureRect();
        const double x = left ? picture.left() + ImageBlockMetrics::kHandleInset
                              : picture.right() - ImageBlockMetrics::kHandleInset - ImageBlockMetrics::kHandleWidth;
        return {x, picture.top(), double(ImageBlockMetrics::kHandleWidth), picture.height()};
    }
    // The result has three cases: true for the left handle, false for the right, empty for
    // neither. Callers must test whether it holds a value before reading it.
    [[nodiscard]] std::optional<bool> handleAt(const QPointF& point) const
    {
        if (!block() || block()->look() != ImageBlock::Look::picture)
            return std::nullopt;
        for (bool left : {true, false}) {
            // The area that reacts is two pixels wider on each side than the strip. The left
            // handle is tried first, so it wins where the two overlap on a narrow picture.
            if (handleRect(left).adjusted(-2, 0, 2, 0).contains(point))
                return left;
        }
        return std::nullopt;
    }
    void placeMenu()
    {
        // The move below uses the menu's width, so the size has to be settled first.
        m_menu->adjustSize();
        m_menu->move(width() - m_menu->width() - ImageBlockMetrics::kMenuRight, 0);
    }
    void setHovered(bool hovered)
    {
        m_hovered = hovered;
        // A placeholder has no address and so no menu, while a picture that failed to load still
        // gets one and can be deleted. The menu also stays up without hover as long as the align
        // popover is open.
        const bool show = (hovered || m_keepMenuOpen) && block() && !block()->source().isEmpty();
        m_menu->setVisible(show);
        if (show) {
            placeMenu();
            m_menu->raise();
        }
        update();
    }
    void chooseAlign(const QString& value)
    {
        closePopoverOfController(m_alignController);
        if (const Node* node = liveNode())
            setImageAlign(m_editor->state(), *node, value);
        alignClosed();
    }
    static void releaseAlignTapBlocker(const QPointer<EditorWidget>& editor)
    {
        // One closing can lead here more than once, through onClose, the closed signal and
        // chooseAlign(), so unregistering has to tolerate a name that is already gone.
        if (editor)
            editor->selectionService().unregisterGestureInterceptor(QStringLiteral("image-align"));
    }
    void alignClosed()
    {
        m_keepMenuOpen = false;
        releaseAlignTapBlocker(m_editor);
        // Works out the menu's visibility again now that the flag is down; if the pointer has left
        // the block meanwhile, this hides it.
        setHovered(m_hovered);
    }
    void copyLink()
    {
        const Node* node = liveNode();
        if (!node)
            return;
        // The coroutine has already started and QCoro lets it run on when the task object is
        // dropped.
        auto task = copyImageLink(cloudStorage(), node->stringAttribute(attrs::kUrl), QPointer<QWidget>(this));
        Q_UNUSED(task);
    }
    [[nodiscard]] ImagePlaceholderTarget target() const
    {
        return ImagePlaceholderTarget {m_editor ? &m_editor->state() : nullptr, m_node, m_editor.data(), {}};
    }
    // After the current frame, so that the menu has closed before the document changes.
    void runAfterClose(std::function<void()> insert)
    {
        closePopoverOfController(m_sourceController);
        // If the editor is gone, the insertion is dropped.
        if (m_editor)
            m_editor->afterNextFrame(std::move(insert));
    }
    QWidget* buildSourceMenu();

    ImageBlock* m_blockView;
    std::weak_ptr<bool> m_alive;
    QPointer<EditorWidget> m_editor;
    NodeId m_node;
    QWidget* m_menu;
    AppIconButton* m_alignButton;
    PopoverController* m_alignController;
    AppPopover* m_alignPopover;
    PopoverController* m_sourceController;
    AppPopover* m_sourcePopover;
    bool m_hovered = false;
    bool m_keepMenuOpen = false;
    bool m_dragging = false;
    bool m_dragLeft = false;
    double m_dragStart = 0;
};

} // namespace ltt::editor

namespace ltt::editor {

QWidget* ImageBlockControls::buildSourceMenu()
{
    auto* menu = new QWidget;
    menu->setObjectName(QStringLiteral("uploadImageMenu"));
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QHBoxLayout;
    auto* pages = new QStackedWidget(menu);
    const QStringList labels = {translate(QStringLiteral("document.imageBlock.upload.label")),
                                translate(QStringLiteral("document.imageBlock.embedLink.label")), QStringLiteral("我的云图库")};
    for (int i = 0; i < labels.size(); ++i) {
        auto* tab = new QPushButton(labels[i], menu);
        tab->setObjectName(QStringLiteral("uploadTab%1").arg(i));
        tab->setFlat(true);
        // The button's number is also the page index, so the pages below must be added in the
        // order of the labels: upload, link, cloud.
        connect(tab, &QPushButton::clicked, pages, [pages, i] { pages->setCurrentIndex(i); });
        tabs->addWidget(tab);
    }
    tabs->addStretch();
    column->addLayout(tabs);
    column->addWidget(pages, 1);

    // local files
    auto* local = new QWidget;
    auto* localLayout = new QVBoxLayout(local);
    localLayout->setContentsMargins(8, 8, 8, 8);
    localLayout->addWidget(new ImageUploadButton([this](const QStringList& paths) {
        QStringList picked;
        for (const QString& path : paths)
            if (!path.isEmpty())
                picked << path;
        if (picked.isEmpty())
            return;
        // Captured by value before the menu closes: the insertion runs after a later frame, when
        // these controls may no longer exist.
        const ImagePlaceholderTarget to = target();
        runAfterClose([to, picked] { auto task = insertLocalImages(to, picked); Q_UNUSED(task); });
    }, local), 0, Qt::AlignCenter);
    pages->addWidget(local);

    // a link
    auto* link = new QWidget;
    auto* linkLayout = new QVBoxLayout(link);
    linkLayout->setContentsMargins(8, 8, 8, 8);
    auto* input = new QLineEdit(link);
    input->setObjectName(QStringLiteral("embedLinkInput"));
    input->setPlaceholderText(translate(QStringLiteral("document.imageBlock.embedLink.placeholder")));
    linkLayout->addWidget(input);
    auto submit = [this, input] {
        const ImagePlaceholderTarget to = target();
        // The text is read before runAfterClose() closes the popover that holds the input. Enter
        // and the button share this one path.
        const QString text = input->text();
        runAfterClose([to, text] { auto task = insertWebImage(to, text); Q_UNUSED(task); });
    };
    connect(input, &QLineEdit::returnPressed, this, submit);
    auto* embed = new HoverMenuRow(translate(QStringLiteral("document.imageBlock.embedLink.label")), submit, {}, link);
    embed->setFixedWidth(160);
    linkLayout->addWidget(embed, 0, Qt::AlignHCenter);
    linkLayout->addStretch();
    pages->addWidget(link);

    // the cloud space
    auto* cloud = new QWidget;
    auto* cloudLayout = new QVBoxLayout(cloud);
    cloudLayout->setContentsMargins(8, 8, 8, 8);
    cloudLayout->addWidget(new CloudImagePicker(CloudImageType::halfScreen, cloudStorage(),
                                                [this](const QStringList&, const QStringList& addresses) {
                                                    const ImagePlaceholderTarget to = target();
                                                    runAfterClose([to, addresses] {
                                                        auto task = insertCloudImages(to, addresses);
                                                        Q_UNUSED(task);
                                                    });
                                                },
                                                cloud));
    pages->addWidget(cloud);
    menu->resize(520, 300);
    return menu;
}

ImageBlock::ImageBlock(const Node& node, BlockContext& context, const BlockBuilder& builder)
    : BoxBlockView(node, context, builder)
{
}

// Lowers the flag that controls and unfinished loads check before they touch the block.
ImageBlock::~ImageBlock()
{
    *m_alive = false;
}

QString ImageBlock::source() const
{
    return node().stringAttribute(attrs::kUrl);
}

double ImageBlock::storedWidth() const
{
    // A width stored in the node wins; otherwise the editor's media width applies, or 600 when the
    // block has no editor.
    const Json& width = node().attribute(attrs::kWidth);
    if (width.is_number())
        return width.get<double>();
    EditorWidget* editor = context().editor();
    return editor ? editor->mediaWidth() : 600;
}

double ImageBlock::shownWidth() const
{
    return resizedImageWidth(storedWidth(), m_dragDistance);
}

QRectF ImageBlock::pictureRect() const
{
    const QRectF box = contentRect();
    // The stored width may exceed the column, so it is capped here and not in the node. In a box
    // 700 wide, a width of 900 is drawn at 700, and a centred one of 300 starts (700 - 300) / 2 =
    // 200 from the left.
    const double width = std::min(shownWidth(), box.width());
    const Qt::Alignment align = imageAlignment(node().stringAttribute(attrs::kAlign));
    double left = box.left();
    if (align == Qt::AlignHCenter)
        left = box.left() + (box.width() - width) / 2;
    else if (align == Qt::AlignRight)
        left = box.right() - width;
    return {left, box.top(), width, box.height()};
}

void ImageBlock::setDragDistance(double distance)
{
    m_dragDistance = distance;
    // A repaint alone would not do, since the height follows the width through the picture's
    // proportions.
    markNeedsLayout();
    requestUpdate();
}

void ImageBlock::nodeChanged()
{
    BoxBlockView::nodeChanged();
    // A change of width or alignment keeps the decoded picture; only a new address loads again.
    if (source() != m_loadedSource)
        startLoading();
    // A static cast, because the controls class has no meta-object that qobject_cast could use.
    // Only createHostedWidget() may set this pointer.
    if (m_controls)
        static_cast<ImageBlockControls*>(m_controls.data())->refresh();
}

void ImageBlock::startLoading()
{
    const QString src = source();
    // Recorded before the work starts, so that boxHeight() does not begin the same load again
    // while it is still running or after it has failed.
    m_loadedSource = src;
    m_image = QImage();
    if (src.isEmpty()) {
        m_look = Look::placeholder;
        return;
    }
    if (!isDisplayableImageSource(src)) {
        m_look = Look::unsupported;
        return;
    }
    // Set before any coroutine starts: one that fails without suspending calls finishLoading() at
    // once, and its result must not be overwritten here.
    m_look = Look::loading;
    std::weak_ptr<bool> alive = m_alive;
    // Runs after a suspension, when the block may have been destroyed; the flag is checked before
    // the captured pointer is used.
    auto finish = [this, alive](QImage image, QString error) {
        if (!alive.expired() && *alive.lock())
            finishLoading(std::move(image), error);
    };
    // Tested in the same order as in isDisplayableImageSource(), so the last branch is left with
    // addresses that named an existing file.
    if (isBase64ImageText(src)) {
        consoleLine(QStringLiteral("加载base64图像"));
        auto future = QtConcurrent::run([src] {
            QImage image;
            image.loadFromData(QByteArray::fromBase64(src.toLatin1()));
            return image;
        });
        // The lambda captures nothing and gets its data as parameters, which are copied into the
        // coroutine frame. Captures would live in the temporary lambda object and be gone after
        // the first suspension.
        auto task = [](auto future, auto finish) -> QCoro::Task<> {
            QImage image = co_await future;
            finish(image, image.isNull() ? QStringLiteral("base64图像加载失败: 无法解码") : QString());
        }(std::move(future), finish);
        Q_UNUSED(task);
    } else if (isValidWebImageAddress(src)) {
        consoleLine(QStringLiteral("加载网络图像, src: ") + src);
        auto task = [](QString src, auto finish) -> QCoro::Task<> {
            auto storage = cloudStorage();
            if (!storage) {
                finish(QImage(), QStringLiteral("网络图像加载错误: no storage"));
                co_return;
            }
            // On success the value is the path of a local file, which is then decoded in the same
            // way as a local image.
            const Result<QString> file = co_await storage->cacheRemoteImage(src, true);
            if (!file.ok()) {
                finish(QImage(), QStringLiteral("网络图像加载错误: ") + file.error().message);
                co_return;
            }
            QImage image = co_await QtConcurrent::run(decodeImageFile, file.value());
            finish(image, image.isNull() ? QStringLiteral("网络图像显示失败: ") + file.value() : QString());
        }(src, finish);
        Q_UNUSED(task);
    } else {
        consoleLine(QStringLiteral("加载本地文件, src: ") + src);
        auto task = [](QString src, auto finish) -> QCoro::Task<> {
            QImage image = co_await QtConcurrent::run(decodeImageFile, src);
            finish(image, image.isNull() ? QStringLiteral("本地图像加载失败: ") + src : QString());
        }(src, finish);
        Q_UNUSED(task);
    }
}

void ImageBlock::finishLoading(QImage image, const QString& error)
{
    if (!error.isEmpty())
        consoleLine(error);
    m_image = std::move(image);
    // The look is derived from the image alone, so Look::picture implies a non-null image in
    // paintBox(). The error text only goes to the console.
    m_look = m_image.isNull() ? Look::failed : Look::picture;
    markNeedsLayout();
    requestUpdate();
    if (m_controls)
        static_cast<ImageBlockControls*>(m_controls.data())->refresh();
}

qreal ImageBlock::boxHeight(qreal width) const
{
    // The constructor loads nothing; the first request for a height does, hence the cast in a
    // const method. Later requests for the same address skip this.
    if (m_loadedSource != source())
        const_cast<ImageBlock*>(this)->startLoading();
    switch (m_look) {
    case Look::placeholder:
    case Look::unsupported: return ImageBlockMetrics::kPlaceholderHeight;
    case Look::loading: return ImageBlockMetrics::kLoadingHeight;
    // One gap above and one below the frame; paintBox() moves the frame down by the same gap.
    case Look::failed: return ImageBlockMetrics::kErrorHeight + 2 * ImageBlockMetrics::kErrorGap;
    case Look::picture: break;
    }
    // A stored height overrides the picture's proportions.
    const Json& height = node().attribute(attrs::kHeight);
    if (height.is_number())
        return height.get<double>();
    const double shown = std::min<double>(shownWidth(), width);
    // An 800 by 600 picture shown 400 wide gets 400 * 600 / 800 = 300. Starting with the double
    // avoids integer division, and the width test avoids dividing by zero.
    return m_image.width() > 0 ? shown * m_image.height() / m_image.width() : ImageBlockMetrics::kLoadingHeight;
}

void ImageBlock::paintBox(QPainter& painter, const QRectF& box, const PaintContext&)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppColors& colors = appColors();
    const QRectF picture = pictureRect();
    switch (m_look) {
    case Look::placeholder:
    case Look::unsupported: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(applicationTheme().colorScheme.surface);
        painter.drawRoundedRect(box, 4, 4);
        // Rendered for the device's pixel ratio and drawn into 24 logical pixels, so the icon
        // stays sharp on scaled screens.
        const QPixmap icon = renderSvgIcon(QStringLiteral("assets/icons/16x/image_placeholder.svg"), QSize(24, 24),
                                           applicationTheme().iconColor, IconBlendMode::srcIn, painter.device()->devicePixelRatioF());
        painter.drawPixmap(QRectF(box.left() + 10, box.center().y() - 12, 24, 24), icon, icon.rect());
        painter.setPen(colors.text);
        painter.setFont(uiFont(14));
        painter.drawText(QRectF(box.left() + 44, box.top(), box.width() - 44, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         translate(m_look == Look::placeholder ? QStringLiteral("document.plugins.image.addAnImage")
                                                               : QStringLiteral("document.imageBlock.unableToLoadImage")));
        break;
    }
    case Look::loading: {
        painter.setPen(QPen(applicationTheme().primaryColor, 2));
        // Qt counts arc angles in sixteenths of a degree, so this is three quarters of a circle.
        // It stands still, as nothing here turns it.
        painter.drawArc(QRectF(picture.center().x() - 10, box.center().y() - 10, 20, 20), 0, 270 * 16);
        break;
    }
    case Look::failed: {
        const QRectF frame(picture.left(), box.top() + ImageBlockMetrics::kErrorGap, picture.width(), ImageBlockMetrics::kErrorHeight);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 4, 4);
        painter.setPen(colors.text);
        painter.drawText(frame, Qt::AlignCenter, translate(QStringLiteral("editor.imageLoadFailed")));
        break;
    }
    case Look::picture: painter.drawImage(picture, m_image); break;
    }
    painter.restore();
}

QWidget* ImageBlock::createHostedWidget(QWidget* parent)
{
    auto* controls = new ImageBlockControls(*this, context().editor(), parent);
    // Kept so that nodeChanged() and finishLoading() can refresh the controls.
    m_controls = controls;
    return controls;
}

BlockBuilderPtr imageBlockBuilder()
{
    return std::make_shared<ViewBlockBuilder<ImageBlock>>();
}

namespace {

ImageBlockControls* controlsWithKey(EditorWidget& editor, const QString& key)
{
    // The controls have no meta-object of their own: they are found by name.
    for (QWidget* widget : editor.viewport()->findChildren<QWidget*>(QString::fromLatin1(kImageControlsName))) {
        auto* controls = static_cast<ImageBlockControls*>(widget);
        if (controls->placeholderKey() == key)
            return controls;
    }
    return nullptr;
}

} // namespace

// Connects the block to the rest of the editor: the builder for image nodes, the hook that opens
// the source menu of the placeholder with a given key, and the toolbar's insert action. The menu
// hook does nothing when no controls carry the key, and the insert action does nothing without an
// editor.
void installImageBlock()
{
    registerOwnBlockBuilder(blocks::kImage, imageBlockBuilder());
    editorExtensions().openImageSourceMenu = [](EditorWidget& editor, const QString& key) {
        if (ImageBlockControls* controls = controlsWithKey(editor, key))
            controls->openSourceMenu();
    };
    editorToolbarHooks().insertImage = [](EditorState&, EditorWidget* editor) {
        if (editor)
            insertImagePlaceholder(*editor);
    };
}

} // namespace ltt::editor
