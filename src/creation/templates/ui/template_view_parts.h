#pragma once

// Pieces the template views share: a badge of a fixed size in a colour role with a centred
// text, and texts and icons whose colour is a role of the theme and follows it.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace ltt {
class AppText;
class SvgIcon;
} // namespace ltt

namespace ltt::templates {

using ColorRole = std::function<QColor()>;

// The primary colour at 10 %: behind a template's icon and a section's number.
QColor primaryTint();

struct TemplateBadgeLook {
    int side = 24;
    double radius = 4; // half the side: a circle
    ColorRole fill;
    ColorRole textColor; // the theme's text colour when none
    double fontSize = 12;
    int fontWeight = 400;
};

class TemplateBadge : public QWidget {
public:
    explicit TemplateBadge(TemplateBadgeLook look, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TemplateBadgeLook m_look;
    QString m_text;
};

struct TemplateTextLook {
    double fontSize = 14;
    int fontWeight = 400;
    int maxLines = 1; // the last one cut with an ellipsis
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A text in `role` (the theme's body colour when none).
AppText* templateText(const QString& text, ColorRole role, TemplateTextLook look, QWidget* parent);
// An icon tinted with `role`.
SvgIcon* templateIcon(const QString& icon, double size, ColorRole role, QWidget* parent);

} // namespace ltt::templates
