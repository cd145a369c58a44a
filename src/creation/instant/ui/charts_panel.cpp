/*
 * Shows a creation's charts as a column of pressable cards, or a placeholder or notice while there
 * are none. The setters store what changed and call rebuild(), which replaces the whole body and
 * picks one of three states from the chart list and the finished flag. A press on a card, or on
 * the chart inside it, leads to openPreview() with the card's index, which is valid because the
 * cards are remade whenever the list changes.
 */
#include "creation/instant/ui/charts_panel.h"

#include "creation/charts/ui/chart_builders.h"
#include "creation/instant/ui/chart_error_view.h"
#include "creation/instant/ui/creation_view_parts.h"
#include "creation/instant/ui/hover_builder.h"
#include "creation/instant/ui/media_preview_dialogs.h"
#include "kit/avatars.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace ltt::creation {

namespace {

using ChartsMetrics = ChartsPanelMetrics;

const QString kChartsHeaderIcon = QStringLiteral("assets/icons/material/e0cc.svg");

// A chart in a rounded card of the card colour; a press opens the preview.
class ChartCard : public QWidget {
public:
    ChartCard(const ChartRecord& record, std::function<void()> onPress, QWidget* parent)
        : QWidget(parent), m_onPress(std::move(onPress))
    {
        // The sizes follow from the column: 308 - 2 * 8 = 292 for the card, 292 - 2 * 4 = 284 for
        // the chart, and 200 + 2 * 4 = 208 for the card's height.
        const int inner = ChartsMetrics::kColumnWidth - 2 * ChartsMetrics::kPadding;
        setFixedSize(inner, ChartsMetrics::kChartHeight + 2 * ChartsMetrics::kCardPadding);
        setCursor(Qt::PointingHandCursor);
        ChartStyle style = defaultChartStyle();
        // The card's width wins over the preset's: the chart fills the card inside its padding.
        style.width = inner - 2 * ChartsMetrics::kCardPadding;
        style.height = ChartsMetrics::kChartHeight;
        m_chart = buildChartView(record, style);
        m_hover = new HoverBuilder(m_chart, this);
        m_hover->setGeometry(rect().adjusted(ChartsMetrics::kCardPadding, ChartsMetrics::kCardPadding,
                                             -ChartsMetrics::kCardPadding, -ChartsMetrics::kCardPadding));
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), ChartsMetrics::kCardRadius, ChartsMetrics::kCardRadius);
        // The mask cuts the child widgets to the rounded corners as well; the painted background
        // alone would not clip them.
        setMask(QRegion(clip.toFillPolygon().toPolygon()));
        // The chart's own presses reach the card.
        m_chart->installEventFilter(this);
        for (QWidget* child : m_chart->findChildren<QWidget*>())
            child->installEventFilter(this);
        onThemeChanged(this, [this] { update(); });
    }
    HoverBuilder* hover() const { return m_hover; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(applicationTheme().cardColor);
        p.drawRoundedRect(QRectF(rect()), ChartsMetrics::kCardRadius, ChartsMetrics::kCardRadius);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        m_onPress();
    }
    // Sees presses on the chart and on the descendants it had when the card was built. Returning
    // true stops the press there, so it cannot travel up to mousePressEvent() and open the preview
    // twice. Other events, such as moves for the hover, pass through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        m_onPress();
        return true;
    }

private:
    std::function<void()> m_onPress;
    QWidget* m_chart;
    HoverBuilder* m_hover;
};

} // namespace

ChartsPanel::ChartsPanel(QString topic, QString title, QString emptyText, QWidget* parent)
    : QWidget(parent), m_topic(std::move(topic)), m_title(std::move(title)), m_emptyText(std::move(emptyText))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void ChartsPanel::setCharts(std::vector<ChartRecord> charts)
{
    // An equal list keeps the present cards, so repeated updates with the same data do not rebuild
    // the charts.
    if (charts == m_charts)
        return;
    m_charts = std::move(charts);
    rebuild();
}

void ChartsPanel::setFinished(bool finished)
{
    if (finished == m_finished)
        return;
    m_finished = finished;
    rebuild();
}

void ChartsPanel::openPreview(std::size_t index)
{
    // An index past the end is ignored, so a call on an empty panel does nothing.
    if (index >= m_charts.size())
        return;
    // The panel may be deleted while the preview is open; the guarded pointer makes the callback
    // do nothing then.
    const QPointer<ChartsPanel> self(this);
    ChartPreviewDialog::open(this, m_charts, m_charts[index], m_topic, [self](const ChartRecord&) {
        if (self)
            self->update();
    });
}

void ChartsPanel::rebuild()
{
    // The old body is hidden at once but deleted later, so an event still being handled by one of
    // its cards does not lose its widget. m_cards is cleared along with it, since its pointers
    // lead into that body.
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_cards.clear();
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(ChartsMetrics::kPadding, ChartsMetrics::kPadding, ChartsMetrics::kPadding, ChartsMetrics::kPadding);
    column->setSpacing(0);
    // Charts win over the flag: they show whether or not the creation has finished. The flag
    // decides only the empty case, skeleton before the end and notice after it.
    if (!m_finished && m_charts.empty()) {
        m_shows = Shows::skeleton;
        column->addWidget(new CardWrapGrid(1, ChartsMetrics::kSkeletonWidth, ChartsMetrics::kSkeletonHeight, m_body));
    } else if (!m_charts.empty()) {
        m_shows = Shows::charts;
        m_body->setFixedWidth(ChartsMetrics::kColumnWidth);
        column->addWidget(new CreationSectionHeader(kChartsHeaderIcon, m_title, m_body, ChartsMetrics::kHeaderIcon,
                                                    ChartsMetrics::kHeaderSize));
        QWidget* rule = dividerRule(m_body);
        column->addSpacing(6);
        column->addWidget(rule);
        column->addSpacing(6);
        for (std::size_t i = 0; i < m_charts.size(); ++i) {
            auto* card = new ChartCard(m_charts[i], [this, i] { openPreview(i); }, m_body);
            column->addWidget(card);
            m_cards.push_back(card);
        }
    } else {
        m_shows = Shows::empty;
        // The notice brings its own free margin of 8, so the body's padding is taken away to avoid
        // having both.
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new ChartErrorView(kChartsHeaderIcon, m_emptyText, ChartsMetrics::kEmptyWidth, ChartsMetrics::kEmptyHeight,
                                             m_body));
    }
    m_column->addWidget(m_body);
    // A child made after its parent was shown stays hidden until it is shown itself.
    m_body->show();
}

} // namespace ltt::creation

#include "moc_charts_panel.cpp"
