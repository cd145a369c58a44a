#include "core/user_bloc.h"

#include "core/api_client.h"
#include "core/logging.h"

#include <QPointer>

namespace ltt {

UserBloc::UserBloc(QObject* parent) : Bloc(UserState {}, parent) {}

void UserBloc::onEvent(const UserEvent&)
{
    refresh();
}

void UserBloc::refresh()
{
    // The event handler returns at once; nobody waits for the outcome.
    reload();
}

QCoro::Task<Status> UserBloc::refreshAndWait()
{
    return reload();
}

QCoro::Task<Status> UserBloc::reload()
{
    const quint64 serial = ++m_refreshSerial;
    QPointer<UserBloc> self(this);
    auto getting = apiClient().get(QString::fromLatin1(kPowerPath));
    const Result<ApiResponse> answer = co_await std::move(getting);
    // A failed reload keeps the badge's last value.
    if (!answer.ok()) {
        logDebug(QStringLiteral("【积分】刷新积分失败：%1").arg(answer.error().message));
        co_return answer.error();
    }
    const Json& power = jsonMember(answer->data, "power");
    if (!power.is_number()) {
        logDebug(QStringLiteral("【积分】积分数据无法读取：%1").arg(redactSecrets(jsonText(answer->data))));
        co_return ApiError(ErrorCode::Internal, QString());
    }
    // Only the answer of the latest refresh is shown; an older one arriving late is dropped.
    if (self && !self->isClosed() && serial == self->m_refreshSerial)
        self->emitState(UserState {PointsBalance {power.get<double>()}});
    co_return okStatus();
}

} // namespace ltt
