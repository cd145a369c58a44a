#pragma once

// What later features add to the AI studio home: the composition root fills these, so that the
// home links neither the task board nor the notification screens.

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

namespace ltt::studio {

class AIStudioCubit;
struct QuickCreateTaskData;

// The board in the tasks segment, and how a later hand-over of the home reaches it.
struct StudioTaskBoard {
    QWidget* widget = nullptr;
    std::function<void(const QuickCreateTaskData&)> handOver;
};

// The home's notification holder as the home sees it: the holder itself (kept alive as long as
// the home), the header's unread poll on it, and its close when the home goes away.
struct StudioNotifications {
    std::shared_ptr<QObject> holder;
    std::function<void()> refreshUnreadCounts;
    std::function<void()> close;

    explicit operator bool() const { return holder != nullptr; }
};

struct StudioHomeHooks {
    // Given the home's holder, the current hand-over and the home's dismissQuickCreateTask.
    std::function<StudioTaskBoard(AIStudioCubit& cubit, const QuickCreateTaskData& quickTask,
                                  std::function<void()> dismissQuickCreateTask, QWidget* parent)>
        taskBoard;
    // A new holder for the home's root, reset and asked for its first page, and provided to the
    // views inside `root`.
    std::function<StudioNotifications(QWidget* root)> notificationHolder;
    // The bell on the holder; a tap calls `onTap`.
    std::function<QWidget*(const StudioNotifications& notifications, std::function<void()> onTap, QWidget* parent)>
        notificationButton;
    // Opens the notification centre on the holder under `bell`.
    std::function<void(QWidget* bell, const StudioNotifications& notifications)> notificationCenter;
};
StudioHomeHooks& studioHomeHooks();

} // namespace ltt::studio
