#pragma once

// Small pieces the sections share: a rounded box that can be tapped, the tile grid whose tiles
// share each row evenly, a round avatar or logo disc, and the look of texts and cards.

#include "kit/pressable_widget.h"

#include <QColor>
#include <QLayout>
#include <QWidget>

#include <functional>

class QLabel;

namespace ltt::tasks {

struct BoxLook {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    double radius = 8;
};

// A rounded box with children; a tap anywhere on it calls onTap unless it is disabled.
class TapBox : public PressableWidget {
    Q_OBJECT
public:
    explicit TapBox(std::function<void()> onTap = {}, QWidget* parent = nullptr);
    void setLook(BoxLook look);
    const BoxLook& look() const { return m_look; }
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

protected:
    void paintEvent(QPaintEvent*) override;
    // The box's look does not follow the pointer.
    void hoverChanged() override {}
    void onTap() override;

private:
    std::function<void()> m_onTap;
    BoxLook m_look;
};

// Tiles of equal width, W / floor(W / 100), in rows 8 px apart and 90 px high.
class TileGridLayout : public QLayout {
public:
    explicit TileGridLayout(QWidget* parent = nullptr);
    ~TileGridLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> m_items;
};

// A disc of `diameter` with a tinted fill and a one-letter mark (a platform without a picture).
class LetterDisc : public QWidget {
    Q_OBJECT
public:
    LetterDisc(QString letter, int diameter, QWidget* parent = nullptr);
    void setColors(QColor fill, QColor text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_letter;
    QColor m_fill;
    QColor m_text;
};

// A label that lets taps through to its box.
QLabel* makeText(const QString& text, double pixelSize, int weight, const QColor& color, QWidget* parent = nullptr);
void setTextLook(QLabel* label, double pixelSize, int weight, const QColor& color);
// A label cut with an ellipsis to the width it gets.
QLabel* makeElidedText(const QString& text, double pixelSize, int weight, const QColor& color, QWidget* parent = nullptr);

// The editor's colours, from the theme.
struct EditorColors {
    bool dark = false;
    QColor primary;
    QColor text;
    QColor secondary;
    QColor card;
    QColor border;
    QColor field;
    QColor warning;
    QColor dialog;
};
EditorColors editorColors();

} // namespace ltt::tasks
