#pragma once

// Small views of the studio area: the initials square of a studio, the tinted tag, a plain
// studio card, and the member avatars (the row avatar, one avatar of a stack, the stack).
// A member's picture is its persona's animation, else its picture address, else a
// blue-to-purple gradient with a person icon.

#include "studio/studios/studio.h"

#include <QWidget>

#include <optional>
#include <vector>

class QVariantAnimation;

namespace ltt {
class LottieView;
class NetworkAvatar;
} // namespace ltt

namespace ltt::studio {

struct StudioViewMetrics {
    static constexpr double kCardRadius = 16;
    static constexpr int kCardPadding = 20;
    static constexpr int kRowAvatarMs = 250;
    static constexpr int kStackHoverMs = 200;
    static constexpr int kStackedAvatarHoverMs = 150;
    static constexpr int kStackBadge = 20;
};

QColor memberStatusQColor(AIStudioMemberStatus status);
// The placeholder's gradient, top-left to bottom-right.
QColor avatarGradientStart();
QColor avatarGradientEnd();

class StudioInitialsAvatar : public QWidget {
    Q_OBJECT
public:
    StudioInitialsAvatar(QString name, int size, double radius, QWidget* parent = nullptr);
    QString initial() const;
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_name;
    int m_size;
    double m_radius;
};

// The text at 12 px, weight 500, in the colour, on the colour at 10 % with a border at 20 %.
class StudioInfoTag : public QWidget {
    Q_OBJECT
public:
    StudioInfoTag(QString text, QColor colour, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    QColor m_colour;
};

// A rounded card in the studio colours, its children in a vertical layout.
class StudioCard : public QWidget {
    Q_OBJECT
public:
    explicit StudioCard(QWidget* parent = nullptr);
    void setTint(std::optional<QColor> tint);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QColor> m_tint;
};

// A member's picture in a circle or a rounded square; the animation plays only when asked.
class MemberPicture : public QWidget {
    Q_OBJECT
public:
    enum class Shape { circle, rounded };
    enum class Content { animation, image, placeholder };

    MemberPicture(Shape shape, double radius = 0, QWidget* parent = nullptr);
    // A playing picture falls back on the placeholder when its animation does not load.
    void setMember(const StudioMember& member, bool playing = false);
    void setScale(double scale);
    Content content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    Shape m_shape;
    double m_radius;
    double m_scale = 1.0;
    Content m_content = Content::placeholder;
    QString m_animation;
    LottieView* m_player = nullptr;
    NetworkAvatar* m_image = nullptr;
};

// The member list's avatar: a ring while selected, the status dot at the lower right, the
// picture a little larger under the pointer.
class MemberRowAvatar : public QWidget {
    Q_OBJECT
public:
    MemberRowAvatar(const StudioMember& member, bool selected, int size = 48, QWidget* parent = nullptr);
    void setMember(const StudioMember& member, bool selected);
    bool isSelected() const { return m_selected; }
    MemberPicture* picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool m_selected = false;
    double m_ring = 0;
    MemberPicture* m_picture;
    QWidget* m_dot;
    QVariantAnimation* m_ringAnimation;
};

class StackedMemberAvatar : public QWidget {
    Q_OBJECT
public:
    StackedMemberAvatar(const StudioMember& member, int size, QWidget* parent = nullptr);
    bool isHovered() const { return m_hovered; }
    double hoverScale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void place();

    int m_size;
    bool m_hovered = false;
    double m_scale = 1.0;
    MemberPicture* m_picture;
    QWidget* m_dot;
    QVariantAnimation* m_hover;
};

// Up to `maxVisible` avatars, each shifted by size × (1 − overlap) over the previous one, and
// a "+N" badge for the others; the whole stack spreads to 1.2 under the pointer.
class MemberAvatarStack : public QWidget {
    Q_OBJECT
public:
    MemberAvatarStack(std::vector<StudioMember> members, int maxVisible = 3, int avatarSize = 32,
                      double overlapRatio = 0.33, QWidget* parent = nullptr);

    std::vector<StackedMemberAvatar*> avatars() const { return m_avatars; }
    QWidget* badge() const { return m_badge; }
    int hiddenCount() const { return m_hidden; }
    double spread() const { return m_spread; }
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    int m_size;
    double m_overlap;
    int m_hidden = 0;
    double m_spread = 1.0;
    std::vector<StackedMemberAvatar*> m_avatars;
    QWidget* m_badge = nullptr;
    QVariantAnimation* m_hover;
};

} // namespace ltt::studio
