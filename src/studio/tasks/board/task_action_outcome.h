#pragma once

// The toast after a task action the task list holder ran: its success text when the holder
// answered no failure, else the action's failure prefix and the failure's text. Shared by the
// hosts of the task cards (the board and a studio's tasks tab).

#include <QString>

#include <optional>

class QWidget;

namespace ltt::studio::tasks {

// Shows nothing without a context (the page has gone); an empty success text shows nothing on
// success (a start has no success toast).
void toastTaskOutcome(const QWidget* context, const std::optional<QString>& failure, const QString& successText,
                      const QString& failurePrefix);

} // namespace ltt::studio::tasks
