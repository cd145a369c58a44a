/*
 * Waits for the holder's answer to a publish request and turns it into at most one toast on the
 * page that asked.
 */
#include "publish/publish_job_creation.h"

#include "core/translator.h"
#include "kit/toasts.h"
#include "publish/state/publish_bloc.h"

#include <QPointer>
#include <QWidget>

namespace ltt::publish {

QCoro::Task<> createPublishJob(const QWidget* context, PublishIIBloc* bloc)
{
    if (!bloc)
        co_return;
    // Both objects may be deleted while the request is awaited, so they are watched through
    // guarded pointers and checked again before a toast is shown.
    QPointer<const QWidget> view(context);
    QPointer<PublishIIBloc> holder(bloc);
    auto requesting = bloc->requestPublishJob();
    const PublishJobRequest request = co_await std::move(requesting);
    // A page or holder closed in the meantime shows nothing.
    if ((context && !view) || !holder)
        co_return;
    using Outcome = PublishJobRequest::Outcome;
    switch (request.outcome) {
    case Outcome::nothingToPublish:
        showWarningToast(view, request.message.isEmpty() ? translate(QStringLiteral("platform.publish.validate_publish_views_empty"))
                                                         : request.message);
        break;
    // A refused or unreadable answer without a message ends silently; there is no fallback text
    // here, unlike the empty selection above.
    case Outcome::refused:
    case Outcome::unreadable:
        if (!request.message.isEmpty())
            showErrorToast(view, request.message);
        break;
    case Outcome::sent:
    case Outcome::alreadyRequested:
        break;
    }
}

} // namespace ltt::publish
