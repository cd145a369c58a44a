#pragma once

// The banner at the top of the market's home view: the slogan typed out once, the number of
// creation scenes the grid lists, the "牛马" line, and a drawing of our own that floats gently.
// The whole banner fades in when it appears.

#include <QElapsedTimer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QTimer;

namespace ltt {
class AppText;
}

namespace ltt::market {

class MarketBanner : public QWidget {
    Q_OBJECT
public:
    static const QString kSlogan;

    explicit MarketBanner(int tileCount, QWidget* parent = nullptr);

    void setTileCount(int count);
    QString countLine() const;
    QString accentLine() const;
    // The slogan as it stands now, with "|" while the cursor shows.
    QString shownSlogan() const;
    QPropertyAnimation* fade() const { return m_fade; }
    // Starts the fade and the typing again, as when the banner appears in place of a spinner.
    void replay();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void tick();

    int m_tileCount;
    AppText* m_slogan;
    AppText* m_count;
    QWidget* m_accent;
    QWidget* m_drawing;
    QGraphicsOpacityEffect* m_opacity;
    QPropertyAnimation* m_fade;
    QTimer* m_typing;
    QElapsedTimer m_clock;
    double m_float = 0;
};

} // namespace ltt::market
