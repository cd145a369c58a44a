#pragma once

// The screen of "/ai_studio_v2": the page's holders (a new AIStudioCubit on new services, whose
// first list load starts at once, and the notification holder when the notifications joined the
// home) and the home page over them. Both holders are closed when the screen goes.

#include "shell/route_table.h"
#include "studio/studios/quick_create_task.h"
#include "studio/studios/ui/home/studio_home_clock.h"
#include "studio/studios/ui/home/studio_home_hooks.h"

#include <QWidget>

namespace ltt::studio {

class AIStudioCubit;
class AIStudioHomePage;

// showDialog true with both texts when the route handed over a task, else closed.
QuickCreateTaskData quickTaskFromArgs(const StudioHomeArgs& args);

class AIStudioRoot : public QWidget {
    Q_OBJECT
public:
    explicit AIStudioRoot(StudioHomeArgs args, StudioHomeClock clock = {}, QWidget* parent = nullptr);
    ~AIStudioRoot() override;

    AIStudioCubit& cubit() const { return *m_cubit; }
    AIStudioHomePage* page() const { return m_page; }
    const StudioNotifications& notifications() const { return m_notifications; }

private:
    AIStudioCubit* m_cubit;
    StudioNotifications m_notifications;
    AIStudioHomePage* m_page;
};

// Hands the home to the route table.
void installStudioHomePage();

} // namespace ltt::studio
