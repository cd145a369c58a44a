#include "app/live_creation_view_install.h"

#include "creation/instant/instant_creation_page_state.h"
#include "creation/instant/ui/live_creation_view.h"
#include "studio/streaming/ui/streaming_text_frame.h"
#include "studio/streaming/ui/streaming_text_view.h"
#include "studio/streaming/ui/streaming_timer_source.h"

#include <QPointer>

namespace ltt {

QWidget* makeLiveCreationView(creation::InstantCreationPageState& page, QWidget* parent,
                              std::shared_ptr<studio::StreamingTimerSource> timers)
{
    // A view still typing an earlier run when the page has started the next one (a new submit,
    // another creation opened) must not finish the run it was not made for.
    const quint64 serial = page.viewSerial();
    QPointer<creation::InstantCreationPageState> guard(&page);
    auto markFinished = [guard, serial] {
        if (!guard || guard->viewSerial() != serial)
            return;
        guard->update([](creation::InstantCreationPageData& d) { d.isFinished = true; });
    };
    auto* view = new studio::StreamingTextView(page.chunkFeed()->pieces(), std::move(markFinished),
                                               studio::StreamingTextVariant::longText, timers);
    return new studio::StreamingTextFrame(view, std::nullopt, 0, std::move(timers), parent);
}

void installLiveCreationView()
{
    creation::setLiveCreationViewBuilder(
        [](creation::InstantCreationPageState& page, QWidget* parent) { return makeLiveCreationView(page, parent); });
}

} // namespace ltt
