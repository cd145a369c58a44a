/*
 * Opens libmpv at run time and fills a table of function pointers that lives as long as the
 * process. The first successful call does the work and later calls return the same table. The
 * table is filled in a local copy and published only when complete, so a failed call leaves it
 * empty and the next call starts over.
 */
#include "desktop/mpv_library.h"

#include "models/errors.h"

#include <QLibrary>
#include <QStringList>

namespace ltt::desktop {

namespace {

// Looks up one exported symbol and casts it to the slot's own type, which Function is deduced
// from. A missing name is collected instead of thrown, so that one error can list them all.
template <typename Function>
void resolveMpv(QLibrary& library, Function& slot, const char* name, QStringList& missing)
{
    slot = reinterpret_cast<Function>(library.resolve(name));
    if (!slot)
        missing << QString::fromLatin1(name);
}

} // namespace

const MpvFunctions& mpv()
{
    static MpvFunctions functions;
    // One pointer can stand for the whole table, because the assignment at the end happens only
    // after every symbol was found.
    if (functions.renderContextFree)
        return functions;
    // libmpv's soname follows its client API's major version (libmpv.so.2 for API 2.x).
    QLibrary library(QStringLiteral("mpv"), int(MPV_CLIENT_API_VERSION >> 16));
    if (!library.load())
        throw AppException(library.errorString());
    MpvFunctions found;
    QStringList missing;
    resolveMpv(library, found.clientApiVersion, "mpv_client_api_version", missing);
    resolveMpv(library, found.create, "mpv_create", missing);
    resolveMpv(library, found.destroy, "mpv_destroy", missing);
    resolveMpv(library, found.initialize, "mpv_initialize", missing);
    resolveMpv(library, found.terminateDestroy, "mpv_terminate_destroy", missing);
    resolveMpv(library, found.setOptionString, "mpv_set_option_string", missing);
    resolveMpv(library, found.observeProperty, "mpv_observe_property", missing);
    resolveMpv(library, found.setWakeupCallback, "mpv_set_wakeup_callback", missing);
    resolveMpv(library, found.commandAsync, "mpv_command_async", missing);
    resolveMpv(library, found.getProperty, "mpv_get_property", missing);
    resolveMpv(library, found.setProperty, "mpv_set_property", missing);
    resolveMpv(library, found.waitEvent, "mpv_wait_event", missing);
    resolveMpv(library, found.errorString, "mpv_error_string", missing);
    resolveMpv(library, found.renderContextCreate, "mpv_render_context_create", missing);
    resolveMpv(library, found.renderContextSetUpdateCallback, "mpv_render_context_set_update_callback", missing);
    resolveMpv(library, found.renderContextRender, "mpv_render_context_render", missing);
    resolveMpv(library, found.renderContextUpdate, "mpv_render_context_update", missing);
    resolveMpv(library, found.renderContextFree, "mpv_render_context_free", missing);
    // Throwing here leaves the static table untouched, so callers do not get a table with null
    // entries.
    if (!missing.isEmpty())
        throw AppException(QStringLiteral("%1 lacks %2").arg(library.fileName(), missing.join(QStringLiteral(", "))));
    // The library stays loaded for the run: QLibrary's destructor does not unload it.
    functions = found;
    return functions;
}

} // namespace ltt::desktop
