/*
 * Builds the dialogs of the cloud space: confirming a delete or an overwrite, and previewing an
 * image or another file. Contents are plain widgets; the two confirmations are wrapped in a card
 * that paints the rounded surface and shadow, and are opened as modal panels. Their buttons close
 * the panel from inside by passing a widget of it to closeModalPanel. The image preview loads its
 * picture on first show, then keeps zoom and offset as its whole view state, from which the drawn
 * rectangle is computed afresh each time.
 */
#include "workspace/ui/cloud_dialogs.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/painting.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "workspace/resource_formatting.h"
#include "workspace/ui/files_page_metrics.h"
#include "workspace/ui/resource_image_loader.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <qcoro/qcorosignal.h>

namespace ltt::workspace {

using M = FilesPageMetrics;

namespace {

constexpr int kCardRadius = 12;

// The dark ground is a translucent amber (alpha 0x29, about 16%) that lets the card show through;
// the light one is opaque.
QColor amberGround()
{
    return isDarkTheme() ? QColor::fromRgba(0x29F59E0B) : QColor::fromRgba(0xFFFFFBEB);
}
QColor amberBorder()
{
    return isDarkTheme() ? QColor::fromRgba(0x66F59E0B) : QColor::fromRgba(0xFFFCD34D);
}
QColor amberText()
{
    return isDarkTheme() ? QColor::fromRgba(0xFFFCD34D) : QColor::fromRgba(0xFF92400E);
}
QColor dangerRed()
{
    return QColor::fromRgba(0xFFEF4444);
}

// Text beyond `maxLines` ends in an ellipsis. No colour is set here, so callers that need a
// special one set it afterwards.
AppText* text(const QString& value, double size, int weight = 400, int maxLines = 1, QWidget* parent = nullptr)
{
    AppText::Options style;
    style.fontSize = size;
    style.fontWeight = weight;
    style.maxLines = maxLines;
    style.overflow = TextOverflow::ellipsis;
    return new AppText(value, style, parent);
}

// The amber box of the delete dialog.
class NoticeBox : public QWidget {
public:
    NoticeBox(const QStringList& lines, QWidget* parent) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(6);
        auto* head = new QHBoxLayout();
        head->setSpacing(6);
        m_icon = new SvgIcon(QStringLiteral("assets/icons/cloud/info.svg"), 16, std::nullopt, IconBlendMode::srcIn, this);
        head->addWidget(m_icon);
        m_title = text(QStringLiteral("删除提示"), 13, 600, 1, this);
        head->addWidget(m_title, 1);
        column->addLayout(head);
        for (const QString& line : lines) {
            AppText* row = text(line, 13, 400, 3, this);
            m_lines.push_back(row);
            column->addWidget(row);
        }
        // Applied once by hand, since the registration below is for later theme changes.
        applyTheme();
        onThemeChanged(this, [this] { applyTheme(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(amberBorder(), 1));
        painter.setBrush(amberGround());
        // The half-pixel inset puts the centre of the 1-pixel border on pixel centres, so the line
        // is sharp and not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    void applyTheme()
    {
        m_icon->setColor(QColor::fromRgba(0xFFF59E0B));
        m_title->setColor(amberText());
        for (AppText* line : m_lines)
            line->setColor(amberText());
        update();
    }

    SvgIcon* m_icon;
    AppText* m_title;
    std::vector<AppText*> m_lines;
};

} // namespace

CloudDialogCard::CloudDialogCard(QWidget* content, int padding, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    // This margin is the room for the shadow, which is painted by this widget outside m_card;
    // without it the shadow would be cut off.
    outer->setContentsMargins(16, 16, 16, 16);
    m_card = new QWidget(this);
    m_card->setAttribute(Qt::WA_TranslucentBackground);
    auto* inner = new QVBoxLayout(m_card);
    inner->setContentsMargins(padding, padding, padding, padding);
    // The layout reparents `content`, so callers create it without a parent and the card then owns
    // it.
    inner->addWidget(content);
    outer->addWidget(m_card, 0, Qt::AlignCenter);
    onThemeChanged(this, [this] { update(); });
}

void CloudDialogCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    BoxDecoration decoration;
    decoration.fill = applicationTheme().colorScheme.surface;
    decoration.radius = kCardRadius;
    decoration.shadow = applicationTheme().colorScheme.shadow;
    decoration.blur = 16;
    // m_card is a direct child, so its geometry is already in this widget's coordinates. It paints
    // nothing itself and only marks where the surface goes.
    paintBoxDecoration(painter, m_card->geometry(), decoration);
}

// --- delete -----------------------------------------------------------------------------------

QStringList ResourceDeleteDialog::warningLines(const UserResourceList& selection)
{
    // One file and one image give all three lines, images alone the last two, files alone just the
    // first. For an empty selection all_of is true and any_of false, so no line is added.
    const bool allImages = std::all_of(selection.begin(), selection.end(), [](const auto& r) { return r->isImage(); });
    const bool anyImage = std::any_of(selection.begin(), selection.end(), [](const auto& r) { return r->isImage(); });
    QStringList lines;
    if (!allImages)
        lines << QStringLiteral("• 如果删除的内容是虚拟人记忆文件，将会同步删除对应的虚拟人记忆");
    if (anyImage) {
        lines << QStringLiteral("• 如果删除的图片资源被爆文引用，相关爆文中的图片也会被删除")
              << QStringLiteral("• 如果删除的图片资源来自即时创作，相关即时创作中的图片也会被删除");
    }
    return lines;
}

ResourceDeleteDialog::ResourceDeleteDialog(const UserResourceList& selection, std::function<void()> onConfirm, QWidget* parent)
    : QWidget(parent), m_lines(warningLines(selection))
{
    setFixedWidth(480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    titleRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/cloud/triangle-alert.svg"), 22, dangerRed(),
                                    IconBlendMode::srcIn, this));
    titleRow->addWidget(text(QStringLiteral("确认删除素材"), 17, 700, 1, this), 1);
    column->addLayout(titleRow);
    column->addSpacing(16);

    AppText* body = text(QStringLiteral("这些素材将被永久删除，无法恢复。"), 14, 400, 2, this);
    column->addWidget(body);
    column->addSpacing(16);
    column->addWidget(new NoticeBox(m_lines, this));
    column->addSpacing(24);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(12);
    actions->addStretch(1);
    auto* cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"), [this] { closeModalPanel(this); }, this);
    auto* confirm = new AppButton(ButtonSize::medium, ButtonType::danger, QStringLiteral("确认删除"),
                                  [this, onConfirm = std::move(onConfirm)] {
                                      // The panel closes before the deletion starts. `onConfirm`
                                      // lives in this button's callback and is used after the
                                      // call, so this relies on closeModalPanel not destroying the
                                      // dialog at once.
                                      closeModalPanel(this);
                                      if (onConfirm)
                                          onConfirm();
                                  },
                                  this);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    m_cancel = cancel;
    m_confirm = confirm;
}

void showResourceDeleteDialog(QWidget* context, const UserResourceList& selection, std::function<void()> onConfirm)
{
    auto* dialog = new ResourceDeleteDialog(selection, std::move(onConfirm));
    // The dialog has no parent until the card's layout adopts it.
    openModalPanel(new CloudDialogCard(dialog, 24), context);
}

// --- overwrite -----------------------------------------------------------------------------------

QCoro::Task<bool> confirmOverwrite(QWidget* context, QString fileName)
{
    // Shared between the button and this coroutine, so the answer outlives the dialog's widgets.
    // It starts as false: cancelling, or closing the panel in another way, means no overwrite.
    auto answer = std::make_shared<bool>(false);
    auto* content = new QWidget();
    content->setFixedWidth(380);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(text(QStringLiteral("文件已存在"), 17, 700, 1, content));
    column->addSpacing(14);
    column->addWidget(text(QStringLiteral("文件 '") + fileName + QStringLiteral("' 已经存在，是否覆盖？"), 14, 400, 4, content));
    column->addSpacing(24);
    auto* actions = new QHBoxLayout();
    actions->setSpacing(12);
    actions->addStretch(1);
    actions->addWidget(new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"),
                                     [content] { closeModalPanel(content); }, content));
    actions->addWidget(new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("覆盖"),
                                     [content, answer] {
                                         *answer = true;
                                         // The answer is written first, because closing the panel
                                         // is what lets the waiting coroutine go on and read it.
                                         closeModalPanel(content);
                                     },
                                     content));
    column->addLayout(actions);
    co_await showModalPanel(new CloudDialogCard(content, 24), context);
    co_return *answer;
}

// --- previews ------------------------------------------------------------------------------------

ZoomView::ZoomView(std::shared_ptr<ImageCacheManager> manager, QString ossKey, QWidget* parent)
    : QWidget(parent), m_manager(std::move(manager)), m_ossKey(std::move(ossKey))
{
    m_spinner = new Spinner(28, 2, QColor(Qt::white), this);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::OpenHandCursor);
}

void ZoomView::showEvent(QShowEvent*)
{
    // The spinner is centred here and not in the constructor, where the view has no final size
    // yet.
    m_spinner->adjustSize();
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    // A widget can be shown more than once; the picture is loaded only the first time.
    if (m_started)
        return;
    m_started = true;
    QPointer<ZoomView> self(this);
    // Decoded for twice the view, so that a closer look stays sharp.
    const QSize bound = size() * devicePixelRatioF() * 2;
    // The lambda captures nothing and takes everything as parameters: a coroutine keeps its
    // parameters in its frame, while captures would die with this temporary lambda. For a view of
    // 400 by 300 at a pixel ratio of 1.5 the bound is 1200 by 900.
    [](QPointer<ZoomView> view, std::shared_ptr<ImageCacheManager> manager, QString key, QSize bound) -> QCoro::Task<> {
        const Result<QImage> image = co_await ResourceImageLoader::load(std::move(manager), key, bound);
        // The preview may have been closed during loading; the guarded pointer is then null and
        // the result is dropped.
        if (!view)
            co_return;
        view->m_spinner->hide();
        if (image.ok())
            view->m_image = image.value();
        else
            view->m_failed = true;
        view->update();
    }(self, m_manager, m_ossKey, bound);
}

QRectF ZoomView::fittedRect() const
{
    if (m_image.isNull())
        return {};
    const QSizeF imageSize = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    // The smaller ratio makes the whole picture fit, and a small picture is enlarged. In a view of
    // 800 by 600, a picture of 1600 by 800 gets min(0.5, 0.75) = 0.5 and shows as 800 by 400 at
    // zoom 1, with its top at 100.
    const double scale = std::min(width() / imageSize.width(), height() / imageSize.height());
    const QSizeF shown = imageSize * scale * m_zoom;
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_offset;
    return QRectF(centre - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

void ZoomView::clampOffset()
{
    // At the smallest zoom the picture is always centred, whatever was dragged before.
    if (m_zoom <= kMinZoom) {
        m_offset = {};
        return;
    }
    const QRectF shown = fittedRect();
    // Slack is how far the picture sticks out on one side. Shown as 1600 by 800 in a view of 800
    // by 600, it may move 400 sideways and 100 up or down. On an axis where it is smaller than the
    // view the slack is 0, so it stays centred there.
    const double slackX = std::max(0.0, (shown.width() - width()) / 2);
    const double slackY = std::max(0.0, (shown.height() - height()) / 2);
    m_offset.setX(std::clamp(m_offset.x(), -slackX, slackX));
    m_offset.setY(std::clamp(m_offset.y(), -slackY, slackY));
}

void ZoomView::zoomAt(QPointF point, double factor)
{
    const double next = std::clamp(m_zoom * factor, kMinZoom, kMaxZoom);
    // The factor that is really applied after clamping. At a zoom limit it is 1, so the offset
    // below does not change and the picture does not drift.
    const double applied = next / m_zoom;
    // With the centre at x = 400, the pointer at 500 and a factor of 2, the offset moves by -100.
    // The centre lands at 300, and the spot once 100 to its right is now 200 to its right, again
    // at 500.
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_offset;
    // The point under the pointer stays where it is.
    m_offset += (centre - point) * (applied - 1);
    m_zoom = next;
    // Must follow the new zoom, since the limits are measured from it. Near an edge this may move
    // the point under the pointer after all.
    clampOffset();
    update();
}

void ZoomView::wheelEvent(QWheelEvent* event)
{
    if (m_image.isNull())
        return;
    // A wheel notch is 120 units, so one notch scales by 1.2 and one back by 1 / 1.2, which cancel
    // out. Finer devices give fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    zoomAt(event->position(), std::pow(1.2, steps));
    event->accept();
}

void ZoomView::mousePressEvent(QMouseEvent* event)
{
    // Around the picture lies the dimmed window: a tap there closes the preview, as a tap on
    // the barrier does.
    if (event->button() == Qt::LeftButton && !m_image.isNull() && !fittedRect().contains(event->position())) {
        closeModalPanel(this);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A set m_dragFrom means that a drag is going on; mouseMoveEvent does nothing without it.
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void ZoomView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragFrom)
        return;
    m_offset += event->position() - *m_dragFrom;
    // The start moves along, so each event adds only the distance since the last one.
    m_dragFrom = event->position();
    clampOffset();
    update();
}

void ZoomView::mouseReleaseEvent(QMouseEvent*)
{
    m_dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
}

void ZoomView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click toggles: an enlarged picture returns to its fitted, centred state, any other
    // is doubled around the pointer. Qt sends this event in place of the second press, so no drag
    // begins.
    if (m_zoom > kMinZoom) {
        m_zoom = kMinZoom;
        m_offset = {};
        update();
    } else {
        zoomAt(event->position(), 2.0);
    }
}

void ZoomView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_failed) {
        const int side = M::kPreviewBrokenIcon;
        // Rendered at the screen's pixel ratio, so that the icon is sharp on dense displays.
        painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0),
                           renderSvgIcon(QStringLiteral("assets/icons/cloud/image-off.svg"), QSize(side, side), brokenPictureColor(),
                                         IconBlendMode::srcIn, devicePixelRatioF()));
        return;
    }
    // Still loading: the spinner is a child widget and paints itself.
    if (m_image.isNull())
        return;
    const QRectF shown = fittedRect();
    QPainterPath shape;
    shape.addRoundedRect(shown, 8, 8);
    // The clip rounds the corners of the picture, not of the view, so they move out of sight when
    // it is enlarged beyond the view.
    painter.setClipPath(shape);
    painter.drawImage(shown, m_image);
}

ImagePreviewDialog::ImagePreviewDialog(std::shared_ptr<ImageCacheManager> manager, UserResourcePtr resource, QSize maxSize,
                                       QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_view = new ZoomView(std::move(manager), resource->oss_key, this);
    // The view takes the whole of `maxSize` even for a small picture. The size also sets the
    // decoding bound when it is shown, and clicks beside the picture arrive at the view, which
    // closes the panel on them.
    m_view->setFixedSize(maxSize);
    column->addWidget(m_view);
}

FilePreviewDialog::FilePreviewDialog(UserResourcePtr resource, std::function<void()> onOpen, QWidget* parent) : QWidget(parent)
{
    setMinimumWidth(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SvgIcon(fileTypeIcon(resource->file_type), M::kFilePreviewIcon, std::nullopt, IconBlendMode::none, this), 0,
                      Qt::AlignHCenter);
    column->addSpacing(16);
    AppText* name = text(resource->file_name, 16, 700, 2, this);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    column->addSpacing(8);
    AppText* size = text(QStringLiteral("大小: ") + formatFileSize(resource->file_size), 13, 400, 1, this);
    size->setAlignment(Qt::AlignCenter);
    size->setColor(appColors().secondaryText);
    column->addWidget(size);
    column->addSpacing(24);
    // The button just calls `onOpen`; the dialog does not close itself, so that is up to the
    // callback.
    auto* open = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("打开"), std::move(onOpen), this);
    open->setMinimumWidth(120);
    column->addWidget(open, 0, Qt::AlignHCenter);
    m_open = open;
}

} // namespace ltt::workspace

#include "moc_cloud_dialogs.cpp"
