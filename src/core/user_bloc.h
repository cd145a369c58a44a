#pragma once

// The points balance. The shell owns the one application-wide instance and hands it to the
// pages under it; every operation that costs points sends `UserEvent::refresh()` afterwards.

#include "core/state_holder.h"
#include "models/api_result.h"
#include "models/user_profile.h"
#include "models/value_record.h"

#include <qcorotask.h>

#include <optional>

namespace ltt {

struct UserEvent {
    static UserEvent refresh() { return {}; }

    LTT_FIELDS_NAMED("UserEvent.refresh")
    friend bool operator==(const UserEvent&, const UserEvent&) = default;
};

struct UserState {
    std::optional<PointsBalance> power;

    // What the header shows: 0 while no balance has been read.
    double powerValue() const { return power ? power->power : 0.0; }

    LTT_FIELDS(UserState, power)
    friend bool operator==(const UserState&, const UserState&) = default;
};

class UserBloc : public Bloc<UserEvent, UserState> {
public:
    static constexpr const char* kPowerPath = "/api/v1/llm/ai-check-power";

    explicit UserBloc(QObject* parent = nullptr);

    // The refresh of the event, for a caller that waits for its outcome: success once the new
    // balance is in, else the failure (the balance shown stays the last one).
    [[nodiscard]] QCoro::Task<Status> refreshAndWait();

protected:
    void onEvent(const UserEvent& event) override;

private:
    void refresh();
    QCoro::Task<Status> reload();

    // Only the answer of the latest refresh counts; an older one arriving late is dropped.
    quint64 m_refreshSerial = 0;
};

} // namespace ltt
