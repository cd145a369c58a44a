/*
 * Shows an overlay with a centred box in which image generation settings are edited. The state is
 * one record, m_current: a control hands a small edit to change, which applies it, rebuilds the
 * scrolled body, places the box again and reports the whole record. The header switch and the veil
 * live outside the scrolled body and survive these rebuilds. One animation value from 0 to 1
 * drives both the box's scale and the barrier's darkness; closing runs it backwards, and its end
 * triggers onClose.
 */
#include "creation/input/ui/image_generation_settings_dialog.h"

#include "creation/input/ui/creation_section_box.h"
#include "creation/input/ui/image_placement_preview.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/toggle_switch.h"
#include "kit/wrap_layout.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/pressable_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ltt::creation {

namespace {

// The header height is used in four places that have to agree: the header widget, the coloured
// strip painted by ImageDialogBox, the wanted height in boxGeometry and the veil's top edge in
// placeBox.
struct ImageDialogMetrics {
    static constexpr double kWidthShare = 0.8;
    static constexpr double kHeightShare = 0.8;
    static constexpr int kHeaderHeight = 56;
    static constexpr double kBarrierOpacity = 0.4;
    static constexpr double kVeilOpacity = 0.7;
};

// Text that QColor can't parse gives an invalid colour, not an error, so accents have to be in a
// form it reads, such as #RRGGBB.
QColor hexColor(const QString& text)
{
    return QColor(text);
}

AppText* dialogText(const QString& text, std::function<QColor()> role, double size, int weight, QWidget* parent,
                    int maxLines = 1)
{
    return topics::topicText(text, std::move(role), size, weight, parent, maxLines);
}

AppText* columnTitle(const QString& text, QWidget* parent)
{
    return dialogText(text, [] { return appColors().text; }, 14, 700, parent);
}

} // namespace

// A tappable card of the dialog, tinted in its accent while chosen.
class ImageSettingsTile : public TapTile {
public:
    ImageSettingsTile(std::function<void()> onTap, QWidget* parent) : TapTile(std::move(onTap), parent)
    {
        topics::followTheme(this, [this] { update(); });
    }
    // Stores the look and repaints. The raised flag adds a soft shadow, but paintEvent draws it
    // just while the tile is chosen too; the size chips use it.
    void setLook(QColor accent, bool chosen, bool raised = false)
    {
        m_accent = accent;
        m_chosen = chosen;
        m_raised = raised;
        update();
    }
    bool isChosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 2 px inset leaves room for the shadow, which is the same box moved down by 2 px and
        // so ends exactly at the widget's lower edge.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (m_raised && m_chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(m_accent, 0.15));
            painter.drawRoundedRect(box.translated(0, 2), 10, 10);
        }
        // Hover changes the fill of tiles that aren't chosen; a chosen tile keeps its accent tint
        // under the pointer.
        QColor fill = m_chosen ? withAlpha(m_accent, 0.10) : appColors().card;
        if (isHovered() && !m_chosen)
            fill = appColors().hover;
        painter.setBrush(fill);
        painter.setPen(QPen(m_chosen ? m_accent : appColors().border, m_chosen ? 1.5 : 1));
        painter.drawRoundedRect(box, 10, 10);
    }

private:
    QColor m_accent;
    bool m_chosen = false;
    bool m_raised = false;
};

// Swallows the pointer over the box so that only taps outside it close the dialog.
class ImageDialogBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The clip rounds the header strip's upper corners together with the surface, so the strip
        // itself can be a plain rectangle.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), ImageGenerationSettingsDialog::kRadius, ImageGenerationSettingsDialog::kRadius);
        painter.setClipPath(shape);
        painter.fillRect(rect(), appColors().surface);
        painter.fillRect(QRect(0, 0, width(), ImageDialogMetrics::kHeaderHeight), appColors().primary);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

// The veil over the settings while generation is off: it takes every pointer event.
class ImageSettingsVeil : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The surface colour at 0.7 opacity dims the settings but leaves them visible underneath.
        painter.fillRect(rect(), withAlpha(appColors().surface, ImageDialogMetrics::kVeilOpacity));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};

// Fills m_current directly, not through change, with a fallback for values that aren't set: main
// image mode, a count of 1, the stepsCipher engine and no super-resolution. Then it builds the
// fixed parts, the first body and the animation, in that order, because placeBox uses the veil and
// the content as soon as the animation runs.
ImageGenerationSettingsDialog::ImageGenerationSettingsDialog(ImageSettingsDialogInputs inputs, std::function<void()> onClose,
                                                             std::function<void(const ImageGenerationSettings&)> onChanged,
                                                             QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose)), m_onChanged(std::move(onChanged))
{
    const ImageSettingsValues& values = inputs.values;
    m_current.enabled = inputs.enabled;
    m_current.mode = values.mode.value_or(kMainImageMode);
    m_current.count = values.count.value_or(1);
    m_current.engine = values.engine.value_or(ImageEngine::stepsCipher);
    m_current.preset = findSizePreset(values.resolution);
    m_current.useSuperResolution = values.useSuperResolution.value_or(false);

    m_box = new ImageDialogBox(this);
    auto* column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(m_box);
    m_header->setFixedHeight(ImageDialogMetrics::kHeaderHeight);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(24, 0, 24, 0);
    headerRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/creation/image.svg"), 20, QColor(Qt::white),
                                     IconBlendMode::srcIn, m_header));
    headerRow->addWidget(dialogText(QStringLiteral("图片生成设置"), [] { return QColor(Qt::white); }, 16, 700, m_header));
    headerRow->addStretch(1);
    // This switch and the veil's button both edit the enabled flag. buildBody writes the flag back
    // to the switch, so that turning generation on from the veil moves the switch as well.
    m_headerSwitch = new ToggleSwitch(m_current.enabled, [this](bool value) {
        change([value](ImageGenerationSettings& s) { s.enabled = value; });
    }, m_header);
    headerRow->addWidget(m_headerSwitch);
    column->addWidget(m_header);
    m_scroll = new QScrollArea(m_box);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    m_veil = new ImageSettingsVeil(m_box);
    auto* veilColumn = new QVBoxLayout(m_veil);
    veilColumn->setAlignment(Qt::AlignCenter);
    auto* veilIcon = new SvgIcon(QStringLiteral("assets/icons/creation/image_off.svg"), 36, std::nullopt, IconBlendMode::srcIn, m_veil);
    topics::followTheme(veilIcon, [veilIcon] { veilIcon->setColor(appColors().hint); });
    veilColumn->addWidget(veilIcon, 0, Qt::AlignHCenter);
    AppText* veilText = dialogText(QStringLiteral("图片生成已关闭"), [] { return appColors().text; }, 15, 600, m_veil);
    veilText->setAlignment(Qt::AlignCenter);
    veilColumn->addWidget(veilText, 0, Qt::AlignHCenter);
    m_enableButton = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("开启图片生成"), [this] {
        change([](ImageGenerationSettings& s) { s.enabled = true; });
    }, m_veil);
    veilColumn->addWidget(m_enableButton, 0, Qt::AlignHCenter);

    buildBody();

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kAnimationMs);
    // An ease-in-out curve: slow at both ends and, being symmetric, at 0.5 after half the time.
    // The segment has to end at (1, 1) for the value to reach full scale.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_animation->setEasingCurve(curve);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { placeBox(); });
    // The signal also comes at the end of the opening run, so m_closing tells the two apart.
    // Without that test the dialog would ask to be removed as soon as it had opened.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_closing && m_onClose)
            m_onClose();
    });
    m_animation->start();
    // The keyboard comes here, so that Escape closes the dialog as a tap outside does.
    setFocusPolicy(Qt::StrongFocus);
}

ImageGenerationSettingsDialog::~ImageGenerationSettingsDialog() = default;

// Takes the keyboard focus on being shown; otherwise keys would keep going to the widget that had
// it before, and Escape wouldn't arrive here.
void ImageGenerationSettingsDialog::showEvent(QShowEvent*)
{
    setFocus(Qt::OtherFocusReason);
}

// Closes on a bare Escape. With a modifier held, or for other keys, the event goes to the base
// class.
void ImageGenerationSettingsDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Takes 80% of the window's width up to kMaxWidth, and the content's height plus the header up to
// 80% of the window's height. In a 900 by 700 window with content 700 high, the width is 720 and
// the wanted height 756 is cut to 560, which puts the corner at (90, 70). A window 1200 wide would
// allow 960, so kMaxWidth holds it at 800. The 600 stands in for the wanted height while there is
// no content.
QRect ImageGenerationSettingsDialog::boxGeometry() const
{
    using M = ImageDialogMetrics;
    const int width = std::min(int(this->width() * M::kWidthShare), kMaxWidth);
    const int wanted = m_content ? m_content->sizeHint().height() + M::kHeaderHeight : 600;
    const int height = std::min(int(this->height() * M::kHeightShare), wanted);
    return {(this->width() - width) / 2, (this->height() - height) / 2, width, height};
}

// A stopped animation alone isn't enough, since it is stopped again after the closing run;
// m_closing rules that case out.
bool ImageGenerationSettingsDialog::hasOpened() const
{
    return !m_closing && m_animation->state() == QAbstractAnimation::Stopped;
}

// Scales the box about its centre by the animation's value and fits mask and veil to the result.
// At 0.5, a full box of 720 by 560 becomes 360 by 280 with a corner radius of 12. It has to run
// after whatever changes the window size, the content height or the enabled flag.
void ImageGenerationSettingsDialog::placeBox()
{
    const QRect full = boxGeometry();
    const double scale = m_animation ? m_animation->currentValue().toDouble() : 1.0;
    // At least 1 px each way, so that the first and last animation steps still give the box and
    // its mask a non-empty rectangle.
    const QSize size(std::max(1, int(full.width() * scale)), std::max(1, int(full.height() * scale)));
    m_box->setGeometry(QRect(full.center() - QPoint(size.width() / 2, size.height() / 2), size));
    // Clips the scrolled columns and the veil to the box's rounded shape as well.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), kRadius * std::min(1.0, scale), kRadius * std::min(1.0, scale));
    m_box->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    // The veil starts below the header, which leaves the header switch within reach while
    // generation is off. Early in the animation the box can be lower than the header, for example
    // 28 px against 56, and the height is then held at 0.
    m_veil->setGeometry(0, ImageDialogMetrics::kHeaderHeight, m_box->width(),
                        std::max(0, m_box->height() - ImageDialogMetrics::kHeaderHeight));
    m_veil->setVisible(!m_current.enabled);
    // The veil and the scroll area are siblings in the box, so the veil has to be on top to cover
    // the settings and receive the pointer.
    m_veil->raise();
    // Repaints the barrier, whose opacity follows the same animation value.
    update();
}

// The box is in no layout of the dialog, so it has to be placed by hand whenever the window size
// changes.
void ImageGenerationSettingsDialog::resizeEvent(QResizeEvent*)
{
    placeBox();
}

void ImageGenerationSettingsDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double scale = m_animation ? m_animation->currentValue().toDouble() : 1.0;
    // The barrier darkens with the scale: black at 0.4 opacity when fully open, 0.2 at half scale.
    painter.fillRect(rect(), withAlpha(Qt::black, ImageDialogMetrics::kBarrierOpacity * scale));
}

// Tests against the box's present, possibly still scaled, geometry. The press is accepted in
// either case, so it doesn't travel on to the parent behind the overlay.
void ImageGenerationSettingsDialog::mousePressEvent(QMouseEvent* event)
{
    if (!m_box->geometry().contains(event->position().toPoint()))
        close();
    event->accept();
}

// Reverses the animation in place. If the dialog is still opening, it shrinks back from the scale
// it has reached; if it is fully open, the stopped animation is started again and runs from the
// end. Further calls do nothing, so onClose runs once. The name hides QWidget::close, which isn't
// virtual: a call through a QWidget pointer doesn't come here.
void ImageGenerationSettingsDialog::close()
{
    if (m_closing)
        return;
    m_closing = true;
    m_animation->setDirection(QAbstractAnimation::Backward);
    if (m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
}

// The one path by which the controls alter the settings. The edit is made on a copy and then
// stored, so the rebuild sees a complete record. placeBox follows buildBody because the new
// content may be higher or lower and the veil depends on the enabled flag. The listener comes
// last, when the dialog already shows what it is told. There is no comparison with the old record:
// choosing the current value again is reported too.
void ImageGenerationSettingsDialog::change(const std::function<void(ImageGenerationSettings&)>& apply)
{
    ImageGenerationSettings next = m_current;
    apply(next);
    m_current = next;
    buildBody();
    placeBox();
    if (m_onChanged)
        m_onChanged(m_current);
}

// Throws the scrolled content away and builds it anew from m_current, so the tiles need no code to
// update them in place. Pointers to tiles, chips and buttons got from the accessors are therefore
// good just until the next change.
void ImageGenerationSettingsDialog::buildBody()
{
    // Reset first, because some parts are not built in every state: the super-resolution tile
    // needs volcEngine and the count card needs kCustomCountMode. Null then means that the part
    // isn't shown, and no pointer into the old content is left behind.
    m_modeCards.clear();
    m_sizeChips.clear();
    m_engineTile = m_srTile = m_countCard = nullptr;
    m_srSwitch = nullptr;
    m_minus = m_plus = nullptr;
    m_headerSwitch->setValue(m_current.enabled);
    // The tap that led here often comes from a tile inside the old content, whose handler is still
    // running. deleteLater keeps that tile alive until control is back in the event loop; a plain
    // delete would destroy it under its own callback. takeWidget hands ownership to this code, so
    // the deletion has to be done here.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // Null for a mode that isn't in the list; the preview then takes the theme's primary colour as
    // its accent.
    const ImageGenerationModeOption* modeOption = findImageGenerationMode(m_current.mode);
    const QColor primary = appColors().primary;

    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto* columns = new QHBoxLayout(m_content);
    columns->setContentsMargins(24, 20, 24, 20);
    columns->setSpacing(20);
    auto* left = new QVBoxLayout;
    left->setSpacing(12);

    left->addWidget(columnTitle(QStringLiteral("生成模式"), m_content));
    // One card per mode, in list order. The key is copied into the tap handler, so the handler
    // doesn't depend on the loop's reference. The chosen state is fixed while building, which is
    // enough because a tap rebuilds the cards.
    for (const ImageGenerationModeOption& mode : imageGenerationModes()) {
        const QString key = mode.key;
        auto* card = new ImageSettingsTile([this, key] { change([key](ImageGenerationSettings& s) { s.mode = key; }); }, m_content);
        const bool chosen = m_current.mode == key;
        const QColor accent = hexColor(mode.accent);
        card->setLook(accent, chosen);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        row->addWidget(new SvgIcon(mode.icon, 22, accent, IconBlendMode::srcIn, card));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(dialogText(mode.title, [chosen, accent] { return chosen ? accent : appColors().text; }, 14, 600, card));
        texts->addWidget(dialogText(mode.description, [] { return appColors().secondaryText; }, 12, 400, card));
        row->addLayout(texts, 1);
        if (chosen)
            row->addWidget(new SvgIcon(QStringLiteral("assets/icons/16x/check_circle.svg"), 18, accent, IconBlendMode::srcIn, card));
        m_modeCards[key] = card;
        left->addWidget(card);
    }

    left->addWidget(columnTitle(QStringLiteral("生成引擎"), m_content));
    const bool volc = m_current.engine == ImageEngine::volcEngine;
    // A change of engine replaces the preset as well. The size chips below are those of the
    // current engine, and a preset kept from another one might match none of them.
    auto* engine = new ImageSettingsTile([this] {
        change([](ImageGenerationSettings& s) {
            s.engine = ImageEngine::volcEngine;
            s.preset = presetAfterEngineChange(ImageEngine::volcEngine);
        });
    }, m_content);
    engine->setLook(primary, volc);
    auto* engineRow = new QHBoxLayout(engine);
    engineRow->setContentsMargins(14, 10, 14, 10);
    engineRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/creation/engine.svg"), 20, primary, IconBlendMode::srcIn, engine));
    auto* engineTexts = new QVBoxLayout;
    engineTexts->addWidget(dialogText(imageEngineDisplayName(ImageEngine::volcEngine),
                                      [volc] { return volc ? appColors().primary : appColors().text; }, 14, 600, engine));
    engineTexts->addWidget(dialogText(QStringLiteral("每张图片消耗 25 积分"), [] { return appColors().secondaryText; }, 12, 400, engine));
    engineRow->addLayout(engineTexts, 1);
    m_engineTile = engine;
    left->addWidget(engine);
    // Super-resolution is offered for volcEngine alone. The flag itself isn't cleared when the
    // tile is absent; it stays in m_current and is reported with the rest.
    if (volc) {
        const bool on = m_current.useSuperResolution;
        // A tap on the tile flips the current flag, while the switch inside it passes on the value
        // it has been moved to. Both go through change and so rebuild this tile.
        auto* tile = new ImageSettingsTile([this] {
            change([](ImageGenerationSettings& s) { s.useSuperResolution = !s.useSuperResolution; });
        }, m_content);
        tile->setLook(primary, on);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(14, 10, 14, 10);
        row->addWidget(new SvgIcon(QStringLiteral("assets/icons/creation/super_resolution.svg"), 20, primary, IconBlendMode::srcIn, tile));
        auto* texts = new QVBoxLayout;
        texts->addWidget(dialogText(QStringLiteral("启用超分辨率 (2x)"), [on] { return on ? appColors().primary : appColors().text; },
                                    14, 600, tile));
        texts->addWidget(dialogText(QStringLiteral("生成图片的宽高均乘以2"), [] { return appColors().secondaryText; }, 12, 400, tile));
        row->addLayout(texts, 1);
        m_srSwitch = new ToggleSwitch(on, [this](bool value) {
            change([value](ImageGenerationSettings& s) { s.useSuperResolution = value; });
        }, tile);
        row->addWidget(m_srSwitch);
        m_srTile = tile;
        left->addWidget(tile);
    }

    left->addWidget(columnTitle(QStringLiteral("图片尺寸"), m_content));
    auto* sizes = new QWidget(m_content);
    auto* wrap = new WrapLayout(8, 8, sizes);
    wrap->setContentsMargins(0, 0, 0, 0);
    // The chips follow the engine's preset list, and each handler keeps its own copy of the
    // preset.
    for (const ImageGenerationSizePreset& preset : sizePresetsOfEngine(m_current.engine)) {
        auto* chip = new ImageSettingsTile([this, preset] { change([preset](ImageGenerationSettings& s) { s.preset = preset; }); }, sizes);
        // Presets are matched by id. If the current one isn't offered by this engine, no chip is
        // marked and chosenSizeChip returns nothing.
        const bool chosen = preset.id == m_current.preset.id;
        chip->setLook(primary, chosen, true);
        auto* chipColumn = new QVBoxLayout(chip);
        chipColumn->setContentsMargins(12, 8, 12, 8);
        chipColumn->setSpacing(2);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        top->addWidget(dialogText(preset.label, [chosen] { return chosen ? appColors().primary : appColors().text; }, 13, 600, chip));
        if (preset.recommended)
            top->addWidget(dialogText(QStringLiteral("推荐"), [] { return QColor(0xF5, 0x7C, 0x00); }, 11, 700, chip));
        if (chosen)
            top->addWidget(new SvgIcon(QStringLiteral("assets/icons/creation/check.svg"), 14, primary, IconBlendMode::srcIn, chip));
        chipColumn->addLayout(top);
        chipColumn->addWidget(dialogText(preset.sizeText(), [] { return appColors().secondaryText; }, 11, 400, chip));
        // Kept as a vector, since sizeChipIds has to give the ids in the order shown; the mode
        // cards are looked up by key and can live in a map.
        m_sizeChips.emplace_back(preset.id, chip);
        wrap->addWidget(chip);
    }
    left->addWidget(sizes);

    // The count can be edited in custom count mode alone. Its value is kept when another mode is
    // chosen and is there again on the way back.
    if (m_current.mode == kCustomCountMode) {
        left->addWidget(columnTitle(QStringLiteral("图片数量"), m_content));
        auto* card = new QWidget(m_content);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        // The limit is checked in the handler and also disables the button, so a step can't take
        // the count below kMinImageCount; plus does the same at kMaxImageCount. Each step rebuilds
        // the row, which refreshes the number and both enabled states.
        m_minus = new AppIconButton(32, QStringLiteral("assets/icons/creation/minus.svg"), [this] {
            if (m_current.count > kMinImageCount)
                change([](ImageGenerationSettings& s) { --s.count; });
        }, {}, card);
        m_minus->setEnabled(m_current.count > kMinImageCount);
        row->addWidget(m_minus);
        row->addWidget(dialogText(QString::number(m_current.count), [] { return appColors().text; }, 24, 700, card));
        m_plus = new AppIconButton(32, QStringLiteral("assets/icons/creation/plus.svg"), [this] {
            if (m_current.count < kMaxImageCount)
                change([](ImageGenerationSettings& s) { ++s.count; });
        }, {}, card);
        m_plus->setEnabled(m_current.count < kMaxImageCount);
        row->addWidget(m_plus);
        row->addStretch(1);
        m_countCard = card;
        left->addWidget(card);
    }
    // Takes up spare height at the bottom, so that the sections stay together at the top when the
    // preview column is the taller one.
    left->addStretch(1);
    columns->addLayout(left, 3);

    // A 1 px line between the columns, which share the remaining width 3 to 2. Its colour goes
    // into the palette at build time, so it is read again with the next rebuild.
    auto* divider = new QWidget(m_content);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, appColors().divider);
    divider->setPalette(palette);
    columns->addWidget(divider);

    // The preview gets its values through the constructor, so a new one is made for each state. It
    // uses the same accent as the chosen mode's card.
    m_preview = new ImagePlacementPreview(m_current.mode, modeOption ? hexColor(modeOption->accent) : primary, m_current.preset,
                                          m_current.useSuperResolution, m_current.engine, m_content);
    columns->addWidget(m_preview, 2, Qt::AlignTop);
    // Done last, with the layout already filled, because the scroll area sizes the widget from its
    // layout. It also takes ownership of the content, which has had no parent until now.
    m_scroll->setWidget(m_content);
}

// Returns null for a key without a card.
QWidget* ImageGenerationSettingsDialog::modeCard(const QString& key) const
{
    const auto it = m_modeCards.find(key);
    return it == m_modeCards.end() ? nullptr : it->second;
}

QStringList ImageGenerationSettingsDialog::sizeChipIds() const
{
    QStringList ids;
    for (const auto& [id, chip] : m_sizeChips)
        ids.push_back(id);
    return ids;
}

// The cast holds because buildBody puts nothing but ImageSettingsTile objects into m_sizeChips.
std::optional<QString> ImageGenerationSettingsDialog::chosenSizeChip() const
{
    for (const auto& [id, chip] : m_sizeChips)
        if (static_cast<ImageSettingsTile*>(chip)->isChosen())
            return id;
    return std::nullopt;
}

// Returns null for an id that the current engine doesn't offer, so the answer can change after a
// switch of engine.
QWidget* ImageGenerationSettingsDialog::sizeChip(const QString& id) const
{
    for (const auto& [chipId, chip] : m_sizeChips)
        if (chipId == id)
            return chip;
    return nullptr;
}

} // namespace ltt::creation

#include "moc_image_generation_settings_dialog.cpp"
