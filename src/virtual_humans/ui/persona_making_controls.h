#pragma once

// The controls that the one-click generation and the hand-made forms share: the creation-domain
// chips with their rule of at most three, an avatar tile that plays its animation, and the
// titled card the form sections sit in.

#include "virtual_humans/virtual_human_making.h"

#include "kit/pressable_widget.h"

#include <QEasingCurve>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ltt {
class LottieView;
class WrapLayout;
}

namespace ltt::virtual_humans {

struct PersonaMakingMetrics {
    static constexpr int kMaxDomains = 3;
    static constexpr int kChipGap = 12;
    static constexpr int kChipMinWidth = 80;
    static constexpr int kChipHeight = 36;
    static constexpr int kBadgeSize = 16;
    static constexpr int kCardRadius = 12;
    static constexpr int kCardPadding = 20;
    static constexpr int kSectionGap = 32;
};

// One domain chip; a selected chip is bold and primary with a 2 px border, a light tint and a
// small close badge on its corner. A tap anywhere on it, the badge included, toggles it.
class DomainChip : public PressableWidget {
    Q_OBJECT
public:
    DomainChip(CreationDomainOptionPtr option, std::function<void()> onTap, QWidget* parent = nullptr);
    const CreationDomainOptionPtr& option() const { return m_option; }
    QString label() const { return m_option->name; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool showsBadge() const { return m_selected; }
    // Where the badge sits, for a test's click.
    QRect badgeRect() const;
    QSize sizeHint() const override;

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    CreationDomainOptionPtr m_option;
    std::function<void()> m_onTap;
    bool m_selected = false;
};

// The domain picker of both screens: a spinner until options arrive, then a wrapping row of
// chips. Choosing a fourth domain warns "最多只能选择3个创作领域" and changes nothing.
class DomainChipPicker : public QWidget {
    Q_OBJECT
public:
    explicit DomainChipPicker(QWidget* parent = nullptr);

    void setOptions(CreationDomainOptions options);
    const CreationDomainOptions& options() const { return m_options; }
    // Chosen options, in the order of choosing; each one of options().
    const CreationDomainOptions& selected() const { return m_selected; }
    // Appends without the limit (an edited persona may carry more than three).
    void preselect(const CreationDomainOptionPtr& option);
    void toggle(const CreationDomainOptionPtr& option);
    bool showsSpinner() const;
    std::vector<DomainChip*> chips() const;

Q_SIGNALS:
    void selectionChanged();

private:
    void refreshChips();

    CreationDomainOptions m_options;
    CreationDomainOptions m_selected;
    QWidget* m_spinner;
    QWidget* m_chipBox;
    WrapLayout* m_wrap;
};

// A tile of one avatar animation: a bordered box that plays the animation scaled to fit.
class AvatarTile : public PressableWidget {
    Q_OBJECT
public:
    struct Look {
        QSize tileSize;
        QSize animationSize;
        double selectedBorder = 3;
        bool checkBadge = false;   // a check in the bottom-right corner while selected
        bool playOnlySelected = false;
    };

    AvatarTile(QString path, Look look, std::function<void()> onTap, QWidget* parent = nullptr);
    const QString& path() const { return m_path; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    LottieView* animation() const { return m_animation; }

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    QString m_path;
    Look m_look;
    std::function<void()> m_onTap;
    bool m_selected = false;
    LottieView* m_animation;
};

// The rounded, bordered card the making screens draw their sections and dialogs on.
class MakingCardFrame : public QWidget {
public:
    explicit MakingCardFrame(QWidget* parent = nullptr, double radius = PersonaMakingMetrics::kCardRadius);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_radius;
};

// The ease-in-out of the screens' fades and scrolls: the cubic through 0.42, 0 and 0.58, 1.
QEasingCurve makingEaseInOut();

// A rounded card with a bold title and an optional explanation over its rows.
QWidget* makingCard(const QString& title, const QString& explanation, QVBoxLayout** rows, QWidget* parent = nullptr);
// A heading above a section of the hand-made forms.
QWidget* makingHeading(const QString& text, QWidget* parent = nullptr);

} // namespace ltt::virtual_humans
