/*
 * Holds the publish button with its bar, the view of a run and two small pieces for empty places.
 * The button drives the publish holder in two directions: a press starts the job creation as a
 * coroutine, and states coming back are searched for a failed validation, which is shown as a
 * toast and acknowledged after the toast's time. The result view just arranges a title, the
 * progress panel and the bar below it around the same holder.
 */
#include "publish/page/publish_bar.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "publish/page/publish_page_metrics.h"
#include "publish/publish_job_creation.h"
#include "publish/publish_progress_panel.h"
#include "publish/state/publish_bloc.h"
#include "publish/state/validation_notice.h"
#include "shell/navigation_history.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::publish {

// A null holder is accepted: the button is shown but a press does nothing. onState() runs once by
// hand so that a failure already in the state is noticed by a button made after it.
PublishButton::PublishButton(std::shared_ptr<PublishIIBloc> bloc, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("publishButton"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new AppButton(ButtonSize::medium, ButtonType::primary, translate(QStringLiteral("creation.goPublish")),
                             [this] { press(); }, this);
    layout->addWidget(m_button);
    if (m_bloc) {
        m_bloc->subscribe(this, [this](const PublishIIState&) { onState(); });
        onState();
    }
}

void PublishButton::press()
{
    // The loading state doubles as the guard against a second press while the first request is
    // under way.
    if (!m_bloc || m_button->isLoading())
        return;
    m_button->setLoading(true);
    QPointer<PublishButton> self(this);
    // The lambda captures nothing and takes its values as parameters: those are kept in the
    // coroutine's frame, whereas captures would go with the lambda object when press() returns.
    // The shared pointer keeps the holder alive for the raw pointer passed on, and `self` is
    // checked again after the wait because the button may be gone by then.
    auto creating = [](QPointer<PublishButton> self, std::shared_ptr<PublishIIBloc> bloc) -> QCoro::Task<> {
        co_await createPublishJob(self, bloc.get());
        if (self)
            self->m_button->setLoading(false);
    };
    creating(self, m_bloc);
}

// The claim comes last in the condition, so it is made for a real failure alone. A time of 0
// returns at once; a failure at time 500 is claimed and shown, and a further state still carrying
// 500 finds it claimed and returns.
void PublishButton::onState()
{
    const PublishIIState& state = m_bloc->state();
    // One toast per failed validation: the states that follow until the acknowledgement carry
    // the same time, and a button made anew by a rebuild of the picker finds it claimed.
    if (state.validateTime == 0 || state.validatePass || !m_bloc->claimValidationNotice(state.validateTime))
        return;
    QStringList lines {translate(QStringLiteral("platform.publish_validate_failed"))};
    lines << validationFailureLines(state);
    showErrorToast(this, lines.join(QLatin1Char('\n')), PublishPageMetrics::kValidateToastSeconds);
    Q_EMIT validationFailureShown();
    // A weak pointer, so that the waiting timer does not prolong the holder's life. The interval
    // turns seconds into milliseconds, 4 into 4000, to match the toast.
    std::weak_ptr<PublishIIBloc> weak = m_bloc;
    QTimer::singleShot(PublishPageMetrics::kValidateToastSeconds * 1000, this, [weak] {
        if (auto bloc = weak.lock(); bloc && !bloc->isClosed())
            bloc->add(publish_event::ResetValidateTime {});
    });
}

// Equal stretches on both sides keep the button centred at any width.
PublishBar::PublishBar(std::shared_ptr<PublishIIBloc> bloc, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("publishBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    m_button = new PublishButton(std::move(bloc), this);
    layout->addStretch();
    layout->addWidget(m_button);
    layout->addStretch();
}

// Paints the top line and nothing else; the top margin of 12 keeps the button clear of it.
void PublishBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), 1), appColors().divider);
}

// The panel gets a raw pointer, so m_bloc is what holds the holder for it while this view is in
// use. With stretch 1 the panel takes the spare height, and the title and lower bar keep theirs.
PublishResultView::PublishResultView(std::shared_ptr<PublishIIBloc> bloc, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("publishResultView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);
    AppTextOptions title;
    title.fontSize = 18;
    title.fontWeight = QFont::DemiBold;
    title.textAlign = Qt::AlignCenter;
    column->addWidget(new AppText(translate(QStringLiteral("platform.publish.result")), title, this));
    column->addWidget(new PublishProgressPanel(m_bloc.get(), this), 1);
    column->addWidget(new ViewDetailBar(this));
}

void PublishResultView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().surface);
}

GoBindAccountButton::GoBindAccountButton(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new AppButton(ButtonSize::small, ButtonType::none, translate(QStringLiteral("emptyStates.goBindAccount")),
                                 [this] { navigateWithHistory(this, QStringLiteral("/platform")); }, this);
    button->setObjectName(QStringLiteral("goBindAccount"));
    layout->addWidget(button);
}

NoViewPlaceholder::NoViewPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noViewPlaceholder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 48, 16, 16);
    AppTextOptions text;
    // The theme's colour is read once, at construction.
    text.color = appColors().hint;
    text.textAlign = Qt::AlignCenter;
    text.overflow = TextOverflow::ellipsis;
    auto* label = new AppText(translate(QStringLiteral("creation.noChooseView")), text, this);
    label->setObjectName(QStringLiteral("noViewPlaceholderText"));
    column->addWidget(label);
    column->addStretch();
}

} // namespace ltt::publish

#include "moc_publish_bar.cpp"
