#pragma once

// The notice of a side-column panel that came out empty ("数据源无法生成有效图表", "图片解析失败",
// "没有找到图片", "没有找到视频"): a rounded box in the card colour of the given size with the
// icon and the text in grey, 8 free on every side.

#include "kit/svg_icon.h"

#include <QString>
#include <QWidget>

namespace ltt::creation {

struct ChartErrorViewMetrics {
    static constexpr int kOuterMargin = 8;
    static constexpr int kLeadingGap = 16;
    static constexpr int kIconGap = 8;
    static constexpr int kIconSize = 20;
    static constexpr int kFontSize = 16;
    static constexpr double kRadius = 10;
};

class ChartErrorView : public QWidget {
    Q_OBJECT
public:
    ChartErrorView(IconAsset icon, QString text, int width, int height, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // The box inside the free margin.
    QSize boxSize() const { return m_box; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconAsset m_icon;
    QString m_text;
    QSize m_box;
};

} // namespace ltt::creation
