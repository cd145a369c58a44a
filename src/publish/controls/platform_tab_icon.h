#pragma once

// The tab of one platform in the publish page's row of platform tabs: the platform's logo centred
// in a rounded box, with a bar along the bottom while it is the open tab.

#include "kit/pressable_widget.h"

#include <QPixmap>

#include <functional>

namespace ltt::publish {

struct PlatformTabIconMetrics {
    static constexpr int kWidth = 48;
    static constexpr int kHeight = 58;
    static constexpr int kRadius = 12;
    static constexpr int kBelow = 5;     // space between the content and the tile's bottom
    static constexpr int kBarHeight = 4;
    static constexpr int kBarInset = 4;
    static constexpr int kBarRadius = 4;
};

class PlatformTabIcon : public PressableWidget {
    Q_OBJECT
public:
    PlatformTabIcon(QPixmap content, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void onTap() override;

private:
    QPixmap m_content;
    bool m_selected;
    std::function<void()> m_onTap;
};

} // namespace ltt::publish
