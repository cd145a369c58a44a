#pragma once

// A titled text that opens and closes: a row of an icon, the title and an arrow showing whether
// it is open; a click on the row flips it. Open, the text follows below with a line height of
// 1.5 and an accent line on its left.

#include <QWidget>

class QLabel;

namespace ltt {
class SvgIcon;
}

namespace ltt::topics {

class CollapsibleTextSection : public QWidget {
    Q_OBJECT
public:
    CollapsibleTextSection(const QString& title, const QString& text, bool initiallyExpanded, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!m_expanded); }
    QString text() const { return m_text; }
    void setText(const QString& text);
    QWidget* titleRow() const { return m_row; }

private:
    void restyle();

    QString m_text;
    bool m_expanded;
    QWidget* m_row;
    SvgIcon* m_icon;
    SvgIcon* m_arrow;
    QWidget* m_body;
    QLabel* m_label;
};

} // namespace ltt::topics
