/*
 * Shows a stored workflow result as a painted card with one row per output text and a like and
 * dislike pair below. The outputs are walked once, in the constructor, which also takes the stored
 * choice into m_likeState. A tap runs through likeResult or dislikeResult into sendFeedback, which
 * waits for tapFeedback and only after an accepted answer changes m_likeState, refreshes both
 * buttons and emits likeStateChanged.
 */
#include "market/result_edit/workflow_result_view.h"

#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "market/result_edit/result_actions.h"
#include "market/result_edit/result_view_metrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ltt::market {

namespace {

using M = ResultViewMetrics;

constexpr int kBurstMs = 1000;

// A feedback button that plays a ring bursting from its icon when it becomes active.
class FeedbackButton : public AppIconButton {
public:
    FeedbackButton(const QString& icon, const QString& tooltip, std::function<void()> onTap, QWidget* parent)
        : AppIconButton(28, icon, std::move(onTap), options(tooltip), parent), m_burst(new QVariantAnimation(this))
    {
        m_burst->setDuration(kBurstMs);
        m_burst->setStartValue(0.0);
        m_burst->setEndValue(1.0);
        m_burst->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_burst, &QVariantAnimation::valueChanged, this, [this] { update(); });
        setToolTip(tooltip);
    }
    // The burst plays only when the button turns on and the caller asks for it. Turning the button
    // off does not stop a running burst, and starting one that is already running has no effect.
    void setActive(bool active, bool burst)
    {
        setSelected(active);
        setProperty("active", active);
        if (active && burst)
            m_burst->start();
    }
    bool isBursting() const { return m_burst->state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        AppIconButton::paintEvent(event);
        if (!isBursting())
            return;
        const double t = m_burst->currentValue().toDouble();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ring = applicationTheme().primaryColor;
        ring.setAlphaF(float(1.0 - t));
        p.setPen(QPen(ring, 1.5));
        p.setBrush(Qt::NoBrush);
        // For a button 28 wide the radius grows from 6 to 13, which keeps the 1.5 wide line inside
        // the edge. Halfway, at t = 0.5, it is 9.5 and the ring is half transparent.
        const double radius = 6 + t * (width() / 2.0 - 7);
        p.drawEllipse(QRectF(rect()).center(), radius, radius);
    }

private:
    // Static because its result is an argument of the base constructor, which runs before this
    // object's own members exist.
    static AppIconButtonOptions options(const QString& tooltip)
    {
        AppIconButtonOptions o;
        o.iconSize = 20;
        o.tooltip = tooltip;
        o.hoverIconColor = applicationTheme().primaryColor;
        o.hoverColor = Qt::transparent;
        return o;
    }
    QVariantAnimation* m_burst;
};

} // namespace

// The like state is read from m_record, since callRecord has already been moved from; this relies
// on m_record being declared before m_likeState.
WorkflowResultView::WorkflowResultView(editor::ai::WorkflowFinishedEvent finishedEvent,
                                       editor::ai::QdwIMAiCardCallRecord callRecord, QWidget* parent)
    : QWidget(parent), m_record(std::move(callRecord)), m_likeState(int(m_record.like))
{
    setObjectName(QStringLiteral("workflowResultView"));
    auto* column = new QVBoxLayout(this);
    // The painted card starts 16 inside the widget and its content another 16 further in, 32 in
    // all.
    const int inset = M::kCardMargin + M::kCardPadding;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    auto* outputs = new QWidget(this);
    auto* outputColumn = new QVBoxLayout(outputs);
    outputColumn->setContentsMargins(0, 0, 0, 0);
    outputColumn->setSpacing(0);
    addOutput(finishedEvent.data.outputs, outputs);
    column->addWidget(outputs);
    column->addSpacing(8);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(12);
    // The lambda compares m_likeState at the moment of the tap, so it passes the button's current
    // state and not the one from construction.
    m_like = new FeedbackButton(QStringLiteral("assets/icons/24x/good_ouline_24px.svg"), QStringLiteral("赞~"),
                                [this] { likeResult(m_likeState == 1); }, this);
    m_like->setObjectName(QStringLiteral("like_button_") + m_record.id);
    m_dislike = new FeedbackButton(QStringLiteral("assets/icons/24x/bad_ouline_24px.svg"), QStringLiteral("弱爆了~"),
                                   [this] { dislikeResult(m_likeState == 2); }, this);
    m_dislike->setObjectName(QStringLiteral("unlike_button_") + m_record.id);
    row->addWidget(m_like);
    row->addWidget(m_dislike);
    row->addStretch(1);
    column->addLayout(row);
    // Zero matches neither button, so a stored choice appears without a burst.
    refreshLook(0);
    onThemeChanged(this, [this] { update(); });
}

// Walks the value depth first and makes a row for each string, so {"a": "x", "b": ["y", 3]} gives
// the rows x and y. Numbers, booleans and null are passed over. The column must already have a
// layout, as rows are added through it.
void WorkflowResultView::addOutput(const Json& value, QWidget* column)
{
    if (value.is_string()) {
        const QString text = toQString(value.get<std::string>());
        m_texts << text;
        auto* row = new QWidget(column);
        row->setObjectName(QStringLiteral("outputText"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->setSpacing(8);
        auto* label = new QLabel(text, row);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setFont(uiFont(M::kTextSize));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, appColors().text);
        label->setPalette(palette);
        layout->addWidget(label, 1);
        AppIconButtonOptions options;
        options.iconSize = 20;
        options.tooltip = QStringLiteral("复制");
        options.hoverColor = appColors().hover;
        auto* copy = new AppIconButton(28, QStringLiteral("assets/icons/24x/copy.svg"), [this, text] { copyText(text); },
                                       options, row);
        copy->setObjectName(QStringLiteral("outputCopy"));
        copy->setToolTip(QStringLiteral("复制"));
        layout->addWidget(copy, 0, Qt::AlignTop);
        column->layout()->addWidget(row);
        return;
    }
    if (value.is_array() || value.is_object())
        for (const Json& item : value)
            addOutput(item, column);
}

QStringList WorkflowResultView::textRows() const
{
    return m_texts;
}

QCoro::Task<void> WorkflowResultView::copyText(QString text)
{
    if (!putResultOnClipboard(text))
        co_return;
    showSuccessToast(this, QStringLiteral("复制成功"));
    Q_EMIT copied(text);
}

QCoro::Task<bool> WorkflowResultView::likeResult(bool isActive)
{
    co_return co_await sendFeedback(int(ResultFeedback::liked), isActive);
}

QCoro::Task<bool> WorkflowResultView::dislikeResult(bool isActive)
{
    co_return co_await sendFeedback(int(ResultFeedback::disliked), isActive);
}

// The answer is the button's new active state. If isActive is false and the accepted state is 1,
// m_likeState becomes 1, the like button bursts and the result is true; without an accepted state
// isActive comes back unchanged.
QCoro::Task<bool> WorkflowResultView::sendFeedback(int button, bool isActive)
{
    QPointer<WorkflowResultView> self(this);
    QCoro::Task<std::optional<int>> sending = tapFeedback(m_record.id, ResultFeedback(button), isActive);
    const std::optional<int> taken = co_await std::move(sending);
    // The view may have been deleted during the wait, so nothing of it is touched before this
    // test; isActive lives in the coroutine's own frame.
    if (!self || !taken)
        co_return isActive;
    m_likeState = *taken;
    refreshLook(*taken);
    Q_EMIT likeStateChanged(*taken);
    co_return !isActive;
}

// Both buttons follow the single m_likeState, so at most one is active. The casts hold because the
// constructor fills both pointers with FeedbackButton objects, a type known only in this source.
void WorkflowResultView::refreshLook(int burstOn)
{
    static_cast<FeedbackButton*>(m_like)->setActive(m_likeState == 1, burstOn == 1);
    static_cast<FeedbackButton*>(m_dislike)->setActive(m_likeState == 2, burstOn == 2);
}

void WorkflowResultView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(appColors().divider, 0.5), 1));
    painter.setBrush(appColors().card);
    // The extra half pixel centres the 1 pixel outline on a pixel row, which keeps its straight
    // edges sharp.
    const double inset = M::kCardMargin + 0.5;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), M::kCardRadius, M::kCardRadius);
}

} // namespace ltt::market

#include "moc_workflow_result_view.cpp"
