#pragma once

// The small pieces the knowledge cards and panels are built of: tags, tinted boxes, a row of
// tags that wraps, and texts in the palette's colours.

#include "kit/app_text.h"
#include "studio/knowledge/ui/knowledge_style.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace ltt::studio {

struct KnowledgeTagStyle {
    double fontSize = KnowledgeCardMetrics::kTagSize;
    int weight = 600;
    double radius = KnowledgeCardMetrics::kTagRadius;
    int padX = KnowledgeCardMetrics::kTagPadX;
    int padY = KnowledgeCardMetrics::kTagPadY;
    double fillOpacity = 0.10;
    double borderOpacity = 0.20;
};

// A small label in its colour on that colour at 10 % with a border at 20 %.
class KnowledgeTag : public QWidget {
public:
    KnowledgeTag(QString text, QColor colour, KnowledgeTagStyle style = {}, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont tagFont() const;

    QString m_text;
    QColor m_colour;
    KnowledgeTagStyle m_style;
};

struct KnowledgeBoxStyle {
    KnowledgeBoxStyle(QColor fill, QColor border, double radius = KnowledgeCardMetrics::kBoxRadius,
                      int margin = KnowledgeCardMetrics::kBoxMargin, QColor gradientEnd = {})
        : fill(fill), border(border), radius(radius), margin(margin), gradientEnd(gradientEnd)
    {
    }
    QColor fill;
    QColor border; // none when invalid
    double radius;
    int margin;
    QColor gradientEnd; // a diagonal gradient from fill to this when valid
};

// A rounded box around a column of widgets.
class KnowledgeBox : public QWidget {
public:
    explicit KnowledgeBox(KnowledgeBoxStyle style, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return m_column; }
    KnowledgeBox* add(QWidget* child, int spacingBefore = 0);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    KnowledgeBoxStyle m_style;
    QVBoxLayout* m_column;
};

// A box of `colour` at 5 % with a border at 15 %.
KnowledgeBox* tintedBox(const QColor& colour);
// The palette's neutral box (tiles use the stronger fill).
KnowledgeBox* neutralBox(const KnowledgePalette& palette, bool tile = false, double radius = KnowledgeCardMetrics::kBoxRadius,
                         int margin = KnowledgeCardMetrics::kBoxMargin);

// Children left to right, `gap` apart both ways, starting a new row where the next does not fit.
class WrapRow : public QWidget {
public:
    explicit WrapRow(int gap = 8, QWidget* parent = nullptr);

    WrapRow* add(QWidget* child);
    const std::vector<QWidget*>& items() const { return m_items; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    int arrange(int width, bool apply) const;

    int m_gap;
    std::vector<QWidget*> m_items;
};

// Layouts on `host` without margins.
QHBoxLayout* bareRow(QWidget* host, int spacing);
QVBoxLayout* bareColumn(QWidget* host, int spacing);

struct KnowledgeTextStyle {
    double size = 13;
    int weight = 400;
    int maxLines = 1;
};
AppText* knowledgeText(const QString& text, const QColor& colour, KnowledgeTextStyle style = {});

} // namespace ltt::studio
