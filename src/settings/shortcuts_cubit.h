#pragma once

// The keyboard-shortcut page's holder: the shortcuts with the stored choices applied, sorted by
// key, and their saving and reset.

#include <utility> // std::exchange in core/stream.h

#include "core/state_holder.h"
#include "editor/view/shortcuts.h"
#include "models/enum_codec.h"
#include "models/value_record.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace ltt::settings {

class ShortcutCatalogue;
class ShortcutsService;

LTT_ENUM(ShortcutsStatus, initial, updating, success, failure)

struct ShortcutsState {
    editor::CommandShortcutList commandShortcutEvents;
    ShortcutsStatus status = ShortcutsStatus::initial;
    QString error;

    // Lists compare record by record (the same objects).
    friend bool operator==(const ShortcutsState&, const ShortcutsState&) = default;
};
// "ShortcutsState(commandShortcutEvents: [key: command, …], status: ShortcutsStatus.success, error: )"
QString textForm(const ShortcutsState& state);
// This overload must not hide the records' text form from code in this namespace.
using ltt::textForm;

class ShortcutsCubit : public StateHolder<ShortcutsState> {
    Q_OBJECT
public:
    // Loads at once.
    ShortcutsCubit(std::shared_ptr<ShortcutsService> service, ShortcutCatalogue& catalogue, QObject* parent = nullptr);

    ShortcutCatalogue& catalogue() const { return m_catalogue; }

    QCoro::Task<void> load();
    // Saves the list after a shortcut's command was replaced.
    QCoro::Task<void> updateShortcut();
    // Writes the defaults and loads them.
    QCoro::Task<void> resetToDefault();

private:
    void emitWith(ShortcutsStatus status, QString error = {});

    std::shared_ptr<ShortcutsService> m_service;
    ShortcutCatalogue& m_catalogue;
};

} // namespace ltt::settings
