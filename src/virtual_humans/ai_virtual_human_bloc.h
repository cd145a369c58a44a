#pragma once

// The holder of the signed-in user's virtual humans and of what the virtual-human page shows
// (selectedIndex: -1 nothing chosen, -3 the create form, -4 the AI generation, 0 and up a list
// position). Handlers run concurrently: a second load does not wait for the first, and every
// emission copies the state current at that moment, so the last load to finish decides.

#include "core/state_holder.h"
#include "models/value_record.h"
#include "virtual_humans/virtual_human.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

namespace ltt::virtual_humans {

// The page's view codes.
inline constexpr int kNoSelection = -1;
inline constexpr int kCreateEntry = -3;
inline constexpr int kGenerateEntry = -4;

namespace ai_virtual_human_event {
struct Init {
    LTT_FIELDS_NAMED("AIVirtualHumanEvent.init")
    friend bool operator==(const Init&, const Init&) = default;
};
struct SetSelectedIndex {
    int selectedIndex = 0;
    LTT_FIELDS_NAMED("AIVirtualHumanEvent.setSelectedIndex", selectedIndex)
    friend bool operator==(const SetSelectedIndex&, const SetSelectedIndex&) = default;
};
struct InitWithIndex {
    int index = 0;
    LTT_FIELDS_NAMED("AIVirtualHumanEvent.initWithIndex", index)
    friend bool operator==(const InitWithIndex&, const InitWithIndex&) = default;
};
} // namespace ai_virtual_human_event

using AIVirtualHumanEvent = std::variant<ai_virtual_human_event::Init, ai_virtual_human_event::SetSelectedIndex,
                                         ai_virtual_human_event::InitWithIndex>;

struct AIVirtualHumanState {
    VirtualHumanList virtualHumans; // compared element by element, each by identity
    bool isLoading = false;
    bool hasError = false;
    std::optional<QString> errorMessage;
    // No event of this holder changes the six fields below; the forms that create and update
    // run their own requests and then reload.
    bool isUpdating = false;
    bool updateHasError = false;
    std::optional<QString> updateErrorMessage;
    bool isCreating = false;
    bool createHasError = false;
    std::optional<QString> createErrorMessage;
    int selectedIndex = kCreateEntry;

    // The persona at selectedIndex, or none for a view code or a position past the end.
    VirtualHumanPtr selected() const;

    LTT_FIELDS(AIVirtualHumanState, virtualHumans, isLoading, hasError, errorMessage, isUpdating, updateHasError,
               updateErrorMessage, isCreating, createHasError, createErrorMessage, selectedIndex)
    friend bool operator==(const AIVirtualHumanState&, const AIVirtualHumanState&) = default;
};

class AIVirtualHumanBloc : public Bloc<AIVirtualHumanEvent, AIVirtualHumanState> {
    Q_OBJECT
public:
    // Starts with the initial state and does nothing until an event arrives (the task runner
    // makes its own this way and adds init itself).
    explicit AIVirtualHumanBloc(QObject* parent = nullptr);

    // The holder a page provides: made and loading at once.
    static std::shared_ptr<AIVirtualHumanBloc> create();

Q_SIGNALS:
    // After each load has ended, whatever it did (tests and screens that wait for an answer).
    void loadFinished();

protected:
    void onEvent(const AIVirtualHumanEvent& event) override;

private:
    // Loads the list; a success selects `selectAfter`.
    QCoro::Task<> load(int selectAfter);
};

} // namespace ltt::virtual_humans
