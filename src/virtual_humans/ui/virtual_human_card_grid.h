#pragma once

// The left pane of the virtual-human page: the create card (-3), the AI card (-4) and one card
// per persona, two to a row. Only the selected card's animation plays.

#include "virtual_humans/virtual_human.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace ltt {
class AppText;
class LottieView;
}

namespace ltt::virtual_humans {

class VirtualHumanCard : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString animation;
        std::optional<QSize> animationSize; // none: fit the card
        QString title;
        QString subtitle;
        QString badge; // empty: none
        QColor badgeColor;
    };

    VirtualHumanCard(Content content, int value, QWidget* parent = nullptr);

    int value() const { return m_value; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The border's width now (it animates to 2 px when selected).
    double borderWidth() const;
    QString badgeText() const { return m_content.badge; }
    QString title() const { return m_content.title; }
    LottieView* animationView() const { return m_animation; }

Q_SIGNALS:
    void tapped(int value);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    Content m_content;
    int m_value;
    bool m_selected = false;
    bool m_pressed = false;
    double m_border = 0; // 0 … 1 of the selected border
    QVariantAnimation* m_borderAnimation;
    LottieView* m_animation;
    QWidget* m_badge = nullptr;
};

class VirtualHumanCardGrid : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(int)> onSelect;
        std::function<void()> onCreate;
        std::function<void()> onGenerate;
    };

    explicit VirtualHumanCardGrid(Callbacks callbacks, QWidget* parent = nullptr);

    // Builds the cards afresh when the list is another one; otherwise only moves the selection.
    void setVirtualHumans(const VirtualHumanList& list, int selectedIndex);
    const std::vector<VirtualHumanCard*>& cards() const { return m_cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void placeCards();
    void tapped(int value);

    Callbacks m_callbacks;
    VirtualHumanList m_list;
    bool m_built = false;
    std::vector<VirtualHumanCard*> m_cards;
};

} // namespace ltt::virtual_humans
