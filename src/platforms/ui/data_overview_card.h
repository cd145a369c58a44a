#pragma once

// The user's totals across the bound accounts on one raised card: accounts with how many are
// logged in and how many lapsed, fans, works, reads and earnings with yesterday's additions. It
// asks for the overview once, when it is made.

#include "models/api_result.h"
#include "models/json.h"
#include "platforms/data_overview.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace ltt::platforms {

struct DataOverviewMetrics {
    static constexpr int kPadding = 24;
    static constexpr int kRadius = 12;
    static constexpr int kStatSpacing = 16;
    static constexpr int kStatPadding = 16;
    static constexpr double kTitleSize = 18;
    static constexpr double kStatTitleSize = 13;
    static constexpr double kStatValueSize = 26;
    static constexpr double kStatLineSize = 12;
    // The lapsed count keeps its warning colour in both themes.
    static constexpr QColor kInactiveText = QColor(0xF4, 0x43, 0x36);
};

class StatCardView : public QWidget {
    Q_OBJECT
public:
    explicit StatCardView(StatCard card, QWidget* parent = nullptr);
    const StatCard& card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    StatCard m_card;
};

class DataOverviewCard : public QWidget {
    Q_OBJECT
public:
    explicit DataOverviewCard(QWidget* parent = nullptr);

    enum class Phase { pending, failed, empty, shown };
    Phase phase() const { return m_phase; }
    // The centred text of a failure or of a missing overview.
    QString messageText() const;
    QList<StatCardView*> statCards() const;

Q_SIGNALS:
    void overviewLoaded();

private:
    QCoro::Task<> load();
    void showOverview(const Result<Json>& overview);

    Phase m_phase = Phase::pending;
    QStackedLayout* m_stack;
    QWidget* m_spinner;
    class AppText* m_message;
    QWidget* m_content;
};

} // namespace ltt::platforms
