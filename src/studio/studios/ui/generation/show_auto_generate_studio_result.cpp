/*
 * Runs the generation dialog and then the result dialog as one coroutine, refreshing the list
 * along the way. Either the page or the parent widget may be destroyed while it is suspended, so
 * both are held through QPointer and checked after waiting.
 */
#include "studio/studios/ui/generation/show_auto_generate_studio_result.h"

#include "kit/toasts.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/studio_list_cubit.h"
#include "studio/studios/ui/generation/studio_generation_result_dialog.h"

#include <QPointer>
#include <QWidget>

namespace ltt::studio {

namespace {

void refreshList(const QPointer<AIStudioCubit>& page)
{
    if (page)
        (void)page->listCubit().refresh();
}

} // namespace

QCoro::Task<> showAutoGenerateStudioResult(const QWidget* context, AIStudioCubit& page,
                                           AutoGenerateStudioDialogOptions options)
{
    const QPointer<AIStudioCubit> holder(&page);
    const QPointer<QWidget> view(const_cast<QWidget*>(context));
    const bool hadView = context != nullptr;
    // A call without a parent counts as shown throughout; otherwise the view must still exist.
    const auto stillShown = [&] { return !hadView || view; };

    auto dialog = showAutoGenerateStudioDialog(
        context, [holder](const Studio&) { refreshList(holder); }, [] {}, std::move(options));
    const std::optional<AutoGenerateStudioDialogResult> result = co_await std::move(dialog);
    // Nothing more is shown after a cancel, an empty result or the loss of the view.
    if (!result || result->status == AutoGenerateStudioDialogStatus::cancelled || !stillShown())
        co_return;
    if (result->status == AutoGenerateStudioDialogStatus::timeout) {
        showWarningToast(view, QStringLiteral("请求超时，稍后在工作室列表中查看最新状态"));
        refreshList(holder);
        co_return;
    }
    if (!result->response)
        co_return;
    // The response is dereferenced here, which the check above allows. The success toast waits
    // until this dialog has closed.
    auto shown = showStudioGenerationResultDialog(view, *result->response, [holder] { refreshList(holder); });
    co_await std::move(shown);
    if (stillShown())
        showSuccessToast(view, QStringLiteral("工作室生成成功"));
}

} // namespace ltt::studio
