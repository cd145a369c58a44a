/*
 * Relays unauthorized events through one lazily created object that is never deleted.
 */
#include "core/auth_state.h"

namespace ltt {

AuthState& AuthState::instance()
{
    static AuthState* state = new AuthState;
    return *state;
}

void AuthState::sendUnauthorized()
{
    Q_EMIT unauthorized();
}

} // namespace ltt

#include "moc_auth_state.cpp"
