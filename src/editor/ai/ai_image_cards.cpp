/*
 * Lays out the image block's generating and result cards from the attributes of its node, together
 * with the frame, header, labels and colours they share. The generating card is laid out once in
 * its constructor, which then starts the poll loop. The result card keeps a fixed header and
 * button row around m_body, the part showBody rebuilds from m_loading, m_errorText and
 * m_imageSize. loadPicture changes those three fields and calls showBody after each change, so the
 * body shows one state at a time: loading, error or picture.
 */
#include "editor/ai/ai_image_cards.h"

#include "core/user_bloc.h"
#include "editor/ai/ai_image_poll_loop.h"
#include "editor/ai/ai_image_service.h"
#include "editor/ai/ai_node_data.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/image_hosting.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "shell/provided_holders.h"
#include "workspace/cloud_storage_service.h"
#include "workspace/ui/resource_image_loader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace ltt::editor::ai {

namespace {

using M = AIImageCardMetrics;

// An "engineType" that is no engine's name falls back to stepfun, so a card can still pick its
// colours when the node is gone or holds an unknown name.
AIImageEngineType cardEngine(const Json& attributes)
{
    return aiImageEngineNamed(jsonString(attributes, "engineType")).value_or(AIImageEngineType::stepfun);
}

// The icon on a small square in the engine-neutral violet-to-blue gradient of the AI items.
class GradientIconSquare : public QWidget {
public:
    explicit GradientIconSquare(QWidget* parent) : QWidget(parent) { setFixedSize(M::kHeaderIcon, M::kHeaderIcon); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(0x8B, 0x5C, 0xF6));
        gradient.setColorAt(1, QColor(0x3B, 0x82, 0xF6));
        // Without this the default pen would draw a thin dark outline around the gradient.
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(rect(), 6, 6);
        // Five pixels on each side leave 28 - 2 * 5 = 18 for the icon, which is rendered at the
        // device pixel ratio to stay sharp on scaled screens.
        const int inset = 5;
        const QPixmap icon = renderSvgIcon(kAIImageIcon, size() - QSize(2 * inset, 2 * inset), Qt::white,
                                           IconBlendMode::srcIn, devicePixelRatioF());
        painter.drawPixmap(inset, inset, icon);
    }
};

// The ellipsis-cut title.
class ElidedTitle : public QLabel {
public:
    // The text is only stored here; the label stays empty until its first resize, when the width
    // to cut for is known. A font set before that resize is therefore the one measured.
    ElidedTitle(const QString& text, QWidget* parent) : QLabel(parent), m_text(text)
    {
        // An explicit minimum replaces the one QLabel derives from its text, so a long title lets
        // the row become narrower than the whole text.
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from m_text and not from text(), which may already be shortened; a title that was
        // cut gets its letters back when the label grows.
        setText(fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
};

// The picture cropped to fill a frame of its own aspect ratio (1 until a size is known).
class PicturePreview : public QWidget {
public:
    explicit PicturePreview(QWidget* parent) : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The preferred height follows the picture's ratio, so a new picture needs updateGeometry for
    // a new layout as well as update for a repaint.
    void setPicture(QImage picture)
    {
        m_picture = std::move(picture);
        updateGeometry();
        update();
    }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        // At width 320 a 1024 × 512 picture has ratio 2 and gets height 160. A 341 × 512 one would
        // need 480 and is held to 360, so paintEvent crops it. Without a picture the ratio is 1,
        // which also avoids dividing by a zero height.
        const double ratio = m_picture.isNull() || m_picture.height() == 0
                                 ? 1.0
                                 : double(m_picture.width()) / double(m_picture.height());
        return std::min(M::kPreviewMaxHeight, int(width / ratio));
    }
    [[nodiscard]] QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_picture.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 8, 8);
        painter.setClipPath(clip);
        // Scales until both sides are covered, then centres the overflow. A 341 × 512 picture in a
        // 320 × 360 frame becomes 320 × 480 and is drawn from y = (360 - 480) / 2 = -60, losing 60
        // pixels at the top and 60 at the bottom.
        const QSize filled = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled);
        painter.drawImage(target, m_picture);
    }

private:
    QImage m_picture;
};

// Stacks an icon or spinner over a wrapped text. Adding them to the box's layout makes both
// widgets children of the box, so clearing the card's body needs to delete just the box.
QWidget* centredStatus(QWidget* top, QLabel* text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(8);
    column->addWidget(top, 0, Qt::AlignHCenter);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    return box;
}

QLabel* badge(const QString& text, const AIImageCardPalette& palette, QWidget* parent)
{
    QLabel* label = aiImageCardLabel(text, palette.secondaryText, 12, 500, parent);
    label->setContentsMargins(8, 2, 8, 2);
    label->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 10px; }").arg(palette.border.name()));
    return label;
}

} // namespace

// The result is a reference and not a copy, so use it at once and don't hold it over an edit of
// the document or a co_await. A closed editor gives the same null value as a removed node.
const Json& aiImageNodeAttributes(const QPointer<EditorState>& state, NodeId node)
{
    const Node* target = state ? state->document().nodeById(node) : nullptr;
    return target ? target->attributes() : nullJson();
}

QLabel* aiImageCardLabel(const QString& text, const QColor& color, double size, int weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(uiFont(size, weight));
    // WindowText is the palette role QLabel paints its text in; the label's other colours stay as
    // they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// takeAt hands over the ownership of each item, and taking index 0 until nothing is left avoids
// skipping items as the rest move up. The layout itself stays usable, which showBody relies on to
// refill m_body.
void clearAIImageCardLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A layout item doesn't own its widget, so the widget has to be deleted separately.
        // deleteLater puts that off until the event loop runs again.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        // A nested layout, such as the row of badges, must be emptied first: deleting it would
        // leave its widgets behind on the card.
        if (QLayout* inner = item->layout())
            clearAIImageCardLayout(inner);
        // For a nested layout the item is the layout object itself, so this deletes it too.
        delete item;
    }
}

QColor aiImageEngineAccent(AIImageEngineType engine)
{
    return engine == AIImageEngineType::huoshan ? QColor(0xF9, 0x73, 0x16) : QColor(0x3B, 0x82, 0xF6);
}

QColor aiImageEngineAccentEnd(AIImageEngineType engine)
{
    return engine == AIImageEngineType::huoshan ? QColor(0xEF, 0x44, 0x44) : QColor(0x8B, 0x5C, 0xF6);
}

// The values are matched to the struct's fields by position, so both orders must change together.
// The result is a snapshot of the theme: labels coloured from it keep those colours, while
// AIImageCardFrame asks again at each paint.
AIImageCardPalette AIImageCardPalette::current(AIImageEngineType engine)
{
    const AppColors& colors = appColors();
    return {colors.card,
            colors.border,
            colors.text,
            colors.secondaryText,
            colors.hint,
            colors.brightness == Brightness::dark ? QColor(0xF8, 0x71, 0x71) : QColor(0xDC, 0x26, 0x26),
            aiImageEngineAccent(engine)};
}

AIImageCardFrame::AIImageCardFrame(int minimumHeight, QWidget* parent) : QFrame(parent)
{
    setMinimumHeight(minimumHeight);
    setAttribute(Qt::WA_StyledBackground, false);
}

void AIImageCardFrame::paintEvent(QPaintEvent*)
{
    // The engine affects just the accent, which the frame doesn't use, so which engine is passed
    // makes no difference here.
    const AIImageCardPalette palette = AIImageCardPalette::current(AIImageEngineType::stepfun);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.background);
    // A one-pixel pen is centred on its path. Moving the path in by half a pixel, from 0.5 to 99.5
    // on a card 100 wide, makes the border fill whole pixels and keeps it inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), M::kRadius, M::kRadius);
}

// The layout is installed on the card by its constructor, so the card must not have a layout yet.
QVBoxLayout* aiImageCardColumn(QWidget* card)
{
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(M::kPadding, M::kPadding, M::kPadding, M::kPadding);
    column->setSpacing(M::kSpacing);
    return column;
}

// The button starts without a parent; aiImageCardHeader takes it over when it is passed as the
// trailing widget. The click handler holds its own copies of the editor pointer and node id, and
// it is disconnected when the button is destroyed.
QToolButton* aiImageCloseButton(const QPointer<EditorState>& state, NodeId node, const QColor& color)
{
    auto* close = new QToolButton();
    close->setObjectName(QStringLiteral("aiImageClose"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setAutoRaise(true);
    close->setIcon(QIcon(renderSvgIcon(QStringLiteral("assets/icons/16x/close.svg"), QSize(16, 16), color,
                                       IconBlendMode::srcIn, close->devicePixelRatioF())));
    QObject::connect(close, &QToolButton::clicked, close, [state, node] { deleteImageGeneratorNode(state, node); });
    return close;
}

// Wrapped labels and the preview get taller or flatter with the width, so such a layout is asked
// for its height at this width; others give their size hint. The largest of the three values wins:
// a layout needing 90 with a minimum of 120 gives 120.
int aiImageCardHeight(const QLayout* layout, int width, int minimum)
{
    if (!layout)
        return minimum;
    const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    return std::max({needed, layout->totalMinimumSize().height(), minimum});
}

// `trailing` may be null, as for the generating card; otherwise the header becomes its parent.
QWidget* aiImageCardHeader(const QString& title, QWidget* trailing, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new GradientIconSquare(header));
    auto* label = new ElidedTitle(title, header);
    label->setFont(uiFont(15, 600));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, appColors().text);
    label->setPalette(palette);
    label->setObjectName(QStringLiteral("aiImageCardTitle"));
    // The stretch gives the title the spare width, which pushes the trailing widget to the right
    // edge.
    row->addWidget(label, 1);
    if (trailing) {
        trailing->setParent(header);
        row->addWidget(trailing);
    }
    return header;
}

// --- generating card -------------------------------------------------------------------------

AIImageGeneratingCard::AIImageGeneratingCard(QPointer<EditorState> state, NodeId node,
                                             std::shared_ptr<AIImageService> service, QWidget* parent)
    : AIImageCardFrame(M::kGeneratingMinHeight, parent)
{
    // This reference and everything built from it must come before `state` is moved into the poll
    // loop below, since a moved-from pointer would find no node.
    const Json& attributes = aiImageNodeAttributes(state, node);
    const AIImageCardPalette palette = AIImageCardPalette::current(cardEngine(attributes));
    QVBoxLayout* column = aiImageCardColumn(this);
    column->addWidget(aiImageCardHeader(kAIImageLabel, nullptr, this));
    const QString prompt = jsonString(attributes, "prompt");
    if (!prompt.isEmpty()) {
        column->addWidget(aiImageCardLabel(QStringLiteral("提示词："), palette.secondaryText, 12, 500, this));
        QLabel* text = aiImageCardLabel(prompt, palette.text, 13, 400, this);
        text->setWordWrap(true);
        // Room for three lines and two spare pixels: at a line spacing of 18 that is 18 * 3 + 2 =
        // 56. The rest of a longer prompt is cut off; the result card shows it in full.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * 3 + 2);
        column->addWidget(text);
    }
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new Spinner(16, 2, palette.accent, bar));
    row->addWidget(aiImageCardLabel(QStringLiteral("AI正在生成图片..."), palette.secondaryText, 13, 400, bar), 1);
    column->addWidget(bar);
    column->addStretch(1);

    // The callback checks this guarded pointer before it searches from the card for the UserBloc
    // holder. It returns true only when a refresh event was added, and false when the card or the
    // holder is gone.
    const QPointer<QWidget> self(this);
    m_poll = new AIImagePollLoop(std::move(state), node, std::move(service), [self] {
        if (!self)
            return false;
        const std::shared_ptr<UserBloc> points = findHolder<UserBloc>(self.data());
        if (!points)
            return false;
        points->add(UserEvent::refresh());
        return true;
    }, this);
    // Started last, with m_poll already set, so pollLoop() gives the loop to anything that begin()
    // sets off.
    m_poll->begin();
}

AIImageGeneratingCard::~AIImageGeneratingCard() = default;

// --- result card -----------------------------------------------------------------------------

AIImageResultCard::AIImageResultCard(QPointer<EditorState> state, NodeId node, std::shared_ptr<AIImageService> service,
                                     QWidget* parent)
    : AIImageCardFrame(M::kFormMinHeight, parent), m_state(std::move(state)), m_node(node), m_service(std::move(service))
{
    // Reads through m_state: the `state` parameter was moved from in the initialiser list and is
    // empty by now.
    const AIImageCardPalette palette = AIImageCardPalette::current(cardEngine(aiImageNodeAttributes(m_state, m_node)));
    QVBoxLayout* column = aiImageCardColumn(this);
    QToolButton* close = aiImageCloseButton(m_state, m_node, palette.secondaryText);
    column->addWidget(aiImageCardHeader(kAIImageLabel, close, this));

    // The replaceable middle of the card. It is added between the header and the buttons, and
    // showBody clears nothing else, so both of those survive each rebuild.
    m_body = new QVBoxLayout();
    m_body->setSpacing(8);
    column->addLayout(m_body);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    actions->addStretch(1);
    // The labels are UTF-8 and the other two columns plain ASCII, hence the different conversions
    // below. `action` is both the word handed to the service and the end of the object name, as in
    // "aiImageAction_download".
    const struct {
        const char* label;
        const char* icon;
        const char* action;
    } kActions[] = {{"下载", "assets/icons/16x/ai_image_download.svg", "download"},
                    {"重新生成", "assets/icons/16x/ai_image_regenerate.svg", "regenerate"},
                    {"插入图片", "assets/icons/16x/ai_image_insert.svg", "insert"}};
    for (const auto& entry : kActions) {
        auto* button = new QToolButton(this);
        const QString label = QString::fromUtf8(entry.label);
        button->setText(label);
        button->setToolTip(label);
        button->setObjectName(QStringLiteral("aiImageAction_") + QString::fromLatin1(entry.action));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFixedHeight(M::kActionHeight);
        button->setIconSize(QSize(M::kActionIcon, M::kActionIcon));
        button->setIcon(QIcon(renderSvgIcon(QString::fromLatin1(entry.icon), QSize(M::kActionIcon, M::kActionIcon),
                                            palette.text, IconBlendMode::srcIn, devicePixelRatioF())));
        button->setFont(uiFont(13, 500));
        button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: 1px solid %2; border-radius: 6px; "
                                             "padding: 0 10px; background: transparent; }"
                                             "QToolButton:hover { background: %3; }")
                                  .arg(palette.text.name(), palette.border.name(), appColors().hover.name()));
        // A copy for the click handler, which runs long after this loop has ended. Without a
        // service a click does nothing.
        const QString action = QString::fromLatin1(entry.action);
        connect(button, &QToolButton::clicked, this, [this, action] {
            if (m_service)
                (void)m_service->applyImageAction(m_state, m_node, action, this);
        });
        actions->addWidget(button);
    }
    column->addLayout(actions);
    // m_loading is still true, so this shows the spinner first; loadPicture may then replace it at
    // once with an error. Both need m_body to exist.
    showBody();
    loadPicture();
}

AIImageResultCard::~AIImageResultCard() = default;

int AIImageResultCard::heightForWidth(int width) const
{
    return aiImageCardHeight(layout(), width, minimumHeight());
}

// Runs only from the constructor. The two early failures therefore just rebuild the body and emit
// no contentChanged, as nothing can be connected to the signal yet.
void AIImageResultCard::loadPicture()
{
    const std::shared_ptr<workspace::CloudStorageService> storage = cloudStorage();
    if (!storage) {
        m_loading = false;
        m_errorText = QStringLiteral("初始化缓存管理器失败");
        aiConsole(QStringLiteral("初始化缓存管理器失败: no cloud storage service"));
        showBody();
        return;
    }
    const std::optional<QString> url = resultImageUrl(aiImageNodeAttributes(m_state, m_node));
    // resultImageUrl returns an empty text as a value, so emptiness needs a check of its own.
    if (!url || url->isEmpty()) {
        m_loading = false;
        m_errorText = QStringLiteral("图片URL为空");
        showBody();
        return;
    }
    const QPointer<AIImageResultCard> self(this);
    // The lambda captures nothing and takes what it needs as parameters, which are copied into the
    // coroutine's frame. Captures would belong to the temporary lambda object, which is gone once
    // this statement ends, while the coroutine may still be waiting.
    [](QPointer<AIImageResultCard> card, std::shared_ptr<workspace::ImageCacheManager> manager,
       QString address) -> QCoro::Task<> {
        const Result<QImage> picture = co_await workspace::ResourceImageLoader::load(manager, address, QSize());
        // The card may have been deleted during the wait, for example by its close button, so no
        // member may be touched before this check.
        if (!card)
            co_return;
        card->m_loading = false;
        if (picture.ok()) {
            // The size has to be set before showBody, which adds the badges only when it is known.
            card->m_imageSize = picture.value().size();
            card->showBody();
            // showBody has just created the preview, so the picture can be handed over only now.
            // The cast holds because showBody stores nothing but a PicturePreview or null in
            // m_preview.
            if (auto* preview = static_cast<PicturePreview*>(card->m_preview))
                preview->setPicture(picture.value());
        } else {
            card->m_errorText = QStringLiteral("图片加载失败: ") + picture.error().message;
            aiConsole(*card->m_errorText);
            card->showBody();
        }
        // Emitted after the body is rebuilt, so a listener that asks for heightForWidth gets the
        // new height.
        Q_EMIT card->contentChanged();
    }(self, storage->getImageCacheManager(), *url);
}

// Loading takes precedence over an error and an error over the picture, so callers must clear
// m_loading before the other two fields have an effect.
void AIImageResultCard::showBody()
{
    clearAIImageCardLayout(m_body);
    // The old preview is now waiting for deletion. The loading and error branches return with this
    // null, so no pointer to it remains.
    m_preview = nullptr;
    const Json& attributes = aiImageNodeAttributes(m_state, m_node);
    const AIImageCardPalette palette = AIImageCardPalette::current(cardEngine(attributes));
    if (m_loading) {
        m_body->addWidget(centredStatus(new Spinner(22, 2, palette.accent, this),
                                        aiImageCardLabel(QStringLiteral("正在加载图片..."), palette.secondaryText, 13, 400, this),
                                        this));
        return;
    }
    if (m_errorText) {
        auto* icon = new SvgIcon(QStringLiteral("assets/icons/16x/ai_image_warning.svg"), 24, palette.error,
                                 IconBlendMode::srcIn, this);
        QLabel* text = aiImageCardLabel(*m_errorText, palette.error, 13, 400, this);
        text->setObjectName(QStringLiteral("aiImageErrorText"));
        m_body->addWidget(centredStatus(icon, text, this));
        return;
    }
    // Created without a picture, it paints nothing and asks for a square until setPicture is
    // called.
    auto* preview = new PicturePreview(this);
    m_preview = preview;
    m_body->addWidget(preview);
    if (m_imageSize) {
        auto* badges = new QHBoxLayout();
        badges->setSpacing(6);
        badges->addWidget(badge(QStringLiteral("尺寸 ") + QString::number(m_imageSize->width()) + QStringLiteral(" × ") +
                                    QString::number(m_imageSize->height()),
                                palette, this));
        badges->addWidget(badge(aiImageEngineDisplayName(cardEngine(attributes)), palette, this));
        // Takes up the spare width and keeps the badges at the left.
        badges->addStretch(1);
        m_body->addLayout(badges);
    }
    const QString prompt = jsonString(attributes, "prompt");
    if (!prompt.isEmpty()) {
        m_body->addWidget(aiImageCardLabel(QStringLiteral("提示词："), palette.secondaryText, 12, 500, this));
        QLabel* text = aiImageCardLabel(prompt, palette.text, 13, 400, this);
        // Unlike on the generating card there is no height limit, so a long prompt makes the card
        // taller.
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_body->addWidget(text);
    }
}

} // namespace ltt::editor::ai

#include "moc_ai_image_cards.cpp"
