/*
 * Shows details of the selected files in one of three forms: a hint for none, a preview with its
 * facts for one, and a fan of cards with totals for several. Each new selection throws the old
 * body away and builds another, so pointers to widgets inside it hold for one build only. An
 * image's pixel size is found asynchronously: the build shows a placeholder, a probe runs
 * afterwards, and storeSize() keeps the text by resource id and updates the label if that image is
 * still shown. Deleting and downloading are left to the callbacks in m_actions.
 */
#include "workspace/ui/resource_detail_panel.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "workspace/resource_formatting.h"
#include "workspace/ui/cloud_dialogs.h"
#include "workspace/ui/files_page_metrics.h"
#include "workspace/ui/resource_image_loader.h"
#include "workspace/ui/resource_picture.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::workspace {

using M = FilesPageMetrics;

namespace {

// Stands in the size line until a probe has ended; the text below covers both a failed probe and
// one that timed out.
const QString kLoadingSize = QStringLiteral("加载中...");
const QString kUnknownSize = QStringLiteral("未知");

AppText* label(const QString& value, double size, int weight = 400, QWidget* parent = nullptr)
{
    AppText::Options style;
    style.fontSize = size;
    style.fontWeight = weight;
    style.overflow = TextOverflow::ellipsis;
    return new AppText(value, style, parent);
}

// The file type's icon centred on the grey ground, for a preview or a card.
class FileGround : public QWidget {
public:
    FileGround(QString fileType, int iconSize, double radius, QWidget* parent)
        : QWidget(parent), m_icon(fileTypeIcon(fileType)), m_iconSize(iconSize), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fileGroundColor());
        painter.drawRoundedRect(rect(), m_radius, m_radius);
        // Keeps at least 4 px free on each side of the icon; in a widget of 8 px or less the side
        // is not positive and nothing is drawn.
        const int side = std::min({m_iconSize, width() - 8, height() - 8});
        if (side > 0)
            painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0),
                               renderSvgIcon(m_icon, QSize(side, side), {}, IconBlendMode::none, devicePixelRatioF()));
    }

private:
    QString m_icon;
    int m_iconSize;
    double m_radius;
};

// Up to three cards fanned out: card i from the bottom turned by 8·i degrees and moved 5·i px
// right and down; pictures for images, the type icon for the rest.
class CardStack : public QWidget {
public:
    // Each image card starts its own load here, and the cards are painted without pictures until
    // the loads end, in whatever order that happens.
    CardStack(const UserResourceList& cards, std::shared_ptr<ImageCacheManager> manager, QWidget* parent)
        : QWidget(parent), m_cards(cards), m_images(cards.size())
    {
        setFixedHeight(M::kPreviewHeight);
        QPointer<CardStack> self(this);
        for (std::size_t i = 0; i < m_cards.size(); ++i) {
            if (!m_cards[i]->isImage())
                continue;
            // The values go in as parameters, not captures: parameters are copied into the
            // coroutine's frame, whereas captures would die with this temporary lambda at the
            // first suspension. The QPointer covers a stack that is deleted while its picture
            // still loads, which happens when the selection changes quickly.
            [](QPointer<CardStack> stack, std::size_t index, std::shared_ptr<ImageCacheManager> cache, QString key) -> QCoro::Task<> {
                const Result<QImage> image = co_await ResourceImageLoader::load(std::move(cache), key, QSize(480, 480));
                // A failed load leaves the image null, and the card stays a plain surface.
                if (stack && image.ok()) {
                    stack->m_images[index] = image.value();
                    stack->update();
                }
            }(self, i, manager, m_cards[i]->oss_key);
        }
        onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Besides the padding, 2 × 5 = 10 px are kept free at the right and bottom for the shift
        // of the third card. At the fixed height of 220 a card is 220 - 24 - 34 = 162 px high.
        const QRectF card = QRectF(rect()).adjusted(M::kStackPadding, M::kStackPadding, -M::kStackPadding - 2 * M::kStackShift,
                                                    -M::kStackPadding - 2 * M::kStackShift);
        for (std::size_t i = 0; i < m_cards.size(); ++i) {
            painter.save();
            // Moving before turning makes each card rotate about its own centre: card 2 sits 10 px
            // right and down, turned by 16 degrees. Later cards are painted over earlier ones.
            painter.translate(card.center() + QPointF(M::kStackShift * double(i), M::kStackShift * double(i)));
            painter.rotate(M::kStackTurnDegrees * double(i));
            const QRectF box(-card.width() / 2, -card.height() / 2, card.width(), card.height());
            QPainterPath shape;
            shape.addRoundedRect(box, M::kPreviewRadius, M::kPreviewRadius);
            painter.fillPath(shape.translated(0, 2), withAlpha(applicationTheme().colorScheme.shadow, 0.6));
            painter.fillPath(shape, m_cards[i]->isImage() ? applicationTheme().colorScheme.surface : fileGroundColor());
            painter.setClipPath(shape);
            if (!m_images[i].isNull()) {
                const QSizeF size = m_images[i].size();
                // Fills the card and crops the middle of the picture. For a box of 324×162 and an
                // image of 480×480 the scale is max(0.675, 0.3375) = 0.675, so 480×240 image
                // pixels are visible, starting at y = 120.
                const double scale = std::max(box.width() / size.width(), box.height() / size.height());
                const QSizeF visible(box.width() / scale, box.height() / scale);
                painter.drawImage(box, m_images[i],
                                  QRectF(QPointF((size.width() - visible.width()) / 2, (size.height() - visible.height()) / 2), visible));
            } else if (!m_cards[i]->isImage()) {
                // At the card height of 162 the icon has its full 100 px until the card gets
                // narrower than 116 px; from there it shrinks with the width.
                const int side = std::min<int>(M::kStackIcon, int(std::min(box.width(), box.height())) - 16);
                painter.drawPixmap(QRectF(-side / 2.0, -side / 2.0, side, side),
                                   renderSvgIcon(fileTypeIcon(m_cards[i]->file_type), QSize(side, side), {}, IconBlendMode::none,
                                                 devicePixelRatioF()),
                                   QRectF());
            }
            // The outline is centred on the path, so the clip would cut off its outer half.
            painter.setClipping(false);
            painter.setPen(QPen(withAlpha(appColors().text, isDarkTheme() ? 0.18 : 0.08), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(shape);
            painter.restore();
        }
    }

private:
    UserResourceList m_cards;
    // Runs parallel to m_cards by index; entries stay null for files that are not images.
    std::vector<QImage> m_images;
};

// A label and its value on one line.
QWidget* infoLine(const QString& name, const QString& value, AppText** valueOut, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    AppText* key = label(name, M::kLabelFontSize, 400, line);
    key->setColor(appColors().hint);
    // A fixed width for the names lines up the values of all rows.
    key->setFixedWidth(56);
    row->addWidget(key);
    AppText* shown = label(value, M::kLabelFontSize, 400, line);
    row->addWidget(shown, 1);
    if (valueOut)
        *valueOut = shown;
    return line;
}

} // namespace

ResourceDetailPanel::ResourceDetailPanel(std::shared_ptr<ImageCacheManager> manager, Actions actions, QWidget* parent)
    : QWidget(parent), m_manager(std::move(manager)), m_actions(std::move(actions)), m_probeTimeoutMs(M::kProbeTimeoutMs)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Needs m_layout, and with the selection still empty it builds the hint.
    rebuild();
    onThemeChanged(this, [this] { update(); });
}

// The panel paints no ground itself; what is seen comes from the widgets in m_body.
void ResourceDetailPanel::paintEvent(QPaintEvent*) {}

void ResourceDetailPanel::setSelection(const UserResourceList& selection)
{
    // An equal selection keeps the present widgets, so a repeated state does not reload the
    // preview.
    if (m_built && selection == m_selection)
        return;
    m_selection = selection;
    rebuild();
}

void ResourceDetailPanel::rebuild()
{
    m_built = true;
    if (m_body) {
        // Hidden at once so that it takes no room in the layout beside the new body, but deleted
        // later: a rebuild may be set off by a button inside the old body, which must outlive its
        // own handler.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    // These pointed into the old body. They must be cleared before the new build, as storeSize()
    // would otherwise write to a label that is about to go, and the views without buttons or size
    // line leave them null.
    m_sizeValue = nullptr;
    m_sizeValueId.clear();
    m_deleteButton = nullptr;
    m_downloadButton = nullptr;
    m_stackedCards = 0;
    m_layout->addWidget(m_body);
    if (m_selection.empty())
        buildEmpty();
    else if (m_selection.size() == 1)
        buildSingle(m_selection.front());
    else
        buildSeveral();
    m_body->show();
}

void ResourceDetailPanel::buildEmpty()
{
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(M::kPanelPadding, M::kPanelPadding, M::kPanelPadding, M::kPanelPadding);
    AppText* hint = label(QStringLiteral("单击素材即可查看信息"), 13, 400, m_body);
    hint->setAlignment(Qt::AlignCenter);
    hint->setColor(appColors().hint);
    column->addWidget(hint, 0, Qt::AlignCenter);
}

QWidget* ResourceDetailPanel::buildActions(bool scrollable)
{
    auto* row = new QWidget(m_body);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(M::kActionGap);
    auto makeButton = [row](const QString& text, const QString& icon, std::function<void()> onTap) {
        AppButton::Options options;
        options.text = text;
        options.icon = new SvgIcon(icon, 14, QColor(Qt::white), IconBlendMode::srcIn);
        auto* button = new AppButton(ButtonSize::small, ButtonType::primary, options, row);
        button->setOnTap(std::move(onTap));
        return button;
    };
    m_deleteButton = makeButton(QStringLiteral("删除"), QStringLiteral("assets/icons/16x/delete.svg"), [this] {
        // The copy fixes what the dialog is about. If the selection changes while it is open,
        // confirming still removes the files it was opened with.
        const UserResourceList selection = m_selection;
        showResourceDeleteDialog(this, selection, [this, selection] {
            if (m_actions.remove)
                m_actions.remove(selection);
        });
    });
    m_downloadButton = makeButton(QStringLiteral("下载"), QStringLiteral("assets/icons/24x/ai_download.svg"), [this] {
        if (m_actions.download)
            m_actions.download(m_selection);
    });
    layout->addWidget(m_deleteButton);
    layout->addWidget(m_downloadButton);
    layout->addStretch(1);
    if (!scrollable)
        return row;
    // For several files the row can scroll sideways in a narrow panel instead of forcing it wider;
    // the height is fixed, so it does not scroll vertically.
    auto* scroll = makeTransparentScrollArea(m_body);
    scroll->setWidget(row);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(buttonSizeMetrics(ButtonSize::small).height + 8);
    row->setAutoFillBackground(false);
    return scroll;
}

void ResourceDetailPanel::buildSingle(const UserResourcePtr& resource)
{
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(M::kPanelPadding, M::kPanelPadding, M::kPanelPadding, M::kPanelPadding);
    column->setSpacing(0);

    auto* preview = new QWidget(m_body);
    preview->setFixedHeight(M::kPreviewHeight);
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(M::kPreviewPadding, M::kPreviewPadding, M::kPreviewPadding, M::kPreviewPadding);
    if (resource->isImage()) {
        ResourcePicture::Options options;
        options.fit = PictureFit::contain;
        options.radius = M::kPreviewRadius;
        options.brokenIconSize = M::kPreviewBrokenIcon;
        previewLayout->addWidget(new ResourcePicture(m_manager, resource->oss_key, options, preview));
    } else {
        previewLayout->addWidget(new FileGround(resource->file_type, kDefaultFileIconSize, M::kPreviewRadius, preview));
    }
    column->addWidget(preview);
    column->addSpacing(8);

    AppText* name = label(resource->file_name, M::kNameFontSize, 700, m_body);
    // The label cuts a long name with an ellipsis, so the tooltip carries the whole of it.
    name->setToolTip(resource->file_name);
    column->addWidget(name);
    column->addSpacing(12);
    column->addWidget(infoLine(QStringLiteral("文件大小"), formatFileSize(resource->file_size), nullptr, m_body));
    column->addSpacing(8);
    if (resource->isImage()) {
        // imageSizeText() gives the known size or the placeholder. The label and the id are
        // remembered together so that a later result can replace the placeholder, and only for
        // this image.
        column->addWidget(infoLine(QStringLiteral("尺寸"), imageSizeText(resource), &m_sizeValue, m_body));
        m_sizeValueId = resource->id;
        column->addSpacing(8);
    }
    column->addWidget(infoLine(QStringLiteral("创建日期"), formatResourceDateTime(resource->created_at), nullptr, m_body));
    column->addSpacing(M::kActionsTop);
    column->addWidget(buildActions(false));
    column->addStretch(1);
}

void ResourceDetailPanel::buildSeveral()
{
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(M::kPanelPadding, M::kPanelPadding, M::kPanelPadding, M::kPanelPadding);
    column->setSpacing(0);
    // The min keeps the end iterator inside the list when only two files are selected.
    const UserResourceList cards(m_selection.begin(), m_selection.begin() + std::min<std::size_t>(M::kStackCards, m_selection.size()));
    m_stackedCards = int(cards.size());
    column->addWidget(new CardStack(cards, m_manager, m_body));
    column->addSpacing(12);
    // Count and size cover the whole selection, not just the files that have a card.
    qint64 total = 0;
    for (const auto& r : m_selection)
        total += r->file_size;
    column->addWidget(label(QStringLiteral("已选择 %1 个文件").arg(m_selection.size()), M::kNameFontSize, 700, m_body));
    column->addSpacing(8);
    AppText* size = label(QStringLiteral("总大小: ") + formatFileSize(total), M::kLabelFontSize, 400, m_body);
    size->setColor(appColors().secondaryText);
    column->addWidget(size);
    column->addSpacing(M::kActionsTop);
    column->addWidget(buildActions(true));
    column->addStretch(1);
}

QString ResourceDetailPanel::imageSizeText(const UserResourcePtr& resource)
{
    // Failures are kept here too, so an image whose probe failed or timed out shows that text from
    // then on and is not probed again by this panel.
    if (const auto it = m_sizeTexts.find(resource->id); it != m_sizeTexts.end())
        return it->second;
    if (!m_probing.count(resource->id)) {
        // After the current build, as the panel's own state changes then.
        QTimer::singleShot(0, this, [this, resource] { probeImageSize(resource); });
    }
    return kLoadingSize;
}

void ResourceDetailPanel::probeImageSize(const UserResourcePtr& resource)
{
    const QString id = resource->id;
    // Checked again because the id enters m_probing only here: two builds before the event loop
    // runs can both have queued a probe for the same image, and the second ends at this line.
    if (m_sizeTexts.count(id) || m_probing.count(id))
        return;
    m_probing.insert(id);

    // The first of the three outcomes wins; whatever comes later is dropped.
    auto decided = std::make_shared<bool>(false);
    // The probe can outlast the panel, so the result goes through a QPointer. The flag is shared
    // by all copies of decide: if the timeout of 10 000 ms has stored its text, a size arriving
    // after 12 seconds is ignored.
    QPointer<ResourceDetailPanel> self(this);
    auto decide = [self, id, decided](const QString& text) {
        if (*decided)
            return;
        *decided = true;
        if (self)
            self->storeSize(id, text);
    };
    // With the panel as context the timer does not fire once the panel is gone. An earlier result
    // does not stop it; the flag then drops its call.
    QTimer::singleShot(m_probeTimeoutMs, this, [decide, key = resource->oss_key] {
        qDebug().noquote() << QStringLiteral("图片加载超时: ") + key;
        decide(kUnknownSize);
    });
    // Takes everything by value and never touches the panel, which may be deleted during the wait.
    // A picture 1920 wide and 1080 high gives "1920×1080".
    [](std::shared_ptr<ImageCacheManager> manager, QString key, std::function<void(const QString&)> decide) -> QCoro::Task<> {
        const Result<QSize> size = co_await ResourceImageLoader::probeSize(std::move(manager), key);
        if (size.ok()) {
            decide(QStringLiteral("%1×%2").arg(size->width()).arg(size->height()));
        } else {
            qDebug().noquote() << QStringLiteral("图片加载错误: ") + size.error().message;
            decide(kUnknownSize);
        }
    }(m_manager, resource->oss_key, decide);
}

void ResourceDetailPanel::storeSize(const QString& id, const QString& text)
{
    // Stored even when another selection is shown by now, so returning to the image finds its size
    // without a new probe.
    m_sizeTexts[id] = text;
    m_probing.erase(id);
    // The id check keeps a late result for one image out of the line of another; the signal below
    // is sent either way.
    if (m_sizeValue && m_sizeValueId == id)
        m_sizeValue->setText(text);
    Q_EMIT sizeTextChanged(id, text);
}

QStringList ResourceDetailPanel::shownTexts() const
{
    QStringList texts;
    if (!m_body)
        return texts;
    // Searches the current body at any depth; an old body still waiting for deletion is its
    // sibling and is not included.
    for (const AppText* text : m_body->findChildren<AppText*>()) {
        if (!text->text().isEmpty())
            texts << text->text();
    }
    return texts;
}

} // namespace ltt::workspace

#include "moc_resource_detail_panel.cpp"
