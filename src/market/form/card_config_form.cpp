/*
 * Builds the input form of one AI card and keeps its widgets in step with a CardFormModel, which
 * holds the texts, the error messages and whether the option panel is open. The constructor builds
 * the main panel, then the option panel if there are other fields, and fills both through
 * refresh(). After that an edit or a press changes the model first, and refresh() copies the model
 * back into the widgets. Sending asks the model what the press means and hands the resulting
 * inputs to the submit callback. A card without a main field gets no widgets, so their pointers
 * stay null.
 */
#include "market/form/card_config_form.h"

#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/painting.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "market/form/card_form_metrics.h"
#include "market/form/config_field_controls.h"
#include "market/form/config_field_label.h"
#include "market/form/config_form_send_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ltt::market {

namespace {

using M = CardFormMetrics;

// The shadow is painted inside the widget, 4 px on each side. Paddings inside a card therefore add
// this value, while margins and gaps between cards subtract it.
constexpr int kFrostShadow = 4;

// A translucent rounded card with a soft shadow; its content keeps clear of the shadow.
class FrostedCard : public QWidget {
public:
    // Colours are read at paint time, so a repaint is enough to follow a theme change.
    explicit FrostedCard(QWidget* parent) : QWidget(parent) { onThemeChanged(this, [this] { update(); }); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BoxDecoration decoration;
        decoration.fill = withAlpha(appColors().card, isDarkTheme() ? 0.82 : 0.88);
        decoration.radius = M::kPanelRadius;
        decoration.shadow = QColor(0, 0, 0, isDarkTheme() ? 70 : 28);
        decoration.blur = kFrostShadow;
        decoration.borderColor = withAlpha(appColors().border, 0.6);
        decoration.borderWidth = 1;
        // A widget cannot paint beyond its own rectangle, so the box is drawn smaller to leave the
        // shadow room: a widget of 800 by 100 shows a box of 792 by 92 at (4, 4).
        paintBoxDecoration(p, QRectF(rect()).adjusted(kFrostShadow, kFrostShadow, -kFrostShadow, -kFrostShadow),
                           decoration);
    }
};

// "高级选项" between an options icon and a chevron; filled while the panel is open.
class AdvancedToggle : public KitButtonBase {
public:
    explicit AdvancedToggle(QWidget* parent) : KitButtonBase(parent)
    {
        setObjectName(QStringLiteral("advancedToggle"));
        setFixedHeight(28);
        setClickCursor(this);
        setAccessibleName(QStringLiteral("高级选项"));
    }
    // Changes only the look; the model holds the real state and refresh() passes it in. The
    // dynamic property lets code outside this class read the state.
    void setOpen(bool open)
    {
        m_open = open;
        setProperty("open", open);
        update();
    }
    QSize sizeHint() const override
    {
        // The 56 px beside the text follow paintEvent: 26 before it (8 margin, 14 icon, 4 gap),
        // then a gap of 4, the chevron of 14 and 12 at the right. Change both places together.
        return {QFontMetrics(uiFont(13)).horizontalAdvance(QStringLiteral("高级选项")) + 16 + 14 + 14 + 12, 28};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One tone colours the icon, the text and the chevron, so the three change together when
        // the panel opens.
        const QColor tone = m_open ? applicationTheme().primaryColor : appColors().secondaryText;
        if (m_open || isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_open ? withAlpha(applicationTheme().primaryColor, 0.12) : appColors().hover);
            p.drawRoundedRect(QRectF(rect()), 14, 14);
        }
        const qreal ratio = devicePixelRatioF();
        p.drawPixmap(QPoint(8, 7), renderSvgIcon(QStringLiteral("assets/icons/creation/config.svg"), QSize(14, 14), tone,
                                                 IconBlendMode::srcIn, ratio));
        p.setFont(uiFont(13));
        p.setPen(tone);
        const int textWidth = QFontMetrics(p.font()).horizontalAdvance(QStringLiteral("高级选项"));
        p.drawText(QRect(26, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("高级选项"));
        const QString chevron = m_open ? QStringLiteral("assets/icons/16x/drop_menu_hide.svg")
                                       : QStringLiteral("assets/icons/16x/drop_menu_show.svg");
        p.drawPixmap(QPoint(26 + textWidth + 4, 7), renderSvgIcon(chevron, QSize(14, 14), tone, IconBlendMode::srcIn, ratio));
    }

private:
    bool m_open = false;
};

// The fields of four or more: cells 320 wide, left to right, a new row when the next would not fit.
class FieldCells : public QWidget {
public:
    // Takes over the cells as children. No QLayout manages them, so the event filter is what tells
    // this widget that a cell has changed.
    FieldCells(std::vector<QWidget*> cells, QWidget* parent) : QWidget(parent), m_cells(std::move(cells))
    {
        for (QWidget* cell : m_cells) {
            cell->setParent(this);
            cell->installEventFilter(this);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same arithmetic that places the cells, but moves nothing, so the height
    // promised to the outer layout is the height used later.
    int heightForWidth(int width) const override { return arrange(width, false); }
    // Asks for two columns, 320 * 2 + 16 = 656 wide, and the height the cells need at that width.
    QSize sizeHint() const override { return {M::kCellWidth * 2 + M::kCellGap, arrange(M::kCellWidth * 2 + M::kCellGap, false)}; }
    // Half a cell, 160, so that a narrow window can squeeze the panel below one full cell;
    // arrange() then narrows the cells.
    QSize minimumSizeHint() const override { return {M::kCellWidth / 2, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(width(), true); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A cell whose content changes, or that is shown or hidden, can need another height.
        // updateGeometry() makes the outer layout ask again, and arrange() moves the cells at the
        // present width meanwhile.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ShowToParent
            || event->type() == QEvent::HideToParent) {
            updateGeometry();
            arrange(width(), true);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // Walks the cells row by row and returns the total height; it sets geometry only when `apply`
    // is true. Cells in one row share their top edge, and the tallest decides where the next row
    // starts.
    int arrange(int width, bool apply) const
    {
        const int cell = std::min(M::kCellWidth, std::max(1, width));
        // n cells need n * 320 + (n - 1) * 16, so one gap is added to the width before dividing:
        // 656 gives 672 / 336 = 2 columns, 655 gives 1. At least one column is kept, because the
        // loop below steps by this number and would not end with 0.
        const int columns = std::max(1, (width + M::kCellGap) / (M::kCellWidth + M::kCellGap));
        int y = 0;
        for (std::size_t start = 0; start < m_cells.size(); start += std::size_t(columns)) {
            int rowHeight = 0;
            for (std::size_t i = start; i < std::min(m_cells.size(), start + std::size_t(columns)); ++i) {
                QWidget* w = m_cells[i];
                // A cell whose text wraps must be measured at the width it will get; the others
                // give their hint.
                const int h = w->hasHeightForWidth() ? w->heightForWidth(cell) : w->sizeHint().height();
                if (apply)
                    w->setGeometry(int(i - start) * (cell + M::kCellGap), y, cell, h);
                rowHeight = std::max(rowHeight, h);
            }
            y += rowHeight + M::kRowGap;
        }
        // Takes off the gap added after the last row: two rows of 100 give 100 + 12 + 100 = 212.
        // Without cells the sum would be -12, hence the floor of 0.
        return std::max(0, y - M::kRowGap);
    }

    std::vector<QWidget*> m_cells;
};

// Makes one tag of the strip. The object name is what shownTags() searches for, and plain text
// keeps markup characters in a value from being read as rich text.
QLabel* valueTag(const QString& text, QWidget* parent)
{
    auto* tag = new QLabel(text, parent);
    tag->setObjectName(QStringLiteral("valueTag"));
    tag->setTextFormat(Qt::PlainText);
    tag->setFont(uiFont(12));
    const QColor primary = applicationTheme().primaryColor;
    // HexArgb keeps the alpha of the tint; the plain name() of a colour would drop it and give a
    // solid background.
    tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 11px; padding: 3px 10px; }")
                           .arg(appColors().secondaryText.name(), withAlpha(primary, 0.08).name(QColor::HexArgb)));
    return tag;
}

} // namespace

// The model is built from m_card, not from the parameter, which has been moved from by then;
// m_card must therefore stay declared before m_model.
CardConfigForm::CardConfigForm(AICard card, bool isGenerating, std::function<void(const Json& inputs)> onSubmit,
                               std::function<void()> onStop, QWidget* parent)
    : QWidget(parent), m_card(std::move(card)), m_model(std::make_unique<CardFormModel>(m_card.aiConfigs)),
      m_generating(isGenerating), m_onSubmit(std::move(onSubmit)), m_onStop(std::move(onStop))
{
    setObjectName(QStringLiteral("cardConfigForm"));
    // Without a main field the widget collapses to height 0 and stays empty. Later calls such as
    // setGenerating() remain possible, because refresh() and submitForm() return early.
    if (!hasForm()) {
        setFixedHeight(0);
        return;
    }
    auto* outer = new QHBoxLayout(this);
    // 48 - 4 = 44, so that the visible edge of the card, not its shadow, lies 48 from the side.
    outer->setContentsMargins(M::kSideMargin - kFrostShadow, M::kEndMargin, M::kSideMargin - kFrostShadow, M::kEndMargin);
    auto* area = new QWidget(this);
    area->setMaximumWidth(M::kMaxWidth);
    // The column must exist before buildMainPanel(), which fetches it through area->layout() and
    // adds its panel there.
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(M::kPanelGap - 2 * kFrostShadow); // the two shadows make up the gap
    // Centred once it has reached its greatest width.
    outer->addStretch(1);
    // With 1000 against 1 on each side the area takes nearly all the width until it reaches 800;
    // the side stretches then share the rest.
    outer->addWidget(area, 1000);
    outer->addStretch(1);
    buildMainPanel(area);
    if (!m_model->advancedFields().empty()) {
        m_panel = buildAdvancedPanel(area);
        column->addWidget(m_panel);
    }
    refresh();
}

CardConfigForm::~CardConfigForm() = default;

// Needs a main field, which it dereferences unchecked; the constructor has tested hasForm() before
// the call.
void CardConfigForm::buildMainPanel(QWidget* area)
{
    const AIConfig& main = *m_model->mainField();
    auto* panel = new FrostedCard(area);
    panel->setObjectName(QStringLiteral("mainPanel"));
    static_cast<QVBoxLayout*>(area->layout())->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    const int inset = kFrostShadow + 12;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(8);

    auto* first = new QHBoxLayout;
    first->setSpacing(M::kSendGap - 4);
    FormTextArea::Options options;
    options.growHeights = std::pair {M::kMainMinHeight, M::kMainMaxHeight};
    options.hint = main.description.isEmpty() ? QStringLiteral("说说你的灵感") : main.description;
    m_main = new FormTextArea(options, panel);
    m_main->setObjectName(QStringLiteral("mainInput"));
    // Key presses go to the inner editor rather than to the FormTextArea around it, so the filter
    // for Ctrl+Enter sits on the editor.
    m_main->editor()->installEventFilter(this);
    // `edited` is emitted for user edits and the clear button, not by setText(), so the setText()
    // in refresh() does not lead back here.
    connect(m_main, &FormTextArea::edited, this, [this](const QString& text) {
        m_model->mainInputChanged(text);
        refresh();
    });
    // Both are aligned to the bottom, so the send button stays level with the last line as the
    // input grows from 36 to 100.
    first->addWidget(m_main, 1, Qt::AlignBottom);
    m_send = new ConfigFormSendButton([this] { pressSend(); }, panel);
    first->addWidget(m_send, 0, Qt::AlignBottom);
    column->addLayout(first);
    m_mainError = new FieldErrorLine(panel);
    column->addWidget(m_mainError);

    // With no other fields there is no second row: the toggle, the tag strip and the counter stay
    // null, and refresh() tests for that.
    if (m_model->advancedFields().empty())
        return;
    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    auto* toggle = new AdvancedToggle(panel);
    toggle->setOnTap([this] { toggleAdvanced(); });
    m_toggle = toggle;
    second->addWidget(toggle);
    auto* tags = makeTransparentScrollArea(panel);
    tags->setObjectName(QStringLiteral("valueTags"));
    // The strip may be wider than its room; with both bars off and a fixed height, many tags
    // neither widen the panel nor add a bar to the row.
    tags->setWidgetResizable(true);
    tags->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tags->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tags->setFixedHeight(28);
    m_tagStrip = new QWidget;
    m_tagRow = new QHBoxLayout(m_tagStrip);
    m_tagRow->setContentsMargins(0, 0, 0, 0);
    m_tagRow->setSpacing(6);
    tags->setWidget(m_tagStrip);
    // QScrollArea fills what it is given; the tags lie on the panel's own fill.
    m_tagStrip->setAutoFillBackground(false);
    second->addWidget(tags, 1);
    m_counter = new LengthCounter(panel);
    second->addWidget(m_counter);
    column->addLayout(second);
}

// Returns the panel without adding it to a layout; the constructor does that, below the main
// panel.
QWidget* CardConfigForm::buildAdvancedPanel(QWidget* area)
{
    auto* panel = new FrostedCard(area);
    panel->setObjectName(QStringLiteral("advancedPanel"));
    auto* column = new QVBoxLayout(panel);
    const int inset = kFrostShadow + 16;
    column->setContentsMargins(inset, kFrostShadow + 12, inset, kFrostShadow + 4);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SvgIcon(QStringLiteral("assets/icons/creation/config.svg"), 16,
                                  applicationTheme().primaryColor, IconBlendMode::srcIn, panel));
    auto* title = new QLabel(QStringLiteral("选项配置"), panel);
    title->setFont(uiFont(14, 600));
    header->addWidget(title);
    header->addStretch(1);
    AppIconButtonOptions closeOptions;
    closeOptions.iconSize = 14;
    closeOptions.color = withAlpha(appColors().secondaryText, 0.12);
    closeOptions.hoverColor = appColors().hover;
    auto* close = new AppIconButton(24, QStringLiteral("assets/icons/16x/close.svg"), [this] {
        m_model->setShowAdvanced(false);
        refresh();
    }, closeOptions, panel);
    close->setObjectName(QStringLiteral("advancedClose"));
    m_close = close;
    header->addWidget(close);
    column->addLayout(header);

    std::vector<QWidget*> cells;
    // The callbacks keep pointers to the model's configs. They stay usable because the form holds
    // one model for its whole life.
    for (const AIConfig* config : m_model->advancedFields()) {
        // A report from one control updates the model and then syncs all of them, the reporting
        // one included; the syncing flag in FieldControl stops that from causing another report.
        FieldControl* control = buildFieldControl(*config, *m_model, [this, config](const QString& text) {
            m_model->fieldChanged(*config, text);
            refresh();
        }, panel);
        if (control)
            m_controls.emplace(config->configKey, control);
        // A config type without a control leaves an empty widget of no size in its place, so
        // `cells` keeps one entry per field; it gets no entry in m_controls and is not synced.
        cells.push_back(control ? static_cast<QWidget*>(control) : new QWidget(panel));
        if (!control)
            cells.back()->setFixedSize(0, 0);
    }
    // Up to three fields are stacked at full width; from four on they go into the grid.
    if (cells.size() >= 4) {
        column->addWidget(new FieldCells(std::move(cells), panel));
    } else {
        auto* rows = new QVBoxLayout;
        rows->setSpacing(0);
        for (QWidget* cell : cells)
            rows->addWidget(cell);
        column->addLayout(rows);
    }
    return panel;
}

QPlainTextEdit* CardConfigForm::mainInput() const
{
    return m_main ? m_main->editor() : nullptr;
}

// Reads the tags back from the widgets, in the order they were added; empty when the second row
// was not built.
QStringList CardConfigForm::shownTags() const
{
    QStringList tags;
    if (!m_tagStrip)
        return tags;
    for (const QLabel* tag : m_tagStrip->findChildren<QLabel*>(QStringLiteral("valueTag"), Qt::FindDirectChildrenOnly))
        tags << tag->text();
    return tags;
}

FieldControl* CardConfigForm::control(const QString& key) const
{
    const auto it = m_controls.find(key);
    return it == m_controls.end() ? nullptr : it->second;
}

void CardConfigForm::setGenerating(bool isGenerating)
{
    if (m_generating == isGenerating)
        return;
    m_generating = isGenerating;
    refresh();
}

void CardConfigForm::toggleAdvanced()
{
    m_model->setShowAdvanced(!m_model->showAdvanced());
    refresh();
}

// The model decides what the press means from the form's state and the run state. Only `validate`
// needs a refresh here: submitForm() does its own, and stopping waits for setGenerating().
void CardConfigForm::pressSend()
{
    switch (m_model->sendPressOutcome(m_generating)) {
    case SendPress::stop:
        if (m_onStop)
            m_onStop();
        return;
    case SendPress::submit:
        submitForm();
        return;
    case SendPress::validate:
        m_model->validateForm();
        refresh();
        return;
    case SendPress::nothing:
        return;
    }
}

// Does not look at m_generating: pressSend() passes it to the model and the Ctrl+Enter path tests
// it, so any new caller has to decide that for itself.
void CardConfigForm::submitForm()
{
    if (!hasForm())
        return;
    const std::optional<Json> inputs = m_model->submitForm();
    // The callback may delete this form, for instance by replacing the conversation panel. The
    // guarded pointer turns null then, and refresh() is skipped.
    QPointer<CardConfigForm> self(this);
    if (inputs && m_onSubmit)
        m_onSubmit(*inputs);
    // Also runs when the model returned no inputs, so that messages it has set become visible.
    if (self)
        refresh();
}

bool CardConfigForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter adds a line; Ctrl+Enter is the main input's submit action.
    if (m_main && watched == m_main->editor() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Both Enter keys count, and other modifiers may be held along with Ctrl.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            if (!m_generating)
                submitForm();
            // The key is consumed even while generating, so the editor never acts on Ctrl+Enter
            // itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Copies the whole model into the widgets and is safe to repeat, because setting a value here does
// not report an edit. Anything that changes the model must call it afterwards.
void CardConfigForm::refresh()
{
    if (!hasForm())
        return;
    const AIConfig& main = *m_model->mainField();
    const QString mainText = m_model->controllerText(main.configKey).value_or(QString());
    if (m_main->text() != mainText)
        m_main->setText(mainText);
    m_mainError->setMessage(m_model->errorOf(main.configKey));
    for (const auto& [key, control] : m_controls)
        control->sync();

    const SendButtonState state = m_model->sendButtonState();
    // A running card shows the stop look whatever the text is; only otherwise does the model's
    // state choose between send and idle.
    m_send->setLook(m_generating    ? ConfigFormSendButton::Look::stop
                    : state.enabled ? ConfigFormSendButton::Look::send
                                    : ConfigFormSendButton::Look::idle);
    if (m_toggle)
        static_cast<AdvancedToggle*>(m_toggle)->setOpen(m_model->showAdvanced());
    if (m_counter)
        m_counter->showLength(mainText, main.min, main.max, main.required);
    if (m_tagRow) {
        // The strip is rebuilt each time. takeAt() hands over the item, so both it and its widget
        // are deleted; the trailing stretch has no widget, and deleting null does nothing.
        // Deleting at once also keeps old tags out of shownTags().
        while (QLayoutItem* item = m_tagRow->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& tag : m_model->valueTags())
            m_tagRow->addWidget(valueTag(tag, m_tagStrip));
        m_tagRow->addStretch(1);
    }
    if (m_panel)
        m_panel->setVisible(m_model->showAdvanced());
}

} // namespace ltt::market

#include "moc_card_config_form.cpp"
