/*
 * Turns events into state changes: one kind only moves the selection, the other two fetch the list
 * from the back end and select an index once it has arrived. A load marks the state as loading,
 * gets a signed-in client, waits for the answer and then stores either the list or an error. A
 * failed load leaves the previous list and selection in place.
 */
#include "virtual_humans/ai_virtual_human_bloc.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "models/errors.h"

#include <QPointer>

namespace ltt::virtual_humans {

namespace {

const QString kListPath = QStringLiteral("/api/v1/ai/virtual-humans");

// A failure that did not come from the back end's envelope: its text form, as it is shown.
QString raisedText(const QString& message)
{
    return AppException(message).textForm();
}

} // namespace

VirtualHumanPtr AIVirtualHumanState::selected() const
{
    // The sign test must come first: -3 cast to size_t would be a huge number. With three entries,
    // 0 to 2 give a persona; 3 and -3 give null.
    if (selectedIndex < 0 || std::size_t(selectedIndex) >= virtualHumans.size())
        return nullptr;
    return virtualHumans[std::size_t(selectedIndex)];
}

AIVirtualHumanBloc::AIVirtualHumanBloc(QObject* parent) : Bloc(AIVirtualHumanState {}, parent) {}

std::shared_ptr<AIVirtualHumanBloc> AIVirtualHumanBloc::create()
{
    auto bloc = std::make_shared<AIVirtualHumanBloc>();
    bloc->add(ai_virtual_human_event::Init {});
    return bloc;
}

void AIVirtualHumanBloc::onEvent(const AIVirtualHumanEvent& event)
{
    namespace e = ai_virtual_human_event;
    std::visit(
        [this](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, e::Init>)
                load(kCreateEntry);
            else if constexpr (std::is_same_v<K, e::InitWithIndex>)
                load(kind.index);
            else if constexpr (std::is_same_v<K, e::SetSelectedIndex>)
                update([&](AIVirtualHumanState& s) { s.selectedIndex = kind.selectedIndex; });
        },
        event);
}

QCoro::Task<> AIVirtualHumanBloc::load(int selectAfter)
{
    // The holder can be destroyed while the request is pending; this pointer lives in the
    // coroutine and turns null then.
    QPointer<AIVirtualHumanBloc> self(this);
    update([](AIVirtualHumanState& s) {
        s.isLoading = true;
        s.hasError = false;
    });
    const auto failed = [this](const QString& message) {
        update([&](AIVirtualHumanState& s) {
            s.isLoading = false;
            s.hasError = true;
            s.errorMessage = message;
        });
    };
    const Result<TokenApiClient> client = signedInClient();
    if (!client) {
        logError(QStringLiteral("加载虚拟人列表失败"), QStringLiteral("no signed-in user"));
        failed(raisedText(client.error().message));
        Q_EMIT loadFinished();
        co_return;
    }
    const Result<ApiResponse> answer = co_await client->get(kListPath);
    // Must precede any use of members after the wait, including the failed lambda, which captures
    // this. Leaving here emits no loadFinished.
    if (!self || isClosed())
        co_return;
    // An error the back end itself reported is shown word for word and not logged; transport and
    // parse failures are logged and wrapped.
    if (!answer.ok() && !answer.error().isTransportFailure()) {
        failed(answer.error().message);
    } else if (!answer.ok()) {
        logError(QStringLiteral("加载虚拟人列表失败"), answer.error().message);
        failed(raisedText(answer.error().message));
    } else if (Result<VirtualHumanList> list = virtualHumansFromJson(answer->data); !list.ok()) {
        logError(QStringLiteral("加载虚拟人列表失败"), list.error().message);
        failed(raisedText(list.error().message));
    } else {
        // List and selection change in one update, so the new index is never paired with the old
        // list.
        update([&](AIVirtualHumanState& s) {
            s.virtualHumans = std::move(list).value();
            s.isLoading = false;
            s.selectedIndex = selectAfter;
        });
    }
    Q_EMIT loadFinished();
}

} // namespace ltt::virtual_humans

#include "moc_ai_virtual_human_bloc.cpp"
