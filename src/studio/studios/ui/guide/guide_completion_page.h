#pragma once

// The guide's last page: "AI Studio 🎉", two lines and "开始使用", arriving in a 1.8 s run.

#include "kit/buttons.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace ltt::studio {

// The page's own filled button; it draws at the opacity of its entrance.
class GuideStartButton : public KitButtonBase {
    Q_OBJECT
public:
    explicit GuideStartButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_opacity = 1;
};

class GuideCompletionPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRunMs = 1800;
    static constexpr double kLineRise = 18;
    static constexpr double kButtonRise = 16;

    // `key` is the guide's arrival count: the guide makes a new page for every arrival, so the
    // entrance runs again each time the last page is reached.
    GuideCompletionPage(bool dark, std::function<void()> onStart, int key, QWidget* parent = nullptr);

    int key() const { return m_key; }
    bool isDark() const { return m_dark; }
    void setDark(bool dark);
    // Where the 1.8 s run stands, 0 to 1.
    double progress() const { return m_progress; }
    // Opacity (0 to 1) and remaining rise in pixels of line 0 or 1, and of the button.
    double lineOpacity(int line) const;
    double lineRise(int line) const;
    double buttonOpacity() const;
    GuideStartButton* startButton() const { return m_start; }
    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void setProgress(double progress);
    void placeButton();
    // The column's top and the heights of its parts at the current size.
    struct Column {
        double top;
        double titleHeight;
        double lineHeight;
    };
    Column column() const;

    bool m_dark;
    int m_key;
    double m_progress = 0;
    QVariantAnimation* m_run;
    GuideStartButton* m_start;
};

} // namespace ltt::studio
