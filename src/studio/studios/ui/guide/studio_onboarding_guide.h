#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace ltt::studio {

// The guide's content in its modal panel.
class StudioOnboardingGuide : public QWidget {
    Q_OBJECT
public:
    explicit StudioOnboardingGuide(QWidget* parent = nullptr);
};

// Opens the guide over the window of `host` in a panel that a click outside does not close;
// finishing or skipping stores that it was seen. Completes once the panel has closed.
[[nodiscard]] QCoro::Task<> showStudioOnboardingGuide(QWidget* host);

} // namespace ltt::studio
