#pragma once

// What other features use of the platform accounts: the registry, the login-cookie table and the
// connectors' profile fetch, the creator-site HTTP layer with its site origins and request
// signing, the cookie cipher and the bound-account record.

#include "platforms/connector.h"
#include "platforms/connector_fetch.h"
#include "platforms/cookie_cipher.h"
#include "platforms/creator_sites.h"
#include "platforms/platform_entity.h"
#include "platforms/platform_registry.h"
#include "platforms/request_signer.h"
#include "platforms/site_client.h"
