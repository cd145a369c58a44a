/*
 * Creates what the home page borrows, the cubit and the notification holder, ahead of the page,
 * and takes them down after it. The destructor deletes the page first and then closes both; the
 * cubit object is a child of the root and is freed with it.
 */
#include "studio/studios/ui/home/ai_studio_root.h"

#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/ui/home/ai_studio_home_page.h"

#include <QVBoxLayout>

namespace ltt::studio {

QuickCreateTaskData quickTaskFromArgs(const StudioHomeArgs& args)
{
    // Without the open flag both texts are dropped, even if the route set them.
    if (!args.quickTaskOpen)
        return {};
    return {true, args.quickTaskTitle, args.quickTaskDescription};
}

AIStudioRoot::AIStudioRoot(StudioHomeArgs args, StudioHomeClock clock, QWidget* parent)
    : QWidget(parent),
      m_cubit(new AIStudioCubit(std::make_shared<StudioApiServiceImpl>(), std::make_shared<VirtualHumanApiService>(),
                                this))
{
    setObjectName(QStringLiteral("aiStudioRoot"));
    // Not awaited: the page shows the loading text until the first page of studios is in.
    (void)m_cubit->initialize();
    if (const auto& make = studioHomeHooks().notificationHolder)
        m_notifications = make(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // args must not be moved from here: two arguments of this call read it, in no fixed order.
    m_page = new AIStudioHomePage(*m_cubit, args.activeSegment, quickTaskFromArgs(args), m_notifications,
                                  std::move(clock));
    column->addWidget(m_page);
}

AIStudioRoot::~AIStudioRoot()
{
    // The page holds the cubit by reference.
    delete m_page;
    m_cubit->close();
    if (m_notifications.close)
        m_notifications.close();
}

void installStudioHomePage()
{
    routePages().studioHome = [](const StudioHomeArgs& args) { return new AIStudioRoot(args); };
}

} // namespace ltt::studio

#include "moc_ai_studio_root.cpp"
