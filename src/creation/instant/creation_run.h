#pragma once

// One instant creation from start to end: the page is reset, the stream read and every block
// handled; an embedded page (planned task) then composes the final text, waits for the
// generated pictures and reports through exactly one of its callbacks.

#include "creation/instant/creation_stream.h"

#include <qcorotask.h>

namespace ltt::creation {

class InstantCreationPageState;

// "处理请求失败: ": what a failed run without an "Err:" block shows, before its cause.
extern const QString kRunFailedPrefix;
// The causes of such a failure that the run itself finds.
extern const QString kNoCallRecordCause;   // "未收到创作记录"
extern const QString kNoKnownMessageCause; // "未收到有效的创作数据"

// Completes when the run has ended. A failure without an "Err:" block becomes the page's error
// text ("处理请求失败: " + cause, with its toast) while the page shows this run. On the route's
// page a stream that ends without the run's record ends the live view and says so in a toast. Raises nothing
// but a failure of the onError callback itself, after the points balance was refreshed.
// Destroying the page ends the run without a callback.
QCoro::Task<> submitCreation(InstantCreationPageState* page, QString topic, CreationRequest request = {});

} // namespace ltt::creation
