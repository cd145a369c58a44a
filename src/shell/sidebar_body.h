#pragma once

// The sidebar's content area, which shows the wide content when it is given at least 124
// logical pixels and the compact content below that, and the sidebar's resize handle.

#include <QPointer>
#include <QWidget>

namespace ltt {

class SidebarBody : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWideFrom = 124;

    SidebarBody(QWidget* wide, QWidget* compact, QWidget* parent = nullptr);

    // Which content a width shows.
    static bool showsWideAt(double width) { return width >= kWideFrom; }
    bool showsWide() const { return m_showsWide; }
    QWidget* wide() const { return m_wide; }
    QWidget* compact() const { return m_compact; }

Q_SIGNALS:
    void contentSwitched(bool wide);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place(double width);

    QWidget* m_wide;
    QWidget* m_compact;
    bool m_showsWide = true;
};

// A 3 px wide, invisible strip on the sidebar's edge: dragging it reports the start, the
// horizontal distance moved since the start (positive to the right) and the end.
class SidebarResizeHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 3;

    explicit SidebarResizeHandle(QWidget* parent = nullptr);
    bool isDragging() const { return m_dragging; }

Q_SIGNALS:
    void resizeStarted();
    void resized(double offset);
    void resizeEnded();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    bool m_dragging = false;
    bool m_hovered = false;
    double m_startX = 0;
};

} // namespace ltt
