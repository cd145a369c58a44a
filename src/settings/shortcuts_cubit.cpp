/*
 * Moves the shortcut list between the stored file, the catalogue and the listeners of the state.
 * An operation emits updating, awaits the service and ends in success or failure; load() also
 * writes the stored commands into the catalogue's live records. The state points to those same
 * records, so a command replaced in one is already in the list that updateShortcut() saves.
 */
#include "settings/shortcuts_cubit.h"

#include "core/logging.h"
#include "core/translator.h"
#include "settings/shortcut_catalogue.h"
#include "settings/shortcuts_service.h"

#include <QPointer>

#include <algorithm>

namespace ltt::settings {

QString textForm(const ShortcutsState& state)
{
    QStringList shortcuts;
    for (const editor::CommandShortcutPtr& shortcut : state.commandShortcutEvents)
        shortcuts << (shortcut ? shortcut->key() + QStringLiteral(": ") + shortcut->command() : QStringLiteral("null"));
    // One arg() call fills the three places in a single pass, so a percent sign in a command or in
    // the error is not taken for a placeholder.
    return QStringLiteral("ShortcutsState(commandShortcutEvents: [%1], status: %2, error: %3)")
        .arg(shortcuts.join(QStringLiteral(", ")), enumTextForm(state.status), state.error);
}

ShortcutsCubit::ShortcutsCubit(std::shared_ptr<ShortcutsService> service, ShortcutCatalogue& catalogue, QObject* parent)
    : StateHolder(ShortcutsState {}, parent), m_service(std::move(service)), m_catalogue(catalogue)
{
    load();
}

// Leaves the list alone, which updateShortcut() relies on: it emits updating first and reads the
// list from the state afterwards. Without an error argument an earlier error is cleared.
void ShortcutsCubit::emitWith(ShortcutsStatus status, QString error)
{
    update([&](ShortcutsState& state) {
        state.status = status;
        state.error = std::move(error);
    });
}

QCoro::Task<void> ShortcutsCubit::load()
{
    // The cubit can be destroyed during the wait; the coroutine then resumes without its object
    // and must not touch a member.
    QPointer<ShortcutsCubit> self = this;
    emitWith(ShortcutsStatus::updating);
    const auto entries = co_await m_service->getShortcuts();
    if (!self)
        co_return;
    if (!entries.ok()) {
        logError(QStringLiteral("[Shortcuts] loading the stored shortcuts failed:"), entries.error().message);
        emitWith(ShortcutsStatus::failure, translate(QStringLiteral("settings.shortcuts.couldNotLoadErrorMsg")));
        co_return;
    }
    editor::CommandShortcutList& list = m_catalogue.shortcuts();
    applyStoredShortcuts(list, entries.value());
    // Records with equal keys keep their order. Keys compare by character code, so "Z" comes
    // before "a".
    std::stable_sort(list.begin(), list.end(),
                     [](const editor::CommandShortcutPtr& a, const editor::CommandShortcutPtr& b) { return a->key() < b->key(); });
    emitState(ShortcutsState {list, ShortcutsStatus::success, {}});
}

QCoro::Task<void> ShortcutsCubit::updateShortcut()
{
    QPointer<ShortcutsCubit> self = this;
    emitWith(ShortcutsStatus::updating);
    const Status saved = co_await m_service->saveShortcuts(state().commandShortcutEvents);
    if (!self)
        co_return;
    if (!saved.ok()) {
        logError(QStringLiteral("[Shortcuts] saving the shortcuts failed:"), saved.error().message);
        emitWith(ShortcutsStatus::failure, translate(QStringLiteral("settings.shortcuts.couldNotSaveErrorMsg")));
        co_return;
    }
    emitWith(ShortcutsStatus::success);
}

// The live records change only in load(), from the file just written, so a failed write leaves
// them as they were.
QCoro::Task<void> ShortcutsCubit::resetToDefault()
{
    QPointer<ShortcutsCubit> self = this;
    emitWith(ShortcutsStatus::updating);
    const Status saved = co_await m_service->saveShortcuts(m_catalogue.defaults());
    if (!self)
        co_return;
    if (!saved.ok()) {
        logError(QStringLiteral("[Shortcuts] writing the default shortcuts failed:"), saved.error().message);
        emitWith(ShortcutsStatus::failure, translate(QStringLiteral("settings.shortcuts.couldNotSaveErrorMsg")));
        co_return;
    }
    co_await load();
}

} // namespace ltt::settings

#include "moc_shortcuts_cubit.cpp"
