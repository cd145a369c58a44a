#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace ltt {

struct RoundedLook {
    QColor fill;
    QColor border;
    double borderWidth = 1;
    double radius = 8;
};

// A rounded box: fill and hairline asked for at each paint, so that they follow the theme.
class RoundedPanel : public QWidget {
public:
    explicit RoundedPanel(std::function<RoundedLook()> look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<RoundedLook()> m_look;
};

} // namespace ltt
