#pragma once

// The charts of a creation in the side column ("根据内容创建的图表", "文章综合评分"): a skeleton
// card while the creation is being made and no chart has come, one card per chart once there
// are charts, and "数据源无法生成有效图表" when it finished without one. A pressed card opens
// the chart preview at its chart.

#include "creation/instant/creation_record.h"

#include <QString>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace ltt::creation {

struct ChartsPanelMetrics {
    static constexpr int kColumnWidth = 308;
    static constexpr int kPadding = 8;
    static constexpr int kCardPadding = 4;
    static constexpr double kCardRadius = 16;
    static constexpr int kChartHeight = 200;
    static constexpr int kSkeletonWidth = 292;
    static constexpr int kSkeletonHeight = 228;
    static constexpr int kHeaderIcon = 20;
    static constexpr int kHeaderSize = 14;
    static constexpr int kEmptyWidth = 300;
    static constexpr int kEmptyHeight = 50;
};

class ChartsPanel : public QWidget {
    Q_OBJECT
public:
    enum class Shows { skeleton, charts, empty };
    static inline const QString kContentTitle = QStringLiteral("根据内容创建的图表");
    static inline const QString kScoreTitle = QStringLiteral("文章综合评分");
    static inline const QString kEmptyText = QStringLiteral("数据源无法生成有效图表");

    ChartsPanel(QString topic, QString title, QString emptyText = kEmptyText, QWidget* parent = nullptr);

    // A list other than the one kept replaces it.
    void setCharts(std::vector<ChartRecord> charts);
    void setFinished(bool finished);
    Shows shows() const { return m_shows; }
    // The cards, in the order of the kept list.
    const std::vector<QWidget*>& cards() const { return m_cards; }
    // What a press on card `index` does.
    void openPreview(std::size_t index);

private:
    void rebuild();

    QString m_topic;
    QString m_title;
    QString m_emptyText;
    std::vector<ChartRecord> m_charts;
    bool m_finished = false;
    Shows m_shows = Shows::skeleton;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    std::vector<QWidget*> m_cards;
};

} // namespace ltt::creation
