/*
 * Shows the form that collects a prompt, engine, size and super-resolution choice for an image
 * node, and starts the generation. The constructor reads the node's attributes once into members
 * and builds the fixed parts; buildChoices then draws the engine, size and switch widgets from
 * those members and runs again after each choice. Choices are written to the node through the
 * service, while the prompt, the form's own errors and the generating status go through
 * writeDialogNodeQuietly. Submitting may cost the form its life, since the block swaps cards by
 * the node's status, so the coroutine works on copies and a guarded pointer.
 */
#include "editor/ai/ai_image_generator_dialog.h"

#include "editor/ai/ai_image_generation.h"
#include "editor/ai/ai_image_service.h"
#include "editor/ai/ai_node_data.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "kit/rich_text.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ltt::editor::ai {

namespace {

using M = AIImageCardMetrics;

// A write the form makes without announcing it (the prompt as typed, the form's own error).
void writeDialogNodeQuietly(EditorState* state, NodeId node, const Json& attributes)
{
    const Node* target = state ? state->document().nodeById(node) : nullptr;
    if (!target)
        return;
    // Kept out of the undo history: the prompt is written on every text change, and undo would
    // otherwise have to step through each of them.
    Transaction transaction = state->transaction();
    transaction.updateNode(*target, attributes).setRecordInHistory(false);
    (void)state->apply(std::move(transaction));
}

// The engine chip: icon and name, filled with the engine's gradient when chosen.
class EngineChip : public QAbstractButton {
public:
    EngineChip(AIImageEngineType engine, bool chosen, QWidget* parent)
        : QAbstractButton(parent), m_engine(engine), m_chosen(chosen)
    {
        setText(aiImageEngineDisplayName(engine));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFont(uiFont(13, chosen ? 600 : 500));
        setObjectName(QStringLiteral("aiImageEngine_") + aiImageEngineName(engine));
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        // The sum mirrors paintEvent: 14 before the icon, 16 for it, a gap of 6, the text, and 14
        // after. A text 60 wide gives 110, with the text running from 36 to 96. Change both places
        // together.
        return {fontMetrics().horizontalAdvance(text()) + 16 + 6 + 28, 34};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AIImageCardPalette palette = AIImageCardPalette::current(m_engine);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the one-pixel border on whole pixels, so it stays sharp
        // under antialiasing.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_chosen) {
            QLinearGradient gradient(box.topLeft(), box.topRight());
            gradient.setColorAt(0, aiImageEngineAccent(m_engine));
            gradient.setColorAt(1, aiImageEngineAccentEnd(m_engine));
            painter.setPen(Qt::NoPen);
            painter.setBrush(gradient);
        } else {
            painter.setPen(QPen(palette.border, 1));
            painter.setBrush(underMouse() ? appColors().hover : palette.background);
        }
        // Set before the first drawing call, so a disabled chip fades as a whole: box, icon and
        // text.
        if (!isEnabled())
            painter.setOpacity(0.5);
        painter.drawRoundedRect(box, 8, 8);
        const QColor ink = m_chosen ? QColor(Qt::white) : palette.text;
        const QString icon = m_engine == AIImageEngineType::huoshan ? QStringLiteral("assets/icons/16x/ai_image_huoshan.svg")
                                                                    : QStringLiteral("assets/icons/16x/ai_image_stepfun.svg");
        painter.drawPixmap(14, (height() - 16) / 2,
                           renderSvgIcon(icon, QSize(16, 16), m_chosen ? ink : palette.accent, IconBlendMode::srcIn,
                                         devicePixelRatioF()));
        painter.setPen(ink);
        painter.drawText(QRect(14 + 16 + 6, 0, width() - 36, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    AIImageEngineType m_engine;
    bool m_chosen;
};

// The size chip: label (with "推荐"), the size, and the ratio line.
class SizeChip : public QAbstractButton {
public:
    // Preset, chosen state and doubling are fixed for the chip's life, and the tooltip is taken
    // from them here. A changed choice therefore needs new chips, which buildChoices makes.
    SizeChip(const ImageSizePreset& preset, AIImageEngineType engine, bool chosen, bool doubled, QWidget* parent)
        : QAbstractButton(parent), m_preset(preset), m_engine(engine), m_chosen(chosen), m_doubled(doubled)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setMinimumWidth(M::kSizeChipMinWidth);
        setObjectName(QStringLiteral("aiImageSize_") + preset.id);
        setText(preset.label);
        setToolTip(sizeLine());
    }
    [[nodiscard]] QString sizeLine() const
    {
        // Shows the size the user will get with super-resolution: a preset of 1024 by 768 reads
        // 2048×1536 when doubled. The ratio line keeps using the preset, as doubling both sides
        // leaves the ratio alone.
        const int factor = m_doubled ? 2 : 1;
        return QString::number(m_preset.width * factor) + QStringLiteral("×") + QString::number(m_preset.height * factor);
    }
    [[nodiscard]] QString ratioLine() const { return QStringLiteral("比例 ") + sizePresetRatioLabel(m_preset); }
    [[nodiscard]] QSize sizeHint() const override { return {M::kSizeChipMinWidth, 70}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AIImageCardPalette palette = AIImageCardPalette::current(m_engine);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An inset of 1 leaves room for the chosen chip's 1.5 wide border, of which 0.75 falls
        // outside the box.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (m_chosen) {
            painter.setPen(QPen(palette.accent, 1.5));
            painter.setBrush(withAlpha(palette.accent, 0.12));
        } else {
            painter.setPen(QPen(palette.border, 1));
            painter.setBrush(underMouse() ? appColors().hover : palette.background);
        }
        painter.drawRoundedRect(box, 8, 8);

        QFont title = uiFont(13, m_chosen ? 700 : 500);
        painter.setFont(title);
        painter.setPen(palette.text);
        const int left = 12;
        const QFontMetrics metrics(title);
        painter.drawText(QPointF(left, 8 + metrics.ascent()), m_preset.label);
        if (m_preset.recommended) {
            const QFont small = uiFont(10, 600);
            const QFontMetrics smallMetrics(small);
            const QString mark = QStringLiteral("推荐");
            // Placed 6 past the end of the label, measured in the title font the label was drawn
            // with; the smaller font only sizes the badge itself.
            const QRectF badge(left + metrics.horizontalAdvance(m_preset.label) + 6, 9,
                               smallMetrics.horizontalAdvance(mark) + 8, smallMetrics.height() + 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette.accent);
            painter.drawRoundedRect(badge, 4, 4);
            painter.setFont(small);
            painter.setPen(Qt::white);
            painter.drawText(badge, Qt::AlignCenter, mark);
        }
        painter.setFont(uiFont(12, 500));
        painter.setPen(palette.text);
        // These are baselines counted from the title's height. With a title 17 high the size sits
        // at 8 + 17 + 18 = 43 and the ratio at 61, inside the 70 of the size hint.
        painter.drawText(QPointF(left, 8 + metrics.height() + 18), sizeLine());
        painter.setFont(uiFont(11, 400));
        painter.setPen(palette.secondaryText);
        painter.drawText(QPointF(left, 8 + metrics.height() + 36), ratioLine());
    }

private:
    ImageSizePreset m_preset;
    AIImageEngineType m_engine;
    bool m_chosen;
    bool m_doubled;
};

// The super-resolution switch: a track with a knob, in the accent colour while on.
class SuperResolutionSwitch : public QAbstractButton {
public:
    SuperResolutionSwitch(QColor accent, QWidget* parent) : QAbstractButton(parent), m_accent(accent)
    {
        // Being checkable, the button flips itself on a click before clicked(bool) is sent, so the
        // slot receives the new state and not the old one.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("aiImageSuperResolutionSwitch"));
    }
    [[nodiscard]] QSize sizeHint() const override { return {36, 20}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track(0, 0, 36, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? m_accent : appColors().divider);
        painter.drawRoundedRect(track, 10, 10);
        painter.setBrush(Qt::white);
        // The 16 wide knob keeps a margin of 2 at either end: off it starts at 2, on it ends at 18
        // + 16 = 34 of 36.
        painter.drawEllipse(QRectF(isChecked() ? 18 : 2, 2, 16, 16));
    }

private:
    QColor m_accent;
};

// The generate button: icon and "生成图片" on the engine's gradient, at half opacity while busy.
class GenerateButton : public QPushButton {
public:
    GenerateButton(AIImageEngineType engine, QWidget* parent) : QPushButton(QStringLiteral("生成图片"), parent), m_engine(engine)
    {
        setCursor(Qt::PointingHandCursor);
        setFont(uiFont(14, 600));
        setObjectName(QStringLiteral("aiImageGenerate"));
    }
    // The footer survives a change of engine, so buildChoices recolours the existing button
    // through this instead of making another.
    void setEngine(AIImageEngineType engine)
    {
        m_engine = engine;
        update();
    }
    [[nodiscard]] QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 56, 36}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setColorAt(0, aiImageEngineAccent(m_engine));
        gradient.setColorAt(1, aiImageEngineAccentEnd(m_engine));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // Centres icon, gap and text as one group. At the hinted width, text plus 56, this leaves
        // (56 - 16 - 6) / 2 = 17 on the left, and the text starts 22 further on.
        const int left = (width() - textWidth - 16 - 6) / 2;
        painter.drawPixmap(left, (height() - 16) / 2,
                           renderSvgIcon(QStringLiteral("assets/icons/16x/ai_image_generate.svg"), QSize(16, 16),
                                         Qt::white, IconBlendMode::srcIn, devicePixelRatioF()));
        painter.setPen(Qt::white);
        painter.drawText(QRect(left + 22, 0, textWidth + 2, height()), Qt::AlignVCenter, text());
    }

private:
    AIImageEngineType m_engine;
};

} // namespace

// Resolves the stored attributes in a fixed order, because the preset depends on the engine and
// the super-resolution default does too. What it settles on stays in the members and is not
// written back here; the node gets it with the next choice or on submitting.
AIImageGeneratorDialog::AIImageGeneratorDialog(QPointer<EditorState> state, NodeId node,
                                               std::shared_ptr<AIImageService> service, bool isError,
                                               std::optional<QString> errorMessage, QWidget* parent)
    : AIImageCardFrame(M::kFormMinHeight, parent), m_state(std::move(state)), m_node(node), m_service(std::move(service)),
      m_isError(isError), m_errorMessage(std::move(errorMessage))
{
    const Json& attributes = aiImageNodeAttributes(m_state, m_node);
    const Json& storedEngine = jsonMember(attributes, "engineType");
    if (!storedEngine.is_null()) {
        // A stored value that is not a string is turned into its JSON text, so it can still be
        // looked up and named in the log. An engine that is unknown or not available leaves
        // m_selectedEngine at its initial value.
        const QString text = storedEngine.is_string() ? toQString(storedEngine.get<std::string>()) : toQString(storedEngine.dump());
        const std::optional<AIImageEngineType> engine = aiImageEngineNamed(text);
        if (engine && aiImageEngineAvailable(*engine))
            m_selectedEngine = *engine;
        else
            aiConsole(QStringLiteral("无法识别引擎类型: ") + text);
    }
    // The default is set first, so a missing, non-string or unknown resolution needs no handling
    // of its own below.
    m_selectedPreset = defaultPresetForEngine(m_selectedEngine);
    if (jsonMember(attributes, "resolution").is_string()) {
        if (const std::optional<ImageSizePreset> stored = presetById(jsonString(attributes, "resolution"))) {
            if (stored->engine == m_selectedEngine) {
                m_selectedPreset = *stored;
            } else {
                // A preset of the other engine: the same shape among this engine's, recommended first.
                std::optional<ImageSizePreset> alike;
                for (const ImageSizePreset& preset : sizePresetsForEngine(m_selectedEngine)) {
                    if (sizePresetRatioLabel(preset) != sizePresetRatioLabel(*stored))
                        continue;
                    // Holds the first preset of the same ratio but lets a recommended one replace
                    // it. If the stored shape is 16:9 and this engine lists a plain 16:9 and then
                    // a recommended 16:9, the second wins and ends the loop; with no 16:9 at all
                    // the default stays.
                    if (!alike || (preset.recommended && !alike->recommended))
                        alike = preset;
                    if (alike->recommended)
                        break;
                }
                if (alike)
                    m_selectedPreset = *alike;
            }
        }
    }
    const std::optional<bool> storedSr = jsonOptBool(attributes, "useSuperResolution");
    // With nothing stored, super-resolution starts on for huoshan and off otherwise.
    m_useSuperResolution = storedSr.value_or(m_selectedEngine == AIImageEngineType::huoshan);
    // A stored "off" on huoshan counts as the user's own choice, so selectEngine will not turn it
    // on again. On the other engine "off" says nothing, because selectEngine writes it there by
    // itself.
    if (m_selectedEngine == AIImageEngineType::huoshan && !m_useSuperResolution)
        m_superResolutionTurnedOff = true;

    const AIImageCardPalette palette = AIImageCardPalette::current(m_selectedEngine);
    QVBoxLayout* column = aiImageCardColumn(this);
    QToolButton* close = aiImageCloseButton(m_state, m_node, palette.secondaryText);
    column->addWidget(aiImageCardHeader(QStringLiteral("生成AI图片"), close, this));

    auto* promptTitle = aiImageCardLabel(QString(), palette.text, 13, 600, this);
    setRichText(promptTitle, RichText().text(QStringLiteral("提示词")).coloured(QStringLiteral(" *"), palette.error));
    column->addWidget(promptTitle);
    m_prompt = new QPlainTextEdit(this);
    m_prompt->setObjectName(QStringLiteral("aiImagePrompt"));
    m_prompt->setPlaceholderText(QStringLiteral("描述你想要生成的图片，例如：一只可爱的猫咪在阳光下玩耍"));
    m_prompt->setFont(uiFont(13, 400));
    // Filled before textChanged is connected, so loading the stored prompt does not write it
    // straight back to the node.
    m_prompt->setPlainText(jsonString(attributes, "prompt"));
    // Three lines of text plus 18 for the frame and padding: a line spacing of 18 gives 72.
    m_prompt->setFixedHeight(m_prompt->fontMetrics().lineSpacing() * 3 + 18);
    // Tab moves on to the next control instead of entering a tab character in the prompt.
    m_prompt->setTabChangesFocus(true);
    m_prompt->installEventFilter(this);
    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] {
        writeDialogNodeQuietly(m_state, m_node, Json {{"prompt", toStd(m_prompt->toPlainText())}});
    });
    column->addWidget(m_prompt);

    // A layout of its own for the parts that get rebuilt, so buildChoices can empty and refill it
    // while the prompt above and the footer below keep their places.
    m_choices = new QVBoxLayout();
    m_choices->setSpacing(M::kSpacing);
    column->addLayout(m_choices);

    // The flag and message are fixed when the form is made. A later error appears because the
    // block sees a new card key and builds another form, not because this line changes.
    if (m_isError && m_errorMessage) {
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("aiImageErrorLine"));
        line->setAttribute(Qt::WA_StyledBackground, true);
        // The selector names this one widget, so the background and rounding do not spread to the
        // icon and label inside it.
        line->setStyleSheet(QStringLiteral("#aiImageErrorLine { background: %1; border-radius: 6px; }")
                                .arg(withAlpha(palette.error, 0.08).name(QColor::HexArgb)));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(8);
        row->addWidget(new SvgIcon(QStringLiteral("assets/icons/16x/ai_image_warning.svg"), 16, palette.error,
                                   IconBlendMode::srcIn, line));
        QLabel* message = aiImageCardLabel(*m_errorMessage, palette.error, 13, 400, line);
        message->setObjectName(QStringLiteral("aiImageErrorText"));
        message->setWordWrap(true);
        row->addWidget(message, 1);
        column->addWidget(line);
    }

    auto* footer = new QHBoxLayout();
    footer->setSpacing(8);
    footer->addWidget(new SvgIcon(QStringLiteral("assets/icons/16x/ai_image_points.svg"), 16, palette.secondaryText,
                                  IconBlendMode::srcIn, this));
    m_points = aiImageCardLabel(QString(), palette.secondaryText, 12, 500, this);
    m_points->setObjectName(QStringLiteral("aiImagePoints"));
    footer->addWidget(m_points);
    auto* info = new SvgIcon(QStringLiteral("assets/icons/16x/ai_image_info.svg"), 14, palette.hint, IconBlendMode::srcIn, this);
    m_pointsInfo = info;
    footer->addWidget(info);
    footer->addStretch(1);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("aiImageCancel"));
    m_cancel->setText(QStringLiteral("取消"));
    m_cancel->setAutoRaise(true);
    m_cancel->setFont(uiFont(13, 500));
    connect(m_cancel, &QToolButton::clicked, this, [this] { deleteImageGeneratorNode(m_state, m_node); });
    footer->addWidget(m_cancel);
    m_generate = new GenerateButton(m_selectedEngine, this);
    // The returned task is dropped on purpose: a QCoro task starts running at the call and carries
    // on without its handle.
    connect(m_generate, &QPushButton::clicked, this, [this] { (void)submitImagePrompt(); });
    footer->addWidget(m_generate);
    column->addLayout(footer);

    // Both calls come last. buildChoices also sets the points text, the button's engine and the
    // prompt's style, and setSubmitting uses the prompt and both buttons without checking them and
    // looks for the engine chips just built.
    buildChoices();
    setSubmitting(false);
}

AIImageGeneratorDialog::~AIImageGeneratorDialog() = default;

int AIImageGeneratorDialog::heightForWidth(int width) const
{
    return aiImageCardHeight(layout(), width, minimumHeight());
}

// Finds how many chips fit: n chips need n widths and n - 1 gaps, so one gap is added to the inner
// width before dividing. If chips were at least 120 wide, an inner width of 400 would give 408 /
// 128 = 3, and indeed 3 * 120 + 2 * 8 = 376 fits while four do not. The result stays between 1 and
// 4, and an unknown width gives 4.
int AIImageGeneratorDialog::sizeColumnsForWidth(int width) const
{
    constexpr int kMaxColumns = 4;
    constexpr int kGap = 8;
    if (width <= 0)
        return kMaxColumns;
    const int inner = width - 2 * M::kPadding;
    return std::clamp((inner + kGap) / (M::kSizeChipMinWidth + kGap), 1, kMaxColumns);
}

void AIImageGeneratorDialog::resizeEvent(QResizeEvent* event)
{
    AIImageCardFrame::resizeEvent(event);
    if (sizeColumnsForWidth(width()) == m_sizeColumns)
        return;
    // A narrow editor would cut the last card of a row of four: the cards wrap instead.
    QPointer<AIImageGeneratorDialog> self(this);
    // Put off to the event loop so that the chips are not replaced in the middle of a resize.
    // Several resizes may queue several calls, so the column count is compared again: the first
    // rebuild stores the new count and the rest do nothing.
    QTimer::singleShot(0, this, [self] {
        if (!self || self->sizeColumnsForWidth(self->width()) == self->m_sizeColumns)
            return;
        self->buildChoices();
        Q_EMIT self->contentChanged();
    });
}

// Redraws everything that depends on the engine, preset or super-resolution, so callers set those
// members first. The widgets hold no choice of their own to keep in step, which is why each change
// rebuilds them all.
void AIImageGeneratorDialog::buildChoices()
{
    // The chip whose click led here is itself in this layout, so the cleared widgets have to stay
    // alive until that click has been handled.
    clearAIImageCardLayout(m_choices);
    const AIImageCardPalette palette = AIImageCardPalette::current(m_selectedEngine);

    auto* engines = new QWidget(this);
    auto* engineColumn = new QVBoxLayout(engines);
    engineColumn->setContentsMargins(0, 0, 0, 0);
    engineColumn->setSpacing(8);
    engineColumn->addWidget(aiImageCardLabel(QStringLiteral("引擎类型"), palette.text, 13, 600, engines));
    auto* engineRow = new QHBoxLayout();
    engineRow->setSpacing(8);
    for (const AIImageEngineType engine : kAIImageEngines) {
        if (!aiImageEngineAvailable(engine))
            continue;
        auto* chip = new EngineChip(engine, engine == m_selectedEngine, engines);
        // A resize can rebuild the chips during a submission; new ones must then start disabled,
        // as setSubmitting has already run.
        chip->setEnabled(!m_isSubmitting);
        connect(chip, &QAbstractButton::clicked, this, [this, engine] { selectEngine(engine); });
        engineRow->addWidget(chip);
    }
    engineRow->addStretch(1);
    engineColumn->addLayout(engineRow);
    m_choices->addWidget(engines);

    auto* sizes = new QWidget(this);
    auto* sizeColumn = new QVBoxLayout(sizes);
    sizeColumn->setContentsMargins(0, 0, 0, 0);
    sizeColumn->setSpacing(8);
    sizeColumn->addWidget(aiImageCardLabel(QStringLiteral("图片分辨率"), palette.text, 13, 600, sizes));
    auto* grid = new QGridLayout();
    grid->setSpacing(8);
    // The engine is tested too, so the sizes are shown doubled only where the switch is offered.
    const bool doubled = m_selectedEngine == AIImageEngineType::huoshan && m_useSuperResolution;
    const std::vector<ImageSizePreset> presets = sizePresetsForEngine(m_selectedEngine);
    // Until it is first given a size the form has no width of its own.
    const int columns = sizeColumnsForWidth(testAttribute(Qt::WA_Resized) ? width() : 0);
    m_sizeColumns = columns;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const ImageSizePreset preset = presets[i];
        auto* chip = new SizeChip(preset, m_selectedEngine, preset.id == m_selectedPreset.id, doubled, sizes);
        connect(chip, &QAbstractButton::clicked, this, [this, preset] { selectPreset(preset); });
        // Fills row by row: with four columns the chip at index 5 lands in row 1, column 1.
        grid->addWidget(chip, int(i) / columns, int(i) % columns);
    }
    // Equal stretch shares spare width evenly, so chips line up at one width across the rows.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    sizeColumn->addLayout(grid);
    m_choices->addWidget(sizes);

    if (m_selectedEngine == AIImageEngineType::huoshan) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("aiImageSuperResolution"));
        row->setCursor(Qt::PointingHandCursor);
        // The filter makes the whole row a target: presses on its labels pass up to the row, and
        // eventFilter toggles on the release. A left click on the switch is taken by the switch
        // itself, so it does not toggle twice.
        row->installEventFilter(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(10);
        auto* mark = new SvgIcon(QStringLiteral("assets/icons/16x/ai_image_check.svg"), 16,
                                 m_useSuperResolution ? palette.accent : palette.hint, IconBlendMode::srcIn, row);
        line->addWidget(mark);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(aiImageCardLabel(QStringLiteral("超分辨率"), palette.text, 13, 600, row));
        texts->addWidget(aiImageCardLabel(QStringLiteral("生成图片的宽高均乘以2"), palette.secondaryText, 12, 400, row));
        line->addLayout(texts, 1);
        auto* toggle = new SuperResolutionSwitch(palette.accent, row);
        toggle->setChecked(m_useSuperResolution);
        // Uses clicked and not toggled, so only the user's action gets through and a setChecked
        // from code does not.
        connect(toggle, &QAbstractButton::clicked, this, [this](bool on) { setSuperResolution(on); });
        line->addWidget(toggle);
        m_choices->addWidget(row);
    }

    if (m_points) {
        const int points = aiImageEnginePoints(m_selectedEngine);
        m_points->setText(QStringLiteral("消耗 ") + QString::number(points) + QStringLiteral(" 积分"));
        m_pointsInfo->setToolTip(QStringLiteral("图片成功生成后消耗 ") + QString::number(points) +
                                 QStringLiteral(" 积分，积分不足时无法生成图片\n（生成的图片会同步到我的云空间）"));
    }
    if (m_generate)
        static_cast<GenerateButton*>(m_generate)->setEngine(m_selectedEngine);
    // The markers are filled by number and not by position, so %3 and %4 may stand before %2 in
    // the text: border, focus border, background, text colour.
    if (m_prompt)
        m_prompt->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 8px; padding: 4px; "
                                               "background: %3; color: %4; }"
                                               "QPlainTextEdit:focus { border-color: %2; }")
                                    .arg(palette.border.name(),
                                         m_selectedEngine == AIImageEngineType::huoshan ? QStringLiteral("#F97316")
                                                                                        : QStringLiteral("#8B5CF6"),
                                         palette.background.name(), palette.text.name()));
    Q_EMIT contentChanged();
}

// Changing engine also resets the size to the new engine's default, since presets belong to one
// engine. All three attributes go out in a single write, so the node is not left with one engine
// and the other's preset in between.
void AIImageGeneratorDialog::selectEngine(AIImageEngineType engine)
{
    if (m_isSubmitting)
        return;
    m_selectedEngine = engine;
    m_selectedPreset = defaultPresetForEngine(engine);
    // Going from huoshan to stepfun and back turns super-resolution on again, unless the user had
    // turned it off; then it stays off.
    if (engine == AIImageEngineType::huoshan && !m_superResolutionTurnedOff)
        m_useSuperResolution = true;
    else if (engine == AIImageEngineType::stepfun)
        m_useSuperResolution = false;
    buildChoices();
    writeNodeAttributes(Json {{"engineType", toStd(aiImageEngineName(engine))},
                              {"resolution", toStd(m_selectedPreset.id)},
                              {"useSuperResolution", m_useSuperResolution}});
}

void AIImageGeneratorDialog::selectPreset(const ImageSizePreset& preset)
{
    m_selectedPreset = preset;
    buildChoices();
    setNodeAttribute("resolution", toStd(preset.id));
}

void AIImageGeneratorDialog::toggleSuperResolution()
{
    setSuperResolution(!m_useSuperResolution);
}

void AIImageGeneratorDialog::setSuperResolution(bool on)
{
    m_useSuperResolution = on;
    // Remembers the refusal for selectEngine. Turning the switch on later does not clear this
    // flag.
    if (!on)
        m_superResolutionTurnedOff = true;
    buildChoices();
    setNodeAttribute("useSuperResolution", on);
}

void AIImageGeneratorDialog::setNodeAttribute(const char* key, const Json& value)
{
    // A string is logged as it is and any other value as JSON text, so true reads as "true" and a
    // string carries no added quotes.
    aiConsole(QStringLiteral("更新节点属性: ") + QString::fromLatin1(key) + QStringLiteral(" = ") +
              (value.is_string() ? toQString(value.get<std::string>()) : toQString(value.dump())));
    writeNodeAttributes(Json {{key, value}});
}

// Without a service a choice lives on in the form's members alone, from which submitImagePrompt
// later writes the full set.
void AIImageGeneratorDialog::writeNodeAttributes(const Json& attributes)
{
    if (m_service)
        m_service->updateImageNodeAttributes(m_state, m_node, attributes);
}

void AIImageGeneratorDialog::setSubmitting(bool submitting)
{
    m_isSubmitting = submitting;
    m_prompt->setEnabled(!submitting);
    m_cancel->setEnabled(!submitting);
    m_generate->setEnabled(!submitting);
    QPalette palette = m_cancel->palette();
    palette.setColor(QPalette::ButtonText, withAlpha(appColors().secondaryText, submitting ? 0.5 : 1.0));
    m_cancel->setPalette(palette);
    // The chips are found afresh by object name, because buildChoices replaces them and no list is
    // kept. The prefix must stay the same as the one EngineChip sets.
    for (QAbstractButton* chip : findChildren<QAbstractButton*>()) {
        if (chip->objectName().startsWith(u"aiImageEngine_"))
            chip->setEnabled(!submitting);
    }
}

// Checks the prompt, marks the node as generating and hands over to the service, turning any
// failure into an error status on the node. The form's members are read only before the co_await;
// after it the form may be gone, and it is reached through self alone.
QCoro::Task<> AIImageGeneratorDialog::submitImagePrompt()
{
    const QString prompt = m_prompt->toPlainText();
    const QPointer<EditorState> state = m_state;
    const NodeId node = m_node;
    // A prompt of blanks alone counts as empty. The error goes to the node and not into this form,
    // so the block shows it by building a form with an error line.
    if (prompt.trimmed().isEmpty()) {
        writeDialogNodeQuietly(state, node, Json {{"status", "error"}, {"errorMessage", "请输入有效提示词"}});
        co_return;
    }
    const QPointer<AIImageGeneratorDialog> self(this);
    setSubmitting(true);
    // The dialog goes as soon as the node is generating: what follows keeps its own copies.
    const std::shared_ptr<AIImageService> service = m_service;
    try {
        // Starts from the node's present attributes and lays the form's choices over them, so
        // other stored values are carried along. A result that is not an object means there is no
        // node to update, and takes the same way out as any other failure.
        Json attributes = aiImageNodeAttributes(state, node);
        if (!attributes.is_object())
            throw std::runtime_error("the block is gone");
        attributes["status"] = "generating";
        attributes["prompt"] = toStd(prompt);
        attributes["engineType"] = toStd(aiImageEngineName(m_selectedEngine));
        attributes["resolution"] = toStd(m_selectedPreset.id);
        attributes["useSuperResolution"] = m_useSuperResolution;
        // Clears the message of an earlier failure, which would otherwise stay on the node through
        // the new attempt.
        attributes["errorMessage"] = "";
        writeDialogNodeQuietly(state, node, attributes);
        if (!service)
            throw std::runtime_error("the block has no service");
        co_await service->startImageGeneration(state, node);
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        aiConsole(QStringLiteral("生成图片错误: ") + message);
        // If the node or the state has gone in the meantime, this write finds no target and does
        // nothing.
        writeDialogNodeQuietly(state, node,
                               Json {{"status", "error"}, {"errorMessage", toStd(QStringLiteral("生成图片时出错: ") + message)}});
    }
    // The form can still be here, for instance when the status went to generating and back to
    // error before the block's queued sync ran. Its controls must then be usable again.
    if (self)
        self->setSubmitting(false);
}

// Serves the two widgets that had the filter installed, the prompt and the super-resolution row;
// everything else goes to the base class.
bool AIImageGeneratorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_prompt) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Escape leaves the prompt and is consumed, so it is not also handled by the text
            // field or the widgets around it.
            m_prompt->clearFocus();
            return true;
        }
        if (event->type() == QEvent::FocusIn && m_state && m_state->selection()) {
            // The document's caret goes while the prompt is typed.
            Transaction transaction = m_state->transaction();
            // Left out of the history, so undo does not stop at a mere change of focus. The focus
            // event itself goes on to the prompt, which needs it to show its own cursor.
            transaction.clearSelectionAfter().setRecordInHistory(false);
            (void)m_state->apply(std::move(transaction));
        }
    } else if (watched->objectName() == u"aiImageSuperResolution" && event->type() == QEvent::MouseButtonRelease) {
        toggleSuperResolution();
        return true;
    }
    return AIImageCardFrame::eventFilter(watched, event);
}

} // namespace ltt::editor::ai

#include "moc_ai_image_generator_dialog.cpp"
