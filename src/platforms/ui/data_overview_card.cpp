/*
 * Fetches the overview once and shows the outcome on one of three stacked pages: spinner, message
 * or statistics. The constructor starts load(), which waits for the answer and hands it to
 * showOverview(); that sets the phase together with the visible page. overviewLoaded follows a
 * failure as well as a success, provided the card still lives. The statistics page holds one
 * StatCardView for each StatCard read from the answer, and a card marked opensAccounts leads to
 * the accounts page on a left click.
 */
#include "platforms/ui/data_overview_card.h"

#include "core/logging.h"
#include "kit/buttons.h"
#include "kit/theme.h"
#include "platforms/ui/ellipsis_text.h"
#include "shell/navigation_history.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ltt::platforms {

namespace {

using OM = DataOverviewMetrics;

// The half-pixel inset keeps the border whole, since a pen is centred on its path. On a widget 100
// pixels wide the outline runs from 0.5 to 99.5, so the 1-pixel stroke covers exactly the
// outermost pixels.
void paintRaisedCard(QWidget* widget, const QColor& fill)
{
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, OM::kRadius, OM::kRadius);
}

// Anything but an integer counts as 0: an absent key, null, a string, or a fraction such as 3.5.
qint64 integerUnder(const Json& data, const char* key)
{
    const Json value = data.value(key, Json());
    return value.is_number_integer() ? value.get<qint64>() : 0;
}

} // namespace

// The account card ends in two counts, logged in and lapsed; the other kinds end in yesterday's
// addition, where an absent "yesterday" reaches formatStatValue() as null. The closing stretch
// keeps the lines at the top when the row makes the card taller.
StatCardView::StatCardView(StatCard card, QWidget* parent) : QWidget(parent), m_card(std::move(card))
{
    if (m_card.opensAccounts)
        setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(OM::kStatPadding, OM::kStatPadding, OM::kStatPadding, OM::kStatPadding);
    column->setSpacing(6);
    column->addWidget(ellipsisText(m_card.title, OM::kStatTitleSize, this, 400, appColors().secondaryText));
    column->addWidget(ellipsisText(m_card.value, OM::kStatValueSize, this, 700));
    if (m_card.kind == CardType::account) {
        auto* line = new QHBoxLayout();
        line->setSpacing(12);
        line->addWidget(ellipsisText(QStringLiteral("登录 ") + QString::number(integerUnder(m_card.data, "activeCount")),
                                     OM::kStatLineSize, this, 400, appColors().secondaryText));
        line->addWidget(ellipsisText(QStringLiteral("失效 ") + QString::number(integerUnder(m_card.data, "inactiveCount")),
                                     OM::kStatLineSize, this, 400, OM::kInactiveText));
        line->addStretch();
        column->addLayout(line);
    } else {
        column->addWidget(ellipsisText(QStringLiteral("昨日新增 ") + formatStatValue(m_card.data.value("yesterday", Json())),
                                       OM::kStatLineSize, this, 400, appColors().secondaryText));
    }
    column->addStretch();
}

void StatCardView::paintEvent(QPaintEvent*)
{
    paintRaisedCard(this, appColors().surface);
}

// Qt sends the release to the widget that was pressed, even when the pointer has left it. The
// rect() test lets the user drag off the card to call the click off.
void StatCardView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_card.opensAccounts && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        navigateWithHistory(this, QStringLiteral("/platform"));
    QWidget::mouseReleaseEvent(event);
}

DataOverviewCard::DataOverviewCard(QWidget* parent) : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_spinner = new QWidget(this);
    auto* spinnerColumn = new QVBoxLayout(m_spinner);
    spinnerColumn->addStretch();
    spinnerColumn->addWidget(new Spinner(28, 2), 0, Qt::AlignHCenter);
    spinnerColumn->addStretch();
    m_message = ellipsisText(QString(), 14, this, 400, std::nullopt, Qt::AlignCenter);
    m_content = new QWidget(this);
    // A stacked layout shows the first widget added to it, so the spinner is up without a call to
    // setCurrentWidget().
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_content);
    // Last, because the coroutine runs at once up to its first suspension and showOverview() needs
    // the stack and its pages.
    load();
}

QCoro::Task<> DataOverviewCard::load()
{
    // The card may be deleted during the wait, while the coroutine goes on; the guard is checked
    // before any member is touched.
    QPointer<DataOverviewCard> self(this);
    const Result<Json> overview = co_await fetchDataOverview();
    if (!self)
        co_return;
    showOverview(overview);
    Q_EMIT overviewLoaded();
}

QString DataOverviewCard::messageText() const
{
    return m_message->text();
}

QList<StatCardView*> DataOverviewCard::statCards() const
{
    // The search is recursive, as the cards sit in the panel below m_content. The list is empty
    // until the statistics are shown.
    return m_content->findChildren<StatCardView*>();
}

// Meant to run once per card: the success path gives m_content its layout, and Qt does not accept
// a second one on the same widget.
void DataOverviewCard::showOverview(const Result<Json>& overview)
{
    if (!overview.ok()) {
        m_phase = Phase::failed;
        m_message->setText(QStringLiteral("Error: ") + overview.error().message);
        m_stack->setCurrentWidget(m_message);
        return;
    }
    // A request that succeeded may still carry null or a list; the lookups by key further down
    // need an object.
    if (!overview->is_object()) {
        m_phase = Phase::empty;
        m_message->setText(QStringLiteral("No data available"));
        m_stack->setCurrentWidget(m_message);
        return;
    }
    // The cards are read before any widget is made, so an unreadable overview leaves m_content
    // untouched.
    const Result<std::vector<StatCard>> cards = overviewStatCards(overview.value());
    if (!cards.ok()) {
        logError(QStringLiteral("数据概览无法读取"), cards.error().message);
        m_phase = Phase::failed;
        m_message->setText(QStringLiteral("Error: ") + cards.error().message);
        m_stack->setCurrentWidget(m_message);
        return;
    }

    // The raised card that holds the title row and the five statistics.
    class OverviewPanel : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override { paintRaisedCard(this, appColors().card); }
    };
    auto* outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(OM::kPadding, OM::kPadding, OM::kPadding, OM::kPadding);
    auto* panel = new OverviewPanel(m_content);
    outer->addWidget(panel, 1);
    auto* column = new QVBoxLayout(panel);
    // This padding adds to the outer one: with kPadding at 24 the title starts 48 pixels from the
    // edge of m_content.
    column->setContentsMargins(OM::kPadding, OM::kPadding, OM::kPadding, OM::kPadding);
    column->setSpacing(OM::kStatSpacing);
    auto* title = new QHBoxLayout();
    title->setSpacing(12);
    title->addWidget(ellipsisText(QStringLiteral("数据概览"), OM::kTitleSize, panel, 700));
    const Json updated = overview->value("last_update_date", Json());
    // The date is optional: when it is absent or not a string, the title stands alone.
    if (updated.is_string())
        title->addWidget(ellipsisText(QStringLiteral("更新时间: ") + QString::fromStdString(updated.get<std::string>()),
                                      OM::kStatLineSize, panel, 400, appColors().secondaryText));
    title->addStretch();
    column->addLayout(title);
    auto* stats = new QHBoxLayout();
    stats->setSpacing(OM::kStatSpacing);
    for (const StatCard& card : cards.value())
        stats->addWidget(new StatCardView(card, panel), 1);
    column->addLayout(stats);
    column->addStretch(1);
    m_phase = Phase::shown;
    m_stack->setCurrentWidget(m_content);
}

} // namespace ltt::platforms

#include "moc_data_overview_card.cpp"
