#pragma once

// What the rest of the application uses of the settings: the dialog, the upgrade dialog of the
// start-up version check, the keyboard-shortcut store and its catalogue, and the installation.

#include "settings/settings_dialog.h"
#include "settings/shortcut_catalogue.h"
#include "settings/shortcuts_service.h"
#include "settings/upgrade_page.h"

namespace ltt {
struct UpgradeDialogRequest;
}

namespace ltt::settings {

// Hands the settings dialog to the header's user menu and registers the dialog's and the user
// page's holders as factories with every launch. Once per process, before the first launch.
void installSettings();

// The main window's forced-upgrade request as the upgrade dialog (HomeShellSlots::openUpgradeDialog).
void openUpgradeDialog(const UpgradeDialogRequest& request);

} // namespace ltt::settings
