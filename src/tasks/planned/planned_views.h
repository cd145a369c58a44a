#pragma once

// Small pieces the task panel, the detail dialog and the list share: the virtual human's round
// avatar, a tinted pill, and the hold that keeps a height-for-width view at its full height in a
// column that would squeeze it.

#include "virtual_humans/virtual_human.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace ltt {
class AppText;
}

namespace ltt::tasks::planned {

class VirtualHumanAvatar : public QWidget {
    Q_OBJECT
public:
    VirtualHumanAvatar(const virtual_humans::VirtualHuman& human, int size, QWidget* parent = nullptr);
    // The first character of the name in upper case, "V" for an empty name; shown without animation.
    static QString initialOf(const QString& name);
    QString initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_initial;
    bool m_animated;
};

// A rounded chip in `color`: text in the colour on a 10 % tint, border at 30 %.
class TintedPill : public QWidget {
    Q_OBJECT
public:
    TintedPill(const QString& text, QColor color, int fontSize = 12, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    QColor m_color;
    int m_fontSize;
};

// A line (or `lines` lines) of text in the body style at `size` and `weight`, cut with an ellipsis.
AppText* plannedText(const QString& value, double size, int weight, QWidget* parent, std::optional<QColor> color = std::nullopt,
                     int lines = 1, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// Keeps `view`'s minimum height at its height for its width whenever its width changes.
void holdHeightForWidth(QWidget* view);

} // namespace ltt::tasks::planned
