#pragma once

// What the account pages offer the rest of the application: their installation (pages of the
// route table, the header's recharge entry, the sign-up service), the window of a launch without
// a signed-in user and the recharge dialog.

#include "account/recharge_dialog.h"

#include <QWidget>

namespace ltt::account {

// Hands the splash, sign-in, sign-up, workspace-error and feedback pages to the route table,
// the recharge dialog to the header's user menu, and registers the sign-up service with every
// launch. Once per process, before the first launch.
void installAccount();

// The sign-in window (AuthWindow): the launcher opens it when nobody is signed in.
QWidget* createSignInWindow();

} // namespace ltt::account
