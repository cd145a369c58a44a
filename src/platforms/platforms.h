#pragma once

// What other features use of the platform accounts: the registry, the login-cookie table and the
// connectors' profile fetch, the creator-site HTTP layer with its site origins and request
// signing, the cookie cipher, the bound-account record, and the login browser's session with the
// saving of a logged-in account.

#include "platforms/connector.h"
#include "platforms/connector_fetch.h"
#include "platforms/cookie_cipher.h"
#include "platforms/cookie_sync.h"
#include "platforms/creator_sites.h"
#include "platforms/login_browser.h"
#include "platforms/platform_entity.h"
#include "platforms/platform_registry.h"
#include "platforms/request_signer.h"
#include "platforms/site_client.h"
