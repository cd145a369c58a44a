#pragma once

// The hand-over of a task to create from other pages to the AI studio home: the value, and the
// home page's holder of it whose listeners (the tasks segment) follow every change.

#include "models/value_record.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ltt::studio {

struct QuickCreateTaskData {
    bool showDialog = false;
    std::optional<QString> title;
    std::optional<QString> description;

    LTT_FIELDS(QuickCreateTaskData, showDialog, title, description)
    friend bool operator==(const QuickCreateTaskData&, const QuickCreateTaskData&) = default;
};

class QuickCreateTaskController {
public:
    using Listener = std::function<void(const QuickCreateTaskData&)>;

    const QuickCreateTaskData& value() const { return m_value; }
    // An equal value does nothing; another is stored and handed to every listener in the order
    // they were added.
    void setValue(const QuickCreateTaskData& value);
    // showDialog true with no texts: the tasks segment opens the quick creation.
    void show();
    // showDialog false with no texts (the home's dismissQuickCreateTask).
    void dismiss();

    // The returned number removes the listener again.
    int addListener(Listener listener);
    void removeListener(int id);
    void removeAllListeners();

    QString toText() const;

private:
    QuickCreateTaskData m_value;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextId = 1;
    bool m_notifying = false;
};

} // namespace ltt::studio
