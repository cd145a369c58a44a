#pragma once

// The header's "新版可用" button, shown while a newer version of the application exists.

#include "kit/pressable_widget.h"

#include <QWidget>

#include <functional>

namespace ltt {

class NewVersionButton : public PressableWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    static constexpr int kRadius = 8;

    explicit NewVersionButton(std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void onTap() override;
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> m_onTap;
};

} // namespace ltt
