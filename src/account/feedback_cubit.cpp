/*
 * Keeps the draft as one state value: each setter replaces a single field through update() and
 * leaves the others as they are, while reset() emits a fresh, empty state.
 */
#include "account/feedback_cubit.h"

namespace ltt::account {

FeedbackCubit::FeedbackCubit(QObject* parent) : StateHolder(FeedbackState {}, parent) {}

void FeedbackCubit::titleChanged(const QString& title)
{
    update([&](FeedbackState& s) { s.title = title; });
}

void FeedbackCubit::contentChanged(const QString& content)
{
    update([&](FeedbackState& s) { s.content = content; });
}

void FeedbackCubit::imagesChanged(const QStringList& images)
{
    update([&](FeedbackState& s) { s.images = images; });
}

void FeedbackCubit::reset()
{
    emitState(FeedbackState {});
}

} // namespace ltt::account

#include "moc_feedback_cubit.cpp"
