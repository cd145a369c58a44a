/*
 * Turns the optional failure of a finished task action into at most one toast.
 */
#include "studio/tasks/board/task_action_outcome.h"

#include "kit/toasts.h"

namespace ltt::studio::tasks {

void toastTaskOutcome(const QWidget* context, const std::optional<QString>& failure, const QString& successText,
                      const QString& failurePrefix)
{
    if (!context)
        return;
    // Failure is tested first, so it shows even when the success text is empty.
    if (failure)
        showErrorToast(context, failurePrefix + *failure);
    else if (!successText.isEmpty())
        showSuccessToast(context, successText);
}

} // namespace ltt::studio::tasks
