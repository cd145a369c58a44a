/*
 * Shows a failed request as a vertically centred column: icon, title, framed message, hint and a
 * button. The message is the one part that varies. The constructor creates its label empty and
 * fills it through setError(), which can be called again later to replace the text in the same
 * view. The view changes no request state itself; the button runs the callback it was given.
 */
#include "creation/topics/ui/topic_error_view.h"

#include "creation/topics/ui/topic_assistant_metrics.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ltt::topics {

namespace {

// Paints the tinted frame behind the message label, which is its child. It has no tie to the theme
// of its own, so whoever creates it must have it repainted when the theme changes.
class FramedMessage : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColors& colors = appColors();
        // QColor ignores the alpha bits of a plain QRgb, so the tint starts opaque and its
        // strength comes from withAlpha() alone.
        painter.setPen(QPen(withAlpha(QColor(TopicAssistantMetrics::kErrorTint), 0.45), 1));
        // The fill is twice as strong on a dark theme, 0.12 against 0.06, because a faint tint is
        // harder to see there.
        painter.setBrush(withAlpha(QColor(TopicAssistantMetrics::kErrorTint), colors.brightness == Brightness::dark ? 0.12 : 0.06));
        // A pen 1 wide straddles its path, so the half-pixel inset puts the line on whole pixels
        // and keeps it inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

TopicErrorView::TopicErrorView(const TopicRecommendationError& error, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);
    // Together with the equal stretch added after the button, this keeps the column in the middle
    // of the height left over.
    column->addStretch(1);
    column->addWidget(new SvgIcon(QStringLiteral("assets/icons/24x/danger-circle.svg"), TopicAssistantMetrics::kErrorIcon,
                                  std::nullopt, IconBlendMode::none, this),
                      0, Qt::AlignHCenter);
    AppText* title = topicText(QStringLiteral("获取推荐话题失败"), [] { return appColors().text; }, 16, 600, this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto* frame = new FramedMessage(this);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(14, 10, 14, 10);
    m_message = topicText(QString(), [] { return appColors().text; }, 13, 400, frame, 4);
    m_message->setAlignment(Qt::AlignCenter);
    frameLayout->addWidget(m_message);
    frame->setMaximumWidth(420);
    followTheme(frame, [frame] { frame->update(); });
    column->addWidget(frame, 0, Qt::AlignHCenter);

    AppText* hint = topicText(QStringLiteral("请尝试返回或重新配置参数"), [] { return appColors().secondaryText; }, 12, 400, this);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);

    AppButton::Options back;
    back.text = QStringLiteral("返回");
    back.icon = new SvgIcon(QStringLiteral("assets/icons/24x/arrow-left.svg"), 14, std::nullopt, IconBlendMode::srcIn);
    m_back = new AppButton(ButtonSize::small, ButtonType::outline, back, this);
    m_back->setOnTap(std::move(onBack));
    column->addWidget(m_back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Comes last because it writes to m_message, which has to exist by then.
    setError(error);
}

void TopicErrorView::setError(const TopicRecommendationError& error)
{
    // Only the message changes; title, hint and button stay the same for every error.
    m_message->setText(error.message);
}

QString TopicErrorView::message() const
{
    return m_message->text();
}

} // namespace ltt::topics

#include "moc_topic_error_view.cpp"
