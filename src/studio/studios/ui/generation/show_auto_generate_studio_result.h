#pragma once

// The studio list's one-click generation: the dialog, then what its end means for the list.
// A generated studio refreshes the list at once and again when its result dialog closes; the
// timeout result warns and refreshes too, since the back end may have finished in the meantime.

#include "studio/studios/ui/generation/auto_generate_studio_dialog.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace ltt::studio {

class AIStudioCubit;

[[nodiscard]] QCoro::Task<> showAutoGenerateStudioResult(const QWidget* context, AIStudioCubit& page,
                                                         AutoGenerateStudioDialogOptions options = {});

} // namespace ltt::studio
