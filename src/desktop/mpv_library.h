#pragma once

// libmpv is opened when the first player is made, not linked: it brings about 180 libraries with
// it (FFmpeg's codecs and filters, audio and video outputs) that a start-up without video has no
// use for. Only the player and its view include this.

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace ltt::desktop {

// The functions of libmpv's client and render API that the player and its view call.
struct MpvFunctions {
    decltype(&::mpv_client_api_version) clientApiVersion = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_destroy) destroy = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_observe_property) observeProperty = nullptr;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&::mpv_command_async) commandAsync = nullptr;
    decltype(&::mpv_get_property) getProperty = nullptr;
    decltype(&::mpv_set_property) setProperty = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
    decltype(&::mpv_error_string) errorString = nullptr;
    decltype(&::mpv_render_context_create) renderContextCreate = nullptr;
    decltype(&::mpv_render_context_set_update_callback) renderContextSetUpdateCallback = nullptr;
    decltype(&::mpv_render_context_render) renderContextRender = nullptr;
    decltype(&::mpv_render_context_update) renderContextUpdate = nullptr;
    decltype(&::mpv_render_context_free) renderContextFree = nullptr;
};

// Opens libmpv (the soname of the client API major version the code was built against) and
// resolves its functions on the first call. Throws AppException when the library cannot be opened
// or lacks one of them; a later call tries again.
const MpvFunctions& mpv();

} // namespace ltt::desktop
