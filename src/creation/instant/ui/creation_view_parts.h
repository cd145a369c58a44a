#pragma once

// Pieces the creation views share: the section header (an icon, 8 and the title at size 20 on
// one line) and a chip of one line of text in a box of the card colour.

#include "kit/svg_icon.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QFont;

namespace ltt::creation {

struct CreationViewPartsMetrics {
    static constexpr int kHeaderIcon = 24;
    static constexpr int kHeaderTextSize = 20;
    static constexpr int kGap = 8;
    static constexpr int kChipPaddingX = 12;
    static constexpr int kChipPaddingY = 6;
    static constexpr double kChipRadius = 8;
};

// Up to `lines` lines of `text` broken at `width`, the last one elided when text is left over.
[[nodiscard]] QStringList elidedLines(const QString& text, const QFont& font, int width, int lines);

// A 1-pixel line in the theme's divider colour, following the theme; across unless vertical.
[[nodiscard]] QWidget* dividerRule(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal);

class CreationSectionHeader : public QWidget {
    Q_OBJECT
public:
    CreationSectionHeader(IconAsset icon, QString title, QWidget* parent = nullptr, int iconSize = CreationViewPartsMetrics::kHeaderIcon,
                          int textSize = CreationViewPartsMetrics::kHeaderTextSize);
    const QString& title() const { return m_title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconAsset m_icon;
    QString m_title;
    int m_iconSize;
    int m_textSize;
};

class CardChip : public QWidget {
    Q_OBJECT
public:
    CardChip(QString text, int fontSize, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    int m_fontSize;
};

} // namespace ltt::creation
