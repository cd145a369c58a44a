#pragma once

// The publish button's action: ask the holder for a publish job and say what went wrong.

#include <qcoro/qcorotask.h>

class QWidget;

namespace ltt::publish {

class PublishIIBloc;

// A warning toast when there is nothing to publish, an error toast with the back end's reason
// (or the request failure's text) when the job is refused; the run itself starts in the holder.
// Completes once the event is sent or a toast is shown.
QCoro::Task<> createPublishJob(const QWidget* context, PublishIIBloc* bloc);

} // namespace ltt::publish
