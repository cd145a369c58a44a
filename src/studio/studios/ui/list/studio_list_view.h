#pragma once

#include <QWidget>

#include <functional>

namespace ltt::studio {

class AIStudioCubit;

// The studios segment over the home's studio list holder. `onCreateStudio` opens the manual
// creation dialog (the home's own, which refreshes the list afterwards).
class StudioListView : public QWidget {
    Q_OBJECT
public:
    StudioListView(AIStudioCubit& cubit, std::function<void()> onCreateStudio, QWidget* parent = nullptr);

private:
    AIStudioCubit& m_cubit;
    std::function<void()> m_onCreateStudio;
};

} // namespace ltt::studio
