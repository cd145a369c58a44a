#pragma once

// What other features use of the platform accounts: the registry, the login-cookie table, the
// cookie cipher and the bound-account record.

#include "platforms/connector.h"
#include "platforms/cookie_cipher.h"
#include "platforms/platform_entity.h"
#include "platforms/platform_registry.h"
