#pragma once

// The settings dialog's holder: the signed-in user's profile and the page on show.

#include <utility> // std::exchange in core/stream.h

#include "core/state_holder.h"
#include "models/enum_codec.h"
#include "models/user_profile.h"
#include "models/value_record.h"
#include "shell/menu_user_bloc.h"

#include <variant>

namespace ltt::settings {

// The page menu lists the first four; the page area also shows the last two.
LTT_ENUM(SettingsPage, appearance, files, user, upgrade, notifications, shortcuts)

struct SettingsDialogInitial {
    LTT_FIELDS_NAMED("SettingsDialogEvent.initial")
    friend bool operator==(const SettingsDialogInitial&, const SettingsDialogInitial&) = default;
};

struct SettingsDialogSetSelectedPage {
    SettingsPage page = SettingsPage::appearance;
    LTT_FIELDS_NAMED("SettingsDialogEvent.setSelectedPage", page)
    friend bool operator==(const SettingsDialogSetSelectedPage&, const SettingsDialogSetSelectedPage&) = default;
};

using SettingsDialogEvent = std::variant<SettingsDialogInitial, SettingsDialogSetSelectedPage>;

struct SettingsDialogState {
    UserProfile userProfile;
    SuccessOrFailure successOrFailure;
    SettingsPage page = SettingsPage::appearance;

    LTT_FIELDS(SettingsDialogState, userProfile, successOrFailure, page)
    friend bool operator==(const SettingsDialogState&, const SettingsDialogState&) = default;
};

class SettingsDialogBloc : public Bloc<SettingsDialogEvent, SettingsDialogState> {
    Q_OBJECT
public:
    explicit SettingsDialogBloc(UserProfile userProfile, QObject* parent = nullptr);

    // The dialog's own holder, from the service registry's factory when one is registered.
    static std::shared_ptr<SettingsDialogBloc> create(const UserProfile& userProfile);

protected:
    void onEvent(const SettingsDialogEvent& event) override;
};

} // namespace ltt::settings
