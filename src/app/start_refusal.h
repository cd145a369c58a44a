#pragma once

#include "models/enums.h"

#include <QString>

namespace ltt {

// Why this run may not start with the loaded configuration, naming the setting; empty when it
// may. Outside a development run and the test modes the login token goes to the back end only
// over https (the machine's own servers excepted), and no setting may send the accounts'
// cookies to another host than the creator site they belong to, nor the uploads' credentials to
// another host than the storage's.
QString startRefusal(IntegrationMode mode);

} // namespace ltt
