#pragma once

// The header's "新版可用" button, shown while a newer version of the application exists.

#include <QWidget>

#include <functional>

namespace ltt {

class NewVersionButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    static constexpr int kRadius = 8;

    explicit NewVersionButton(std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace ltt
