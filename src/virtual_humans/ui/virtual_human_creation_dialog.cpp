/*
 * Lets the user describe a persona, pick domains and an avatar, and has the server generate it
 * while a waiting dialog counts down. The form starts a coroutine that checks the input, opens the
 * waiting dialog in a modal panel, posts the request and then shows either the success card or an
 * error toast. The answer and the countdown race each other: m_apiCompleted, m_isDialogShowing and
 * the dialog's key decide which of them may still close the dialog. Coroutines hold the form
 * through a QPointer and must check it after each wait, because the form can be destroyed
 * meanwhile.
 */
#include "virtual_humans/ui/virtual_human_creation_dialog.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/user_bloc.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/lottie_view.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "shell/provided_holders.h"
#include "virtual_humans/ai_virtual_human_bloc.h"
#include "virtual_humans/ui/persona_making_controls.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <random>

namespace ltt::virtual_humans {

namespace {

using PM = PersonaMakingMetrics;

constexpr int kCountdownTickMs = 100;
constexpr int kAvatarTile = 120;
constexpr int kAvatarStripHeight = 140;
constexpr int kExamplesHeight = 600;
constexpr int kWaitingCardWidth = 320;

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// Text beyond the given number of lines ends in an ellipsis.
AppText* generationText(const QString& text, double size, int weight, QWidget* parent, int lines = 1)
{
    AppText::Options o;
    o.fontSize = size;
    o.fontWeight = weight;
    o.maxLines = lines;
    o.overflow = TextOverflow::ellipsis;
    return new AppText(text, o, parent);
}

// The countdown bar: 6 high, rounded, filled to the countdown's value.
class CountdownBar : public QWidget {
public:
    explicit CountdownBar(QWidget* parent) : QWidget(parent) { setFixedHeight(6); }
    void setValue(double value)
    {
        m_value = value;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(c.primary, 0.15));
        p.drawRoundedRect(rect(), 3, 3);
        p.setBrush(c.primary);
        // The clamp keeps the filled part within the track whatever value is set.
        p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(m_value, 0.0, 1.0), height()), 3, 3);
    }

private:
    double m_value = 0;
};

// Keys start at 1 and are not reused while the program runs, so a late signal from an earlier
// waiting dialog can be told from the current one.
int nextDialogKey()
{
    static int serial = 0;
    return ++serial;
}

} // namespace

// Declared ahead because generateCompleteVirtualHuman calls it above its definition.
QCoro::Task<> runCompleteGeneration(QPointer<VirtualHumanCreationDialog> form);

// --- WaitingCountdown ---------------------------------------------------------------------

WaitingCountdown::WaitingCountdown(int durationMs, QObject* parent)
    : QObject(parent), m_durationMs(durationMs), m_timer(new QTimer(this))
{
    m_timer->setInterval(kCountdownTickMs);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
}

// Measures from this moment; a second call restarts the clock.
void WaitingCountdown::start()
{
    m_running = true;
    m_clock.start();
    m_timer->start();
}

void WaitingCountdown::stop()
{
    m_running = false;
    m_timer->stop();
}

// Replaces the real clock by a fixed elapsed time and halts the timer, so progress then moves only
// through further calls. While the countdown is running the tick happens at once, within this
// call; otherwise the value is merely kept for a later tick.
void WaitingCountdown::setElapsedMs(qint64 elapsedMs)
{
    m_manualElapsed = elapsedMs;
    m_timer->stop();
    if (m_running)
        tick();
}

void WaitingCountdown::tick()
{
    if (!m_running)
        return;
    // Progress comes from elapsed time and not from counting ticks, so late or dropped timer
    // events don't stretch the countdown. With a duration of 1000 ms, 250 ms gives 0.25, and 1300
    // ms is capped at 1.
    const qint64 elapsed = m_manualElapsed ? *m_manualElapsed : m_clock.elapsed();
    m_value = std::min(1.0, double(elapsed) / double(m_durationMs));
    Q_EMIT ticked(m_value);
    if (m_value >= 1.0) {
        // Stopping before the signal means completed is sent once per start, and a receiver finds
        // the countdown already at rest.
        stop();
        Q_EMIT completed();
    }
}

// --- GenerationWaitingDialog --------------------------------------------------------------

GenerationWaitingDialog::GenerationWaitingDialog(int key, std::function<void()> onTimeout, QWidget* parent)
    : QWidget(parent),
      m_key(key),
      m_onTimeout(std::move(onTimeout)),
      m_countdown(new WaitingCountdown(kCountdownMs, this)),
      m_fade(new QVariantAnimation(this)),
      m_opacity(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("GenerationWaitingDialog"));
    setFixedWidth(kWaitingCardWidth);
    // The fade works on the card inside: the panel that shows this dialog has effects of its own.
    auto* card = new MakingCardFrame(this, 16);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto* animation = new LottieView(QStringLiteral("assets/images/lottie/ai_creation_waiting.json"), card);
    animation->setFixedHeight(120);
    animation->setPlaying(true);
    column->addWidget(animation);
    auto* title = generationText(QStringLiteral("AI正在生成虚拟人..."), 16, 700, card);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* note = generationText(QStringLiteral("请耐心等待，AI正在根据您的描述创建独特的虚拟人角色"), 13, 400, card, 2);
    note->setAlignment(Qt::AlignCenter);
    note->setColor(appColors().secondaryText);
    note->setMinimumHeight(40);
    column->addWidget(note);
    m_bar = new CountdownBar(card);
    column->addWidget(m_bar);
    m_remaining = generationText(remainingText(), 13, 400, card);
    m_remaining->setAlignment(Qt::AlignCenter);
    m_remaining->setObjectName(QStringLiteral("waitingRemaining"));
    column->addWidget(m_remaining);

    // The card starts fully transparent, so it doesn't flash at full strength before the first
    // step of the fade.
    m_opacity->setOpacity(0);
    card->setGraphicsEffect(m_opacity);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(kFadeMs);
    m_fade->setEasingCurve(makingEaseInOut());
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { m_opacity->setOpacity(v.toDouble()); });
    connect(m_countdown, &WaitingCountdown::ticked, this, [this](double value) { onTick(value); });
    connect(m_countdown, &WaitingCountdown::completed, this, [this] { onCompleted(); });
    m_fade->start();
    // Time counts from construction, slightly before the panel opens. The connections above have
    // to be in place by then.
    m_countdown->start();
}

GenerationWaitingDialog::~GenerationWaitingDialog()
{
    // Both are halted first, so neither can call back into a dialog that is being taken apart.
    m_fade->stop();
    m_countdown->stop();
}

QString GenerationWaitingDialog::remainingText() const
{
    return QStringLiteral("预计还需 ") + QString::number(m_remainingSeconds) + QStringLiteral(" 秒");
}

bool GenerationWaitingDialog::isShown() const
{
    // False until the dialog has been placed in a panel, and false again once that panel is
    // closed.
    const ModalPanel* panel = ModalPanel::containing(this);
    return panel && !panel->isClosed();
}

// Returns true only when this call did the closing, which lets the caller log a panel that was
// already gone.
bool GenerationWaitingDialog::closeOwnPanel()
{
    ModalPanel* panel = ModalPanel::containing(this);
    if (!panel || panel->isClosed())
        return false;
    panel->close();
    return true;
}

void GenerationWaitingDialog::onTick(double value)
{
    static_cast<CountdownBar*>(m_bar)->setValue(value);
    // Rounds up, so 0 appears only at the very end: in a 60 second countdown, a value of 0.99
    // leaves 0.6 seconds and shows 1. The bar moves on each tick, the label only when the whole
    // second changes.
    const int r = int(std::ceil((1.0 - value) * (kCountdownMs / 1000)));
    if (r != m_remainingSeconds && isShown() && !m_isDisposed) {
        m_remainingSeconds = r;
        m_remaining->setText(remainingText());
    }
}

void GenerationWaitingDialog::onCompleted()
{
    if (!isShown() || m_isDisposed)
        return;
    // Set before the callback, because the callback leads back here: the form's timeout handler
    // calls stopCountdown, which must find the countdown already finished.
    m_isDisposed = true;
    writeConsoleLine(QStringLiteral("⏰ 倒计时结束 - 通过回调调用关闭弹窗"));
    if (m_onTimeout)
        m_onTimeout();
}

// May be called repeatedly; only the first call has an effect. It also bars a later timeout, since
// onCompleted checks the same flag. The panel stays open until closeOwnPanel.
void GenerationWaitingDialog::stopCountdown()
{
    writeConsoleLine(QStringLiteral("🛑 stopCountdown 被调用 - _isDisposed: ") + flagText(m_isDisposed));
    if (!m_isDisposed) {
        m_isDisposed = true;
        m_countdown->stop();
        writeConsoleLine(QStringLiteral("✅ 倒计时已停止"));
    } else {
        writeConsoleLine(QStringLiteral("⏭️ 倒计时已经停止过了"));
    }
}

// --- VirtualHumanCreationDialog -----------------------------------------------------------

QCoro::Task<> loadGenerationDomains(QPointer<VirtualHumanCreationDialog> form)
{
    QCoro::Task<Result<CreationDomainOptions>> loading = loadCreationDomainOptions();
    Result<CreationDomainOptions> options = co_await std::move(loading);
    // A failed load is only logged: the picker is left as it was and domainsLoaded is not sent.
    // This branch doesn't touch the form, so it can come before the check.
    if (!options.ok()) {
        writeConsoleLine(QStringLiteral("获取领域失败: ") + options.error().message);
        co_return;
    }
    // The form may have been closed while the options were loading.
    if (!form)
        co_return;
    form->m_domains->setOptions(std::move(options).value());
    Q_EMIT form->domainsLoaded();
}

// Builds the whole form once, top to bottom, including the success card, which stays hidden until
// a generation succeeds. The last steps pick an avatar, fill the examples and load the domains;
// they use widgets made earlier and so must stay at the end.
VirtualHumanCreationDialog::VirtualHumanCreationDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VirtualHumanCreationDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(PM::kSectionGap);

    auto* header = new QWidget(content);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(8);
    headerColumn->addWidget(generationText(QStringLiteral("AI一键生成虚拟人"), 24, 700, header));
    auto* intro = generationText(QStringLiteral("描述你想要的虚拟人特征，选择合适的头像，AI将为你生成独特的虚拟人角色"), 14, 400, header, 2);
    intro->setColor(appColors().secondaryText);
    headerColumn->addWidget(intro);
    column->addWidget(header);

    // makingCard points this at the inner layout of the card it has just made. The variable is
    // reused from card to card, so rows must be added before the next makingCard call, or they
    // land in the wrong card.
    QVBoxLayout* rows = nullptr;
    column->addWidget(makingCard(QStringLiteral("✍️ 描述你的虚拟人"),
                                 QStringLiteral("请详细描述您想要的虚拟人特征，包括年龄、性别、职业、性格、爱好等信息。描述越详细，生成的虚拟人越精准。"),
                                 &rows, content));
    m_description = new QPlainTextEdit(content);
    m_description->setObjectName(QStringLiteral("generationDescription"));
    m_description->setPlaceholderText(QStringLiteral("请输入虚拟人描述..."));
    {
        const AppColors& c = appColors();
        m_description->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 6px; }")
                                         .arg(c.surface.name(), c.text.name(), c.border.name()));
        // Room for six lines of text plus 28 for padding and frame: a line spacing of 16 gives 6 *
        // 16 + 28 = 124.
        m_description->setFixedHeight(QFontMetrics(m_description->font()).lineSpacing() * 6 + 28);
    }
    rows->addWidget(m_description);
    auto* toggle = new TapArea({}, content);
    toggle->setObjectName(QStringLiteral("examplesToggle"));
    setClickCursor(toggle);
    auto* toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(0, 4, 0, 4);
    auto* toggleText = generationText(QStringLiteral("💡 查看示例描述"), 14, 600, toggle);
    toggleText->setColor(appColors().primary);
    toggleRow->addWidget(toggleText);
    toggleRow->addStretch(1);
    m_examplesToggle = toggle;
    rows->addWidget(toggle);
    auto* examplesArea = new QScrollArea(content);
    examplesArea->setFrameShape(QFrame::NoFrame);
    examplesArea->setWidgetResizable(true);
    examplesArea->setFixedHeight(kExamplesHeight);
    m_examplesList = new QWidget;
    auto* examplesColumn = new QVBoxLayout(m_examplesList);
    examplesColumn->setContentsMargins(0, 0, 8, 0);
    examplesColumn->setSpacing(10);
    examplesArea->setWidget(m_examplesList);
    m_examplesBox = examplesArea;
    m_examplesBox->hide();
    rows->addWidget(m_examplesBox);
    // Set only now because the toggle sits above the box in the layout and is created before it.
    toggle->setOnTap([this] { m_examplesBox->setVisible(!m_examplesBox->isVisible()); });

    column->addWidget(makingCard(QStringLiteral("🎯 选择创作领域"),
                                 QStringLiteral("请选择1-3个创作领域，这将帮助AI为您生成更专业的虚拟人角色。"), &rows, content));
    m_domains = new DomainChipPicker(content);
    rows->addWidget(m_domains);

    column->addWidget(makingCard(QStringLiteral("🎭 选择头像风格"),
                                 QStringLiteral("从28种精美的动画头像中选择您喜欢的风格。头像仅作为外观展示，不影响AI生成的虚拟人内容。"),
                                 &rows, content));
    auto* strip = new QScrollArea(content);
    strip->setObjectName(QStringLiteral("generationAvatarStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFixedHeight(kAvatarStripHeight + 14);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* tiles = new QWidget;
    auto* tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(12);
    const AvatarTile::Look look {QSize(kAvatarTile, kAvatarTile), QSize(kAvatarTile - 16, kAvatarTile - 16), 3, false, false};
    for (const AvatarStyle& style : generationAvatarStyles()) {
        // The path is captured by value, so the tile's callback doesn't depend on the loop's
        // reference.
        auto* tile = new AvatarTile(style.path, look, [this, path = style.path] { selectAvatar(path); }, tiles);
        tile->setToolTip(style.name);
        tileRow->addWidget(tile);
        m_tiles.push_back(tile);
    }
    strip->setWidget(tiles);
    strip->viewport()->setAutoFillBackground(false);
    tiles->setAutoFillBackground(false);
    rows->addWidget(strip);

    auto* footer = new QWidget(content);
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(10);
    AppButton::Options generateLook;
    generateLook.text = QStringLiteral("🚀 一键生成虚拟人");
    generateLook.height = 56;
    m_generate = new AppButton(ButtonSize::medium, ButtonType::primary, generateLook, footer);
    m_generate->setObjectName(QStringLiteral("generateButton"));
    m_generate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_generate, &QAbstractButton::clicked, this, [this] { generateCompleteVirtualHuman(); });
    // The spinner is a child of the button but in no layout; setGenerating finds it by its object
    // name, centres it and shows it. Letting the mouse through keeps the whole button clickable.
    auto* busy = new Spinner(20, 2, QColor(Qt::white), m_generate);
    busy->setObjectName(QStringLiteral("generateSpinner"));
    busy->setAttribute(Qt::WA_TransparentForMouseEvents);
    busy->hide();
    footerColumn->addWidget(m_generate);
    auto* cost = generationText(QStringLiteral("⚡ 消耗 10 积分"), 12, 500, footer);
    cost->setObjectName(QStringLiteral("generationCost"));
    cost->setColor(appColors().primary);
    footerColumn->addWidget(cost, 0, Qt::AlignHCenter);
    column->addWidget(footer);

    m_successCard = makingCard({}, {}, &rows, content);
    m_successCard->setObjectName(QStringLiteral("generationSuccessCard"));
    auto* done = generationText(QStringLiteral("✅ 生成并保存成功！"), 18, 700, m_successCard);
    done->setColor(QColor(0x4C, 0xAF, 0x50));
    rows->addWidget(done, 0, Qt::AlignHCenter);
    m_successAvatar = new LottieView({}, m_successCard);
    m_successAvatar->setFixedSize(80, 80);
    // The member is held as a plain widget type, so this cast and the one in showSuccessCard rely
    // on it being created as a LottieView here.
    static_cast<LottieView*>(m_successAvatar)->setPlaying(true);
    rows->addWidget(m_successAvatar, 0, Qt::AlignHCenter);
    m_successName = generationText({}, 16, 700, m_successCard);
    m_successName->setAlignment(Qt::AlignCenter);
    rows->addWidget(m_successName);
    m_successTitle = generationText({}, 14, 400, m_successCard);
    m_successTitle->setAlignment(Qt::AlignCenter);
    rows->addWidget(m_successTitle);
    AppButton::Options finishLook;
    finishLook.text = QStringLiteral("完成");
    finishLook.height = 48;
    m_finish = new AppButton(ButtonSize::medium, ButtonType::primary, finishLook, m_successCard);
    m_finish->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_finish, &QAbstractButton::clicked, this, [this] { finishGeneration(); });
    rows->addWidget(m_finish);
    m_successCard->hide();
    column->addWidget(m_successCard);
    column->addStretch(1);

    auto* frame = new ScrollFrame(content, std::nullopt, this);
    // The colour is handed over as a function, so it can be read afresh after a theme change.
    fillScrollFrameBackground(frame, [] { return appColors().windowBackground; });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    onThemeChanged(this, [this] { update(); });

    // Opening: the first avatar, the examples shuffled, the domains loading in the background.
    selectAvatar(generationAvatarStyles().front().path);
    loadExamplePrompts();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on by itself.
    // The QPointer is what protects it if the form closes first.
    loadGenerationDomains(QPointer<VirtualHumanCreationDialog>(this));
}

VirtualHumanCreationDialog::~VirtualHumanCreationDialog()
{
    // Covers a form destroyed in mid-generation. The countdown is stopped before the panel closes,
    // so it can't report a timeout to a form on its way out.
    if (m_isDialogShowing) {
        writeConsoleLine(QStringLiteral("🧹 dispose: 弹窗可能仍在显示 (Key: ") + keyText() + QStringLiteral("). 尝试停止倒计时."));
        if (m_dialog) {
            m_dialog->stopCountdown();
            // A waiting dialog left behind would cover the window with nothing to close it.
            m_dialog->closeOwnPanel();
        }
        // Cleared by hand, since a closed signal that comes after destruction no longer reaches
        // this form.
        m_isDialogShowing = false;
        m_dialogKey.reset();
    }
}

void VirtualHumanCreationDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), appColors().windowBackground);
}

void VirtualHumanCreationDialog::loadExamplePrompts()
{
    m_examplePrompts = exampleDescriptions();
    // Shuffles the form's own list, so each newly opened form shows the examples in another order.
    // Numbering happens afterwards and follows the shuffled order.
    std::shuffle(m_examplePrompts.begin(), m_examplePrompts.end(), *QRandomGenerator::global());
    fillExampleCards();
}

// Appends cards and a final stretch without removing earlier ones, so it is meant to run once per
// form.
void VirtualHumanCreationDialog::fillExampleCards()
{
    auto* column = static_cast<QVBoxLayout*>(m_examplesList->layout());
    for (int i = 0; i < m_examplePrompts.size(); ++i) {
        const QString example = m_examplePrompts[i];
        // Tapping an example replaces whatever is in the description; it doesn't append.
        auto* card = new TapArea([this, example] { m_description->setPlainText(example); }, m_examplesList);
        card->setObjectName(QStringLiteral("exampleCard"));
        setClickCursor(card);
        // A custom QWidget subclass needs this attribute to paint the background and border set by
        // its style sheet.
        card->setAttribute(Qt::WA_StyledBackground);
        const AppColors& c = appColors();
        card->setStyleSheet(QStringLiteral("#exampleCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                .arg(c.surface.name(), c.border.name()));
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(12, 10, 12, 10);
        cardColumn->setSpacing(6);
        cardColumn->addWidget(generationText(QStringLiteral("示例 ") + QString::number(i + 1), 14, 700, card));
        cardColumn->addWidget(generationText(example, 13, 400, card, 4));
        card->setProperty("example", example);
        column->addWidget(card);
    }
    column->addStretch(1);
}

std::vector<QWidget*> VirtualHumanCreationDialog::exampleCards() const
{
    std::vector<QWidget*> out;
    // Relies on the object name set in fillExampleCards, which the style sheet there selects by
    // too; rename all of them together. Only direct children are searched, so nothing inside a
    // card is returned.
    for (QWidget* w : m_examplesList->findChildren<QWidget*>(QStringLiteral("exampleCard"), Qt::FindDirectChildrenOnly))
        out.push_back(w);
    return out;
}

// The path is the tile's identity: tiles that match it are marked and the others cleared, so an
// unknown path leaves no tile marked while still being stored for the request.
void VirtualHumanCreationDialog::selectAvatar(const QString& path)
{
    m_selectedAvatar = path;
    for (AvatarTile* tile : m_tiles)
        tile->setSelected(tile->path() == path);
}

QString VirtualHumanCreationDialog::keyText() const
{
    return m_dialogKey ? QString::number(*m_dialogKey) : QStringLiteral("null");
}

void VirtualHumanCreationDialog::setGenerating(bool generating)
{
    m_isGenerating = generating;
    auto* busy = m_generate->findChild<Spinner*>(QStringLiteral("generateSpinner"));
    // The label is emptied so that the spinner stands alone on the button.
    m_generate->setText(generating ? QString() : QStringLiteral("🚀 一键生成虚拟人"));
    // Centred anew on each call because the button's width follows the form: on a button 300 wide,
    // a 20 wide spinner goes to x = 140.
    busy->move((m_generate->width() - busy->width()) / 2, (m_generate->height() - busy->height()) / 2);
    busy->setVisible(generating);
}

void VirtualHumanCreationDialog::generateCompleteVirtualHuman()
{
    runCompleteGeneration(QPointer<VirtualHumanCreationDialog>(this));
}

// Runs one generation from input check to result. Up to the first wait it runs inside the button's
// click, so the form is known to exist and is read without a check; after the wait it has to be
// checked first. Three outcomes follow: failure is set when no signed-in client is available or
// the answer can't be read as a persona, generated is set on success, and otherwise the answer
// carries the request's own error.
QCoro::Task<> runCompleteGeneration(QPointer<VirtualHumanCreationDialog> form)
{
    // A description of nothing but spaces counts as empty. The three checks return before any
    // state changes, so a refused attempt opens no dialog and sends no generationFinished.
    const QString description = form->m_description->toPlainText().trimmed();
    if (description.isEmpty()) {
        showErrorToast(form, QStringLiteral("请输入虚拟人描述"));
        co_return;
    }
    if (form->m_domains->selected().empty()) {
        showErrorToast(form, QStringLiteral("请至少选择一个创作领域"));
        co_return;
    }
    if (form->m_selectedAvatar.isEmpty()) {
        showErrorToast(form, QStringLiteral("请选择一个头像风格"));
        co_return;
    }
    form->setGenerating(true);
    // Reset before the dialog opens, because the timeout handler reads it and a value left from an
    // earlier run would make it ignore this one.
    form->m_apiCompleted = false;
    writeConsoleLine(QStringLiteral("📱 调用显示生成弹窗 - _isDialogShowing: ") + flagText(form->m_isDialogShowing) +
                     QStringLiteral(", _apiCompleted: ") + flagText(form->m_apiCompleted));
    form->showGeneratingDialog();

    // Built before the wait, so edits made to the form afterwards don't alter the request.
    const Json body = generateCompleteBody(description, form->m_selectedAvatar, form->m_domains->selected());
    std::optional<QString> failure; // an exception on the way
    std::optional<Result<ApiResponse>> answer;
    // Declared in the if statement, the client lives through the else branch as well and so
    // outlasts the wait for its own request.
    if (const Result<TokenApiClient> client = signedInClient(); !client) {
        failure = client.error().message;
    } else {
        QCoro::Task<Result<ApiResponse>> sent = client->post(QString::fromLatin1(kGenerateCompletePath), body);
        answer = co_await std::move(sent);
    }
    std::optional<VirtualHuman> generated;
    if (answer && answer->ok()) {
        // Reading the persona needs nothing from the form, so it can come before the check below.
        Result<VirtualHuman> read = VirtualHuman::fromJson(answer->value().data);
        if (read.ok())
            generated = std::move(read).value();
        else
            failure = read.error().message;
    }
    // From here on the form's members are used, so this check has to stay directly after the wait
    // and ahead of them. A form closed meanwhile has already dealt with its waiting dialog in the
    // destructor.
    if (!form) {
        logInfo(QStringLiteral("虚拟人生成的回答到达时表单已关闭"));
        co_return;
    }
    // Set before the dialog is closed, so that a countdown ending now is ignored instead of
    // reporting a timeout for a request that was answered.
    form->m_apiCompleted = true;
    if (failure) {
        writeConsoleLine(QStringLiteral("⚠️ API异常 - 调用关闭弹窗 (Dialog Key: ") + form->keyText() + QStringLiteral("): ") + *failure);
        // Does nothing but log when the countdown has already closed the dialog; a late answer is
        // still reported to the user.
        form->closeDialogSafely();
        logError(QStringLiteral("生成虚拟人失败"), *failure);
        showErrorToast(form, QStringLiteral("生成失败：") + *failure);
    } else if (generated) {
        writeConsoleLine(QStringLiteral("🟢 API成功 - 调用关闭弹窗 (Dialog Key: ") + form->keyText() + QStringLiteral(")"));
        form->closeDialogSafely();
        // Stored before showSuccessCard, which reads the name and title from it.
        form->m_generated = std::move(generated);
        form->showSuccessCard();
        showSuccessToast(form, QStringLiteral("虚拟人生成成功！"));
        // A generation costs points, so the user data is fetched again; without a UserBloc in
        // reach this is skipped.
        if (const std::shared_ptr<UserBloc> points = findHolder<UserBloc>(form))
            points->add(UserEvent::refresh());
    } else {
        writeConsoleLine(QStringLiteral("🔴 API失败 - 调用关闭弹窗 (Dialog Key: ") + form->keyText() + QStringLiteral(")"));
        form->closeDialogSafely();
        // The answer is sure to be present here: a missing client would have set failure, and a
        // good answer ends in either failure or generated. What remains is an answer holding an
        // error.
        const QString message = answer->error().message;
        showErrorToast(form, message.isEmpty() ? QStringLiteral("生成失败") : message);
    }
    // The three outcomes meet here, so the button returns to normal before anyone listening to
    // generationFinished looks at the form.
    form->setGenerating(false);
    Q_EMIT form->generationFinished();
}

void VirtualHumanCreationDialog::showGeneratingDialog()
{
    // One waiting dialog at a time: a second would overwrite m_dialog and m_dialogKey, and the
    // first could then no longer be closed from here.
    if (m_isDialogShowing) {
        writeConsoleLine(QStringLiteral("⚠️ 试图显示弹窗，但已有弹窗显示中 (Dialog Key: ") + keyText() + QStringLiteral(")"));
        return;
    }
    m_isDialogShowing = true;
    const int key = nextDialogKey();
    m_dialogKey = key;
    writeConsoleLine(QStringLiteral("📱 显示生成弹窗 (Dialog Key: ") + keyText() + QStringLiteral(")"));
    // The dialog's callback holds the form weakly, so a countdown that outlives the form does
    // nothing.
    auto* dialog = new GenerationWaitingDialog(key, [self = QPointer<VirtualHumanCreationDialog>(this)] {
        if (self)
            self->onCountdownTimeout();
    });
    m_dialog = dialog;
    ModalPanelSettings settings;
    // Neither a click outside nor Escape closes the dialog, which leaves the answer, the timeout
    // and the form's destruction to do it.
    settings.barrierDismissible = false;
    settings.escapeDismissible = false;
    ModalPanel* panel = openModalPanel(dialog, this, settings);
    connect(panel, &ModalPanel::closed, this, [this, key] {
        writeConsoleLine(QStringLiteral("🔚 等待弹窗已关闭 (Dialog Key: ") + QString::number(key) + QStringLiteral(")"));
        // Only the dialog now showing clears the flags; one closed earlier has nothing to say.
        if (m_dialogKey == key) {
            m_isDialogShowing = false;
            m_dialogKey.reset();
        }
    });
}

// Used by the answer and the timeout alike; whichever comes second finds m_isDialogShowing cleared
// and returns. The countdown is stopped first, then the panel closed. This method doesn't clear
// the flags itself: that is left to the closed handler set up in showGeneratingDialog.
void VirtualHumanCreationDialog::closeDialogSafely()
{
    const QString state = flagText(m_isDialogShowing) + QStringLiteral(", mounted: true (Dialog Key: ") + keyText() + QStringLiteral(")");
    writeConsoleLine(QStringLiteral("🔧 _closeDialogSafely 被调用 - _isDialogShowing: ") + state);
    if (!m_isDialogShowing) {
        writeConsoleLine(QStringLiteral("⏭️ 跳过关闭流程 - _isDialogShowing: ") + state);
        return;
    }
    if (!m_dialog) {
        writeConsoleLine(QStringLiteral("❌ 等待弹窗已不存在，无法停止倒计时 (Dialog Key: ") + keyText() + QStringLiteral(")"));
    } else {
        writeConsoleLine(QStringLiteral("⏹️ 停止倒计时 (Dialog Key: ") + keyText() + QStringLiteral(")"));
        m_dialog->stopCountdown();
    }
    // Copied before closing, because the closed handler resets the key and the log lines below
    // would then print "null".
    const QString key = keyText();
    if (m_dialog && m_dialog->closeOwnPanel()) {
        writeConsoleLine(QStringLiteral("🚪 关闭等待弹窗 (Dialog Key: ") + key + QStringLiteral(")"));
    } else {
        writeConsoleLine(QStringLiteral("⚠️ 等待弹窗已关闭或不存在 (Dialog Key: ") + key + QStringLiteral(")"));
    }
}

void VirtualHumanCreationDialog::onCountdownTimeout()
{
    writeConsoleLine(QStringLiteral("🔔 倒计时超时回调 - _apiCompleted: ") + flagText(m_apiCompleted) +
                     QStringLiteral(", mounted: true, _isDialogShowing: ") + flagText(m_isDialogShowing) +
                     QStringLiteral(" (Dialog Key: ") + keyText() + QStringLiteral(")"));
    // An answer that has arrived, or a dialog that is already closed, makes the timeout
    // meaningless, and no error toast is shown.
    if (!m_isDialogShowing || m_apiCompleted) {
        writeConsoleLine(QStringLiteral("✅ API已完成、组件已销毁或弹窗已关闭，忽略超时关闭 (Dialog Key: ") + keyText() + QStringLiteral(")"));
        return;
    }
    writeConsoleLine(QStringLiteral("⏰ API未完成且弹窗显示中，执行超时关闭 (Dialog Key: ") + keyText() + QStringLiteral(")"));
    // Closes only the dialog; the request is not cancelled. The button stays busy until the answer
    // comes, and runCompleteGeneration then reports it as usual.
    closeDialogSafely();
    showErrorToast(this, QStringLiteral("生成超时，请稍后重试"));
}

// m_generated must be set, as it is read without a check. The picture is the avatar selected in
// the form, while name and title come from the server's answer.
void VirtualHumanCreationDialog::showSuccessCard()
{
    static_cast<LottieView*>(m_successAvatar)->setAsset(m_selectedAvatar);
    m_successName->setText(m_generated->name);
    m_successTitle->setText(m_generated->title);
    m_successCard->show();
}

void VirtualHumanCreationDialog::finishGeneration()
{
    // Without a generated persona there is nothing to finish.
    if (!m_generated)
        return;
    showSuccessToast(this, QStringLiteral("虚拟人已保存成功！"));
    if (const std::shared_ptr<AIVirtualHumanBloc> bloc = findHolder<AIVirtualHumanBloc>(this)) {
        // Init goes in ahead of the selection event, so the bloc is asked to start over first and
        // to drop its selection afterwards. Both blocs are optional: a form opened where they
        // aren't provided just skips them.
        bloc->add(ai_virtual_human_event::Init {});
        bloc->add(ai_virtual_human_event::SetSelectedIndex {kNoSelection});
    }
    if (const std::shared_ptr<UserBloc> points = findHolder<UserBloc>(this))
        points->add(UserEvent::refresh());
}

} // namespace ltt::virtual_humans

#include "moc_virtual_human_creation_dialog.cpp"
