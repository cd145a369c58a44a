#pragma once

// One line of the pages' tables (feedback, publish history): the header line filled with the
// callout colour under the table's rounded top corners, a body line tinted while the pointer is
// over it, and a divider rule under every line.

#include <QWidget>

namespace ltt {

class TableRowFrame : public QWidget {
    Q_OBJECT
public:
    TableRowFrame(bool header, int height, QWidget* parent = nullptr);
    bool isHeader() const { return m_header; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* event) override;

private:
    bool m_header;
};

} // namespace ltt
