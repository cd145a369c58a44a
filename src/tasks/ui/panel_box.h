#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace ltt::tasks {

// A rounded box of the runner panel's views: a fill and an optional border, with a layout the
// caller sets.
class PanelBox : public QWidget {
    Q_OBJECT
public:
    PanelBox(std::function<QColor()> fill, std::function<QColor()> border = {}, int radius = 8, double borderWidth = 1,
             QWidget* parent = nullptr);
    void setColors(std::function<QColor()> fill, std::function<QColor()> border = {});

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<QColor()> m_fill;
    std::function<QColor()> m_border;
    int m_radius;
    double m_borderWidth;
};

// A circle of `diameter` tinted with `fill`, an icon of `iconSize` in `iconColor` at its centre.
QWidget* makeIconCircle(const QString& icon, int diameter, int iconSize, QColor fill, QColor iconColor,
                        QWidget* parent = nullptr);

} // namespace ltt::tasks
