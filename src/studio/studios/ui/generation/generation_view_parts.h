#pragma once

// Small pieces the generation dialog, its panes and the result dialog share: a text in a size,
// weight and colour, a rounded icon tile, a pill around a child and a themed card.

#include "studio/studios/ui/generation/studio_form_theme.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace ltt {
class AppText;
}

namespace ltt::studio {

// The two ends of the gradient of the generation's icon tiles and cards.
inline const QColor kGenerationGradientStart(0x66, 0x7E, 0xEA);
inline const QColor kGenerationGradientEnd(0x76, 0x4B, 0xA2);

// A transparent scrolling pane with a thin rounded scroll bar in `handle`.
QString slimScrollStyle(QColor handle);

AppText* generationText(const QString& text, double size, int weight, QColor colour, int maxLines = 1);

// An icon on its colour at 12 %, or on a two-colour gradient with a white icon.
class IconTile : public QWidget {
    Q_OBJECT
public:
    IconTile(QString icon, int size, QColor colour, std::optional<QColor> gradientEnd = std::nullopt,
             QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    QColor m_colour;
    std::optional<QColor> m_gradientEnd;
};

// Its child inside a rounded pill of a colour.
class PillBox : public QWidget {
    Q_OBJECT
public:
    PillBox(QWidget* child, QColor fill, QWidget* parent = nullptr);
    void setFill(QColor fill);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_fill;
};

// A rounded card in the section colour; a tint colours its fill and border.
class GenerationCard : public QWidget {
    Q_OBJECT
public:
    explicit GenerationCard(StudioFormTheme theme, QWidget* parent = nullptr);
    void setTint(std::optional<QColor> tint);
    std::optional<QColor> tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StudioFormTheme m_theme;
    std::optional<QColor> m_tint;
};

} // namespace ltt::studio
