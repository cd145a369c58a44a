#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace ltt::tasks {

// A box with curved corners filled with a colour (a tint of a role when none is fixed).
class TintedBox : public QWidget {
    Q_OBJECT
public:
    // Without a fill the box takes the theme's hover colour; `outline` draws a border instead.
    explicit TintedBox(std::optional<QColor> fill = std::nullopt, bool outline = false, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QColor> m_fill;
    bool m_outline;
    QVBoxLayout* m_column;
};

} // namespace ltt::tasks
