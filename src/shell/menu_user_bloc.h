#pragma once

// The header's holder of the signed-in user: it starts from the header's profile and follows
// every profile the session publishes afterwards (a new name or icon from the settings).

#include <utility> // std::exchange in core/stream.h

#include "core/state_holder.h"
#include "models/user_profile.h"
#include "models/value_record.h"

#include <optional>
#include <variant>
#include <vector>

namespace ltt {

// A success without value, or a failure's message.
struct SuccessOrFailure {
    std::optional<QString> failure;

    static SuccessOrFailure success() { return {}; }
    static SuccessOrFailure failed(QString message) { return {std::move(message)}; }
    bool isSuccess() const { return !failure; }
    QString toString() const { return failure ? QStringLiteral("failure(%1)").arg(*failure) : QStringLiteral("success()"); }
    friend bool operator==(const SuccessOrFailure&, const SuccessOrFailure&) = default;
};

struct MenuUserState {
    UserProfile userProfile;
    std::vector<UserWorkspace> workspaces;
    SuccessOrFailure successOrFailure;

    LTT_FIELDS(MenuUserState, userProfile, workspaces, successOrFailure)
    friend bool operator==(const MenuUserState&, const MenuUserState&) = default;
};

struct MenuUserEvent {
    static MenuUserEvent initial() { return {}; }
    LTT_FIELDS_NAMED("MenuUserEvent.initial")
    friend bool operator==(const MenuUserEvent&, const MenuUserEvent&) = default;
};

class MenuUserBloc : public Bloc<MenuUserEvent, MenuUserState> {
    Q_OBJECT
public:
    explicit MenuUserBloc(UserProfile profile, QObject* parent = nullptr);

protected:
    void onEvent(const MenuUserEvent& event) override;

private:
    bool m_listening = false;
};

} // namespace ltt
