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
    const quint64 serial = ++m_refreshSerial;
    // A coroutine of its own: the event handler returns at once.
    [](QPointer<UserBloc> self, quint64 serial) -> QCoro::Task<> {
        const Result<ApiResponse> answer = co_await apiClient().get(QString::fromLatin1(kPowerPath));
        if (!self || self->isClosed() || serial != self->m_refreshSerial)
            co_return;
        // A failed reload keeps the badge's last value.
        if (!answer.ok()) {
            logDebug(QStringLiteral("【积分】刷新积分失败：%1").arg(answer.error().message));
            co_return;
        }
        const Json& power = jsonMember(answer->data, "power");
        if (!power.is_number()) {
            logDebug(QStringLiteral("【积分】积分数据无法读取：%1").arg(redactSecrets(jsonText(answer->data))));
            co_return;
        }
        self->emitState(UserState {PointsBalance {power.get<double>()}});
    }(QPointer<UserBloc>(this), serial);
}

} // namespace ltt
