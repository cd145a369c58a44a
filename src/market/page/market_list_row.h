#pragma once

// One row of the market's lists (the category menu, the card list of card mode): an icon, a
// title and a one-line description, a hover fill, and a grey fill while marked.

#include "kit/pressable_widget.h"

#include <functional>

namespace ltt {
class AppText;
}

namespace ltt::market {

class MarketListRow : public PressableWidget {
    Q_OBJECT
public:
    // `icon` may be none ("全部" has only its title).
    MarketListRow(QWidget* icon, const QString& title, const QString& description, std::function<void()> onTap,
                  QWidget* parent = nullptr);

    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }
    AppText* titleText() const { return m_title; }
    AppText* descriptionText() const { return m_description; }

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> m_onTap;
    AppText* m_title;
    AppText* m_description = nullptr;
    bool m_marked = false;
};

} // namespace ltt::market
