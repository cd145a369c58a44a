/*
 * Runs the dialog that has a studio generated from a filled-in form or a preset. submit()
 * validates the form and starts a StudioGenerationAttempt, whose countdownChanged signal updates
 * the labels and whose ended signal leads to handleOutcome(). Three flags carry the state:
 * m_generating and m_timedOut select the body that refreshViews() shows, and m_shown tells whether
 * the dialog may still be touched or closed. The attempt can outlive the dialog, so a request
 * under way still reports its end to the callbacks. The open function puts the dialog in a modal
 * panel and has to attach it, and the awaiting variant returns the result once that panel has
 * closed.
 */
#include "studio/studios/ui/generation/auto_generate_studio_dialog.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "studio/capabilities/capability_api.h"
#include "studio/common/service_call.h"
#include "studio/studios/studio_api_service.h"
#include "studio/studios/ui/generation/generation_view_parts.h"
#include "studio/studios/ui/generation/studio_generation_form_view.h"
#include "studio/studios/ui/generation/studio_generation_preset_panel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace ltt::studio {

namespace {

constexpr const char* kTimedOutToast = "请求超时，请稍后在工作室列表中查看最新状态";

// Resizing the content with the area, with the horizontal bar off, makes the content follow the
// pane's width and scroll only vertically.
QScrollArea* scrollPane(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(slimScrollStyle(studioPalette().dark ? QColor(0x48, 0x48, 0x4A) : QColor(0xD1, 0xD1, 0xD6)));
    area->viewport()->setAutoFillBackground(false);
    // setWidget() turns the content's background fill on, so this has to come after it. With both
    // fills off, the dialog's own painted background shows through.
    content->setAutoFillBackground(false);
    return area;
}

QWidget* verticalRule(QColor colour)
{
    auto* rule = new QWidget;
    rule->setFixedWidth(1);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, colour);
    rule->setPalette(palette);
    return rule;
}

// A chip with an icon and a text on the accent at 12 %.
QWidget* countdownChip(const StudioFormTheme& theme, AppText* text)
{
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(6);
    row->addWidget(new SvgIcon(IconAsset(QStringLiteral("assets/icons/kit/clock.svg")), 14, theme.accent, IconBlendMode::srcIn));
    row->addWidget(text);
    return new PillBox(inner, withAlpha(theme.accent, 0.12));
}

// A cheap, even blur: down by eight and back up, smoothly.
QPixmap blurred(const QPixmap& source)
{
    if (source.isNull())
        return source;
    // A 720 by 560 picture shrinks to 90 by 70. A side of 3 pixels would round to 0 and give an
    // empty pixmap, hence the lower bound of 1.
    const QSize small = (source.size() / 8).expandedTo(QSize(1, 1));
    return source.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QCoro::Task<Result<std::vector<SystemCapability>>> loadGenerationCapabilityCatalog()
{
    // The api object lives in the coroutine's frame, so it lasts until the awaited call has
    // finished.
    CapabilityAPI api;
    auto call = api.getBuiltInSystemCapabilities();
    Result<SystemCapabilityCatalog> catalogue = co_await std::move(call);
    if (!catalogue.ok())
        co_return catalogue.error();
    co_return catalogue->capabilities;
}

// The default sender of an attempt. The request is moved along and the answer, good or failed, is
// returned unchanged for the attempt to judge.
QCoro::Task<Result<AutoGenerateStudioResponse>> sendStudioGeneration(AutoGenerateStudioRequest request)
{
    StudioApiServiceImpl service;
    auto call = service.autoGenerateStudio(std::move(request));
    auto answer = co_await std::move(call);
    co_return answer;
}

GenerationOverlay::GenerationOverlay(StudioFormTheme theme, QWidget* parent) : QWidget(parent), m_theme(std::move(theme))
{
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* card = new GenerationCard(m_theme);
    card->setFixedWidth(340);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(14);
    column->addWidget(new Spinner(40, 3, m_theme.accent), 0, Qt::AlignHCenter);
    column->addWidget(generationText(QStringLiteral("AI 正在生成工作室"), 17, 700, m_theme.text), 0, Qt::AlignHCenter);
    m_countdown = generationText(generationCountdownText(StudioGenerationAttempt::kCountdownSeconds), 14, 700, m_theme.accent);
    column->addWidget(countdownChip(m_theme, m_countdown), 0, Qt::AlignHCenter);
    column->addWidget(generationText(QStringLiteral("预计需要 120 秒，请稍候"), 12, 400, m_theme.secondaryText), 0,
                      Qt::AlignHCenter);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    // A child that was never hidden explicitly would appear together with its parent. This keeps
    // the overlay away until showOver().
    hide();
}

void GenerationOverlay::showOver(QWidget* panel)
{
    // Hidden before the grab, or the picture of the panel would contain the overlay itself from an
    // earlier run.
    hide();
    m_backdrop = blurred(panel->grab());
    // panel->rect() is in the panel's own coordinates, which fits only because the overlay is a
    // child of that panel.
    setGeometry(panel->rect());
    raise();
    show();
}

void GenerationOverlay::setCountdown(const QString& text)
{
    m_countdown->setText(text);
}

QString GenerationOverlay::countdownText() const
{
    return m_countdown->text();
}

void GenerationOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // Clips to the dialog's corner radius, so that neither the backdrop nor the scrim shows beyond
    // the rounded corners.
    clip.addRoundedRect(QRectF(rect()), StudioFormMetrics::kDialogRadius, StudioFormMetrics::kDialogRadius);
    p.setClipPath(clip);
    // Drawn into the full rectangle, so the picture is stretched if the dialog was resized after
    // the grab.
    p.drawPixmap(rect(), m_backdrop);
    p.fillRect(rect(), m_theme.scrim);
}

// An ignored mouse event travels on to the parent widget. Accepting press and release ends them
// here, including those that the card's children pass up.
void GenerationOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void GenerationOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

// An empty loadCapabilities or send in the options falls back to the two functions above, so a
// caller can supply its own. The attempt is given no parent here, because the destructor has to
// decide whether it goes with the dialog or finishes alone.
AutoGenerateStudioDialog::AutoGenerateStudioDialog(std::function<void(const Studio&)> onStudioGenerated,
                                                   std::function<void()> onFinished,
                                                   AutoGenerateStudioDialogOptions options, QWidget* parent)
    : QWidget(parent)
    , m_theme(StudioFormTheme::of(studioPalette().dark))
    , m_onStudioGenerated(std::move(onStudioGenerated))
    , m_onFinished(std::move(onFinished))
    , m_loadCapabilities(options.loadCapabilities ? std::move(options.loadCapabilities)
                                                  : SystemCapabilityLoader(loadGenerationCapabilityCatalog))
    , m_attempt(new StudioGenerationAttempt(options.send ? std::move(options.send)
                                                         : StudioGenerationAttempt::Send(sendStudioGeneration),
                                            options.clock ? options.clock() : nullptr))
    , m_presets(loadStudioGenerationPresets())
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto* headRule = new QWidget;
    headRule->setFixedHeight(1);
    headRule->setAutoFillBackground(true);
    QPalette rulePalette = headRule->palette();
    rulePalette.setColor(QPalette::Window, m_theme.divider);
    headRule->setPalette(rulePalette);
    column->addWidget(headRule);
    // The order of the three additions sets the indexes 0, 1 and 2 that refreshViews() selects by.
    m_stack = new QStackedWidget;
    m_stack->addWidget(buildFormBody());
    m_stack->addWidget(buildProgressBody());
    m_stack->addWidget(buildTimedOutBody());
    column->addWidget(m_stack, 1);
    m_footer = buildFooter();
    column->addWidget(m_footer);
    // A child outside the layout, so it can cover the header, body and footer at once.
    m_overlay = new GenerationOverlay(m_theme, this);

    const QPointer<AutoGenerateStudioDialog> self(this);
    // With the dialog as context this connection ends with it, so the lambda never runs on a
    // destroyed dialog.
    connect(m_attempt, &StudioGenerationAttempt::countdownChanged, this, [this] { onCountdown(); });
    // The context is the attempt, not the dialog, so this connection survives the dialog. The
    // lambda therefore holds a QPointer and its own copies of the callbacks, and reads no member
    // of the dialog directly.
    connect(m_attempt, &StudioGenerationAttempt::ended, m_attempt,
            [self, onGenerated = m_onStudioGenerated, onFinished = m_onFinished](const StudioGenerationOutcome& outcome) {
                handleOutcome(self, onGenerated, onFinished, outcome);
            });

    m_cursor = StudioGenerationPresetCursor::opening(int(m_presets.size()));
    m_presetPanel->showPresetCursor(m_cursor);
    refreshViews();
    // Comes last because it reaches into m_form, which buildFormBody() creates.
    loadSystemCapabilities();
}

AutoGenerateStudioDialog::~AutoGenerateStudioDialog()
{
    m_shown = false;
    if (m_attempt->isRunning()) {
        // The request goes on without a view: its end still reaches the callbacks.
        m_attempt->stopCountdown();
        // Slots run in the order they were connected, so the outcome handler from the constructor
        // runs before this one, and deleteLater puts the deletion off until control is back in the
        // event loop.
        connect(m_attempt, &StudioGenerationAttempt::ended, m_attempt, &QObject::deleteLater);
    } else {
        delete m_attempt;
    }
}

QSize AutoGenerateStudioDialog::dialogSize(QSize window)
{
    // Leaves 48 pixels of the window free in width, but the lower bound wins: in a very narrow
    // window the dialog keeps kDialogMinWidth and may exceed it.
    const int width = std::clamp(std::min(StudioFormMetrics::kDialogWidth, window.width() - 48),
                                 StudioFormMetrics::kDialogMinWidth, StudioFormMetrics::kDialogMaxWidth);
    // A window 900 high allows 852, and one 500 high leaves 452, which is raised to 480.
    // kDialogMaxHeight is applied last and caps either value.
    const int height = std::min(StudioFormMetrics::kDialogMaxHeight, std::max(480, window.height() - 48));
    return {width, height};
}

QWidget* AutoGenerateStudioDialog::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 18, 18, 18);
    row->setSpacing(12);
    row->addWidget(new IconTile(QStringLiteral("assets/icons/studio/sparkles.svg"), 40, kGenerationGradientStart, kGenerationGradientEnd));
    row->addWidget(generationText(QStringLiteral("AI 生成工作室"), 20, 700, m_theme.text), 1);
    AppIconButtonOptions close;
    // The cross takes the same way as the cancel button, so onFinished runs and the result is
    // kCancelled.
    m_close = new AppIconButton(32, IconAsset(QStringLiteral("assets/icons/studio/close.svg")), [this] { cancel(); }, close);
    row->addWidget(m_close);
    return header;
}

QWidget* AutoGenerateStudioDialog::buildFormBody()
{
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_form = new StudioGenerationFormView(m_theme);
    // Stretches of 3 here and 2 for the preset panel divide the width beside the rule into three
    // fifths and two fifths.
    row->addWidget(scrollPane(m_form), 3);
    row->addWidget(verticalRule(m_theme.divider));
    // Receives the presets loaded in the constructor's initializer list. The indexes its signals
    // carry refer to that same order in m_presets.
    m_presetPanel = new StudioGenerationPresetPanel(m_theme, m_presets);
    connect(m_presetPanel, &StudioGenerationPresetPanel::cardTapped, this, &AutoGenerateStudioDialog::tapPreset);
    connect(m_presetPanel, &StudioGenerationPresetPanel::fillTapped, this,
            &AutoGenerateStudioDialog::applyStudioGenerationPreset);
    connect(m_presetPanel, &StudioGenerationPresetPanel::nextPageTapped, this, &AutoGenerateStudioDialog::showNextPresetPage);
    row->addWidget(scrollPane(m_presetPanel), 2);
    return body;
}

QWidget* AutoGenerateStudioDialog::buildProgressBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(new Spinner(64, 4, m_theme.accent), 0, Qt::AlignHCenter);
    column->addWidget(generationText(QStringLiteral("AI 正在生成工作室..."), 18, 700, m_theme.text), 0, Qt::AlignHCenter);
    // A second countdown label next to the overlay's own; onCountdown() has to write both.
    m_progressCountdown = generationText(QStringLiteral("剩余时间: ") + generationCountdownText(StudioGenerationAttempt::kCountdownSeconds),
                                         13, 600, m_theme.accent);
    column->addWidget(countdownChip(m_theme, m_progressCountdown), 0, Qt::AlignHCenter);
    column->addWidget(generationText(QStringLiteral("预计需要 60 秒，请稍候"), 13, 400, m_theme.secondaryText), 0,
                      Qt::AlignHCenter);
    column->addStretch(1);
    return body;
}

QWidget* AutoGenerateStudioDialog::buildTimedOutBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(48, 24, 48, 24);
    column->setSpacing(16);
    column->addStretch(1);
    class WarningBadge : public QWidget {
    public:
        explicit WarningBadge(QColor colour) : m_colour(colour) { setFixedSize(80, 80); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(m_colour, 0.15));
            p.drawEllipse(QRectF(rect()));
            // The 40 pixel icon is centred in the 80 pixel badge: (80 - 40) / 2 = 20. Rendering at
            // the widget's pixel ratio keeps it sharp on scaled screens.
            p.drawPixmap(QPointF(20, 20), renderSvgIcon(QStringLiteral("assets/icons/studio/clock.svg"), QSize(40, 40),
                                                        m_colour, IconBlendMode::srcIn, devicePixelRatioF()));
        }

    private:
        QColor m_colour;
    };
    column->addWidget(new WarningBadge(m_theme.warning), 0, Qt::AlignHCenter);
    column->addWidget(generationText(QStringLiteral("创建过程可能仍在继续"), 18, 700, m_theme.text), 0, Qt::AlignHCenter);
    // One centred text per line of the message: the break stays where the message puts it.
    const QString message = QStringLiteral("由于网络或其他原因，创建请求可能需要更长时间。\n请稍后刷新工作室列表查看创建结果。");
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        AppText* text = generationText(line, 13, 400, m_theme.secondaryText);
        text->setAlignment(Qt::AlignCenter);
        lines->addWidget(text);
    }
    column->addLayout(lines);
    AppButtonOptions refresh;
    refresh.text = QStringLiteral("关闭并刷新列表");
    refresh.icon = new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/refresh.svg")), 14, Qt::white, IconBlendMode::srcIn);
    refresh.width = 200;
    m_refresh = new AppButton(ButtonSize::medium, ButtonType::primary, refresh);
    m_refresh->setOnTap([this] { closeAfterTimeout(); });
    column->addWidget(m_refresh, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return body;
}

QWidget* AutoGenerateStudioDialog::buildFooter()
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(24, 14, 24, 18);
    row->setSpacing(12);
    AppButtonOptions cancel;
    cancel.text = QStringLiteral("取消");
    cancel.mainAxisMin = false;
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::outline, cancel);
    // The local options variable is also called cancel and hides the method, so the call needs
    // this->.
    m_cancel->setOnTap([this] { this->cancel(); });
    row->addWidget(m_cancel, 1);
    AppButtonOptions generate;
    generate.text = QStringLiteral("开始生成");
    generate.icon = new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/sparkles.svg")), 16, Qt::white, IconBlendMode::srcIn);
    generate.mainAxisMin = false;
    m_generate = new AppButton(ButtonSize::medium, ButtonType::primary, generate);
    m_generate->setOnTap([this] { submit(); });
    // With stretch 2 against 1 the generate button is given about twice the cancel button's share
    // of the row.
    row->addWidget(m_generate, 2);
    return footer;
}

void AutoGenerateStudioDialog::attachPanel(ModalPanel* panel)
{
    if (!panel)
        return;
    // Covers a panel that closes by another way than closeWith(). No finished signal is sent then,
    // but m_shown goes false and the countdown stops; a running request is not cancelled.
    connect(panel, &ModalPanel::closed, this, [this] {
        m_shown = false;
        stopCountdown();
    });
}

int AutoGenerateStudioDialog::remainingSeconds() const
{
    return m_attempt->remainingSeconds();
}

QString AutoGenerateStudioDialog::countdownText() const
{
    return generationCountdownText(m_attempt->remainingSeconds());
}

AutoGenerateStudioDialog::Body AutoGenerateStudioDialog::body() const
{
    // m_generating is tested first: when the countdown runs out before the request ends,
    // m_timedOut is already true, yet the progress body stays until the attempt reports its end.
    if (m_generating)
        return Body::progress;
    return m_timedOut ? Body::timedOut : Body::form;
}

void AutoGenerateStudioDialog::submit()
{
    // Ignores a second tap while a request runs, and any call after the dialog has closed.
    if (m_generating || m_attempt->isRunning() || !m_shown)
        return;
    const StudioGenerationForm form = m_form->form();
    const std::optional<QString> invalid = validateStudioDescription(form.description);
    // Set for a valid description too, so the error of an earlier try is replaced by none.
    m_form->setDescriptionError(invalid);
    if (invalid)
        return;
    // Both flags are set before start(), so an end reported during that call already finds
    // m_generating true and can clear it. Resetting m_timedOut removes what an earlier attempt
    // left.
    m_generating = true;
    m_timedOut = false;
    (void)m_attempt->start(form.toRequest());
    // Writes the fresh countdown into the labels at once instead of waiting for the first tick.
    onCountdown();
    refreshViews();
}

void AutoGenerateStudioDialog::cancel()
{
    // A running generation can't be cancelled from here; refreshViews() disables the close button
    // and hides the footer to match.
    if (m_generating)
        return;
    if (m_onFinished)
        m_onFinished();
    closeWith(AutoGenerateStudioDialogResult::kCancelled);
}

void AutoGenerateStudioDialog::closeAfterTimeout()
{
    // onFinished runs before the dialog closes, as in cancel(), so the caller's callback still
    // finds the panel open.
    if (m_onFinished)
        m_onFinished();
    closeWith(AutoGenerateStudioDialogResult::kTimeout);
}

void AutoGenerateStudioDialog::closeWith(const AutoGenerateStudioDialogResult& result)
{
    // Lets one close through: a second call finds m_shown false and sends no further result.
    if (!m_shown)
        return;
    m_shown = false;
    stopCountdown();
    // The result has to be sent before the panel closes, because showAutoGenerateStudioDialog()
    // resumes on the panel's closed signal and then reads what this signal stored.
    Q_EMIT finished(result);
    closeModalPanel(this);
}

void AutoGenerateStudioDialog::stopCountdown()
{
    m_attempt->stopCountdown();
}

// Works through its arguments alone, since the dialog may be gone when the attempt ends. The
// callbacks run for a generated or timed-out request even without a dialog; the views and toasts
// need one that is still shown.
void AutoGenerateStudioDialog::handleOutcome(QPointer<AutoGenerateStudioDialog> dialog,
                                             const std::function<void(const Studio&)>& onGenerated,
                                             const std::function<void()>& onFinished,
                                             const StudioGenerationOutcome& outcome)
{
    const bool shown = dialog && dialog->m_shown;
    switch (outcome.end) {
    case StudioGenerationEnd::generated:
        if (onFinished)
            onFinished();
        if (onGenerated)
            onGenerated(outcome.response->studio);
        // Asked again instead of using shown from above, because the callbacks just run may have
        // closed or destroyed the dialog.
        if (dialog && dialog->m_shown) {
            // Cleared before closing, so the dialog no longer counts as busy when the listeners of
            // finished run.
            dialog->m_generating = false;
            dialog->closeWith(AutoGenerateStudioDialogResult::success(*outcome.response));
        }
        return;
    case StudioGenerationEnd::timedOut:
        if (onFinished)
            onFinished();
        if (shown) {
            // With m_timedOut set and m_generating cleared, body() gives the timed-out page, whose
            // button leads to closeAfterTimeout().
            dialog->m_timedOut = true;
            dialog->m_generating = false;
            dialog->refreshViews();
            showWarningToast(dialog, QString::fromUtf8(kTimedOutToast));
        }
        return;
    case StudioGenerationEnd::failed:
        // A failure with nobody watching ends silently: no toast, and no onFinished either, unlike
        // the other two ends.
        if (!shown)
            return;
        if (onFinished)
            onFinished();
        // Brings the form back with its input for another try. If the countdown had already run
        // out, m_timedOut is still set and the timed-out page shows instead.
        dialog->m_generating = false;
        dialog->refreshViews();
        showErrorToast(dialog, QStringLiteral("生成失败: ") + outcome.errorText);
        return;
    }
}

void AutoGenerateStudioDialog::onCountdown()
{
    // A tick that arrives after the dialog has closed stops the countdown and leaves the labels
    // alone.
    if (!m_shown) {
        stopCountdown();
        return;
    }
    // Only marks the timeout. The view doesn't change here, because the request may still succeed;
    // handleOutcome() refreshes it at the end.
    if (m_attempt->countdownEnded())
        m_timedOut = true;
    const QString text = countdownText();
    m_overlay->setCountdown(text);
    m_progressCountdown->setText(QStringLiteral("剩余时间: ") + text);
}

void AutoGenerateStudioDialog::refreshViews()
{
    const Body shown = body();
    // The overlay blurs the panel as the user left it, before the body changes under it.
    if (m_generating && !m_overlay->isVisible())
        m_overlay->showOver(this);
    else if (!m_generating)
        m_overlay->hide();
    // The indexes follow the order in which the constructor filled the stack: form 0, progress 1,
    // timed out 2.
    m_stack->setCurrentIndex(shown == Body::form ? 0 : shown == Body::progress ? 1 : 2);
    m_footer->setVisible(shown == Body::form);
    m_close->setEnabled(!m_generating);
    // Puts the overlay back on top of its siblings, in case the changes above altered the
    // stacking.
    if (m_generating)
        m_overlay->raise();
}

void AutoGenerateStudioDialog::toggleCapability(const SystemCapability& capability)
{
    m_form->toggleCapability(capability);
}

void AutoGenerateStudioDialog::tapPreset(int index)
{
    if (index < 0 || index >= int(m_presets.size()))
        return;
    // The first tap on a card selects it and a second tap on the same card fills the form. Tapping
    // card 2 and then card 3 only moves the selection.
    if (m_cursor.selected == index) {
        applyStudioGenerationPreset(index);
        return;
    }
    m_cursor = m_cursor.selecting(index);
    m_presetPanel->showPresetCursor(m_cursor);
}

// Also connected to the panel's fillTapped, so the index is checked here as well and the cursor
// moves even if the card wasn't selected before.
void AutoGenerateStudioDialog::applyStudioGenerationPreset(int index)
{
    if (index < 0 || index >= int(m_presets.size()))
        return;
    const StudioGenerationPreset& preset = m_presets[std::size_t(index)];
    // Replaces the three texts, whatever the user had typed there; the selected capabilities are
    // not part of a preset.
    m_form->setTexts(preset.description, preset.goal, preset.audience);
    m_cursor = m_cursor.selecting(index);
    m_presetPanel->showPresetCursor(m_cursor);
    if (m_shown)
        showSuccessToast(this, QStringLiteral("已填充推荐模板"));
}

void AutoGenerateStudioDialog::showNextPresetPage()
{
    // With no presets there is no page to turn to, so nextPage() is never asked with a count of 0.
    if (m_presets.empty())
        return;
    m_cursor = m_cursor.nextPage(int(m_presets.size()));
    m_presetPanel->showPresetCursor(m_cursor);
}

// A free function holding the dialog by QPointer and the loader by value, both in the coroutine's
// frame. The load can then end after the dialog is destroyed without touching it.
QCoro::Task<> runCapabilityLoad(QPointer<AutoGenerateStudioDialog> dialog, SystemCapabilityLoader load)
{
    auto call = load();
    Result<std::vector<SystemCapability>> loaded = co_await std::move(call);
    // Logged before the dialog is checked, so a failed load leaves a trace even when the dialog
    // has closed.
    if (!loaded.ok())
        writeConsoleLine(QStringLiteral("加载系统能力失败: ") + failureText(loaded.error()));
    if (!dialog || !dialog->m_shown)
        co_return;
    if (loaded.ok()) {
        dialog->m_capabilities = std::move(loaded).value();
        dialog->m_form->setAvailableCapabilities(dialog->m_capabilities);
    }
    // Reached on failure too, so the form stops showing a load in progress and stays usable
    // without a capability list. The signal comes last, when the list and the flags already agree.
    dialog->m_capabilitiesLoading = false;
    dialog->m_form->setCapabilitiesLoading(false);
    Q_EMIT dialog->capabilitiesChanged();
}

void AutoGenerateStudioDialog::loadSystemCapabilities()
{
    m_capabilitiesLoading = true;
    m_form->setCapabilitiesLoading(true);
    (void)runCapabilityLoad(QPointer<AutoGenerateStudioDialog>(this), m_loadCapabilities);
}

void AutoGenerateStudioDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_theme.border, 1));
    p.setBrush(m_theme.dialogFill);
    // Moves the outline in by half a pixel, so that the one pixel pen covers whole pixels and
    // isn't cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), StudioFormMetrics::kDialogRadius,
                      StudioFormMetrics::kDialogRadius);
}

void AutoGenerateStudioDialog::resizeEvent(QResizeEvent*)
{
    // The overlay isn't in a layout and must be resized by hand. A hidden one can be skipped,
    // because showOver() sets its geometry.
    if (m_overlay->isVisible())
        m_overlay->setGeometry(rect());
}

AutoGenerateStudioDialog* openAutoGenerateStudioDialog(const QWidget* context,
                                                       std::function<void(const Studio&)> onStudioGenerated,
                                                       std::function<void()> onFinished,
                                                       AutoGenerateStudioDialogOptions options)
{
    auto* dialog = new AutoGenerateStudioDialog(std::move(onStudioGenerated), std::move(onFinished), std::move(options));
    Overlay* overlay = Overlay::forContext(context);
    // Sized once, from the window at opening time; without an overlay for the context, a window of
    // 1280 by 900 is assumed.
    dialog->setFixedSize(AutoGenerateStudioDialog::dialogSize(overlay ? overlay->window()->size() : QSize(1280, 900)));
    ModalPanelSettings settings;
    // Neither a click on the barrier nor Escape dismisses the panel, so the user leaves through
    // the dialog's buttons, which respect a running generation.
    settings.barrierDismissible = false;
    settings.escapeDismissible = false;
    ModalPanel* panel = openModalPanel(dialog, context, settings);
    if (!panel)
        return nullptr;
    // Without this the dialog would still count itself as shown after its panel was closed from
    // outside.
    dialog->attachPanel(panel);
    return dialog;
}

// The context pointer is used only before the first suspension, so it needn't outlive the call
// that starts this coroutine.
QCoro::Task<std::optional<AutoGenerateStudioDialogResult>>
showAutoGenerateStudioDialog(const QWidget* context, std::function<void(const Studio&)> onStudioGenerated,
                             std::function<void()> onFinished, AutoGenerateStudioDialogOptions options)
{
    // Shared between this coroutine and the lambda below, so the storage exists for as long as
    // either of them needs it.
    auto result = std::make_shared<std::optional<AutoGenerateStudioDialogResult>>();
    AutoGenerateStudioDialog* dialog =
        openAutoGenerateStudioDialog(context, std::move(onStudioGenerated), std::move(onFinished), std::move(options));
    if (!dialog)
        co_return std::nullopt;
    QObject::connect(dialog, &AutoGenerateStudioDialog::finished, dialog,
                     [result](const AutoGenerateStudioDialogResult& r) { *result = r; });
    QPointer<ModalPanel> panel = ModalPanel::containing(dialog);
    // The signal of a panel that is already closed won't come again, and awaiting it would hang;
    // in that case the stored result is returned at once.
    if (panel && !panel->isClosed())
        co_await qCoro(panel.data(), &ModalPanel::closed);
    // Still empty if the panel closed without the dialog sending finished, so the caller gets
    // nullopt as when nothing could be opened.
    co_return *result;
}

} // namespace ltt::studio

#include "moc_auto_generate_studio_dialog.cpp"
