/*
 * Builds the result card from a snapshot of the page's data and keeps its creation current through
 * the page's agent. The card is made first, then subscribed to the agent's states, from which only
 * changes to the creation it opened with are passed on. Without an agent the card keeps its first
 * content.
 */
#include "app/finished_creation_view_install.h"

#include "creation/instant/ai_agent_bloc.h"
#include "creation/instant/instant_creation_page_state.h"
#include "creation/instant/ui/finished_creation_view.h"
#include "market/result_edit/result_output_card.h"

#include <QPointer>

namespace ltt {

QWidget* makeFinishedCreationView(creation::InstantCreationPageState& page, QWidget* parent)
{
    const creation::InstantCreationPageData& data = page.data();
    market::ResultInputs inputs;
    inputs.textChunks = data.textChunks;
    inputs.callRecord = data.callRecord.value_or(creation::QdwIMAiCardCallRecord {});
    inputs.creation = data.openCreation;
    market::ResultViewServices services;
    services.agent = page.agent();
    services.user = page.userBloc();
    auto* card = new market::ResultOutputCard(std::move(inputs), std::move(services), parent);
    if (creation::AIAgentBloc* agent = page.agent()) {
        // Read from the page's data because the inputs have been moved into the card. Without an
        // open creation the id is empty and every later state is ignored.
        const QString id = data.openCreation ? data.openCreation->id : QString();
        // Shared because the lambda is const and its copies must agree on what was last shown.
        auto shown = std::make_shared<std::optional<creation::QdwIMAiRagCreation>>(data.openCreation);
        QPointer<market::ResultOutputCard> guard(card);
        agent->subscribe(card, [guard, id, shown](const creation::AIAgentState& state) {
            if (!guard || id.isEmpty() || !state.openRagCreation || state.openRagCreation->id != id)
                return;
            // A state that changed something else carries an equal creation, so the card is not
            // set again.
            if (*shown == state.openRagCreation)
                return;
            *shown = state.openRagCreation;
            guard->setCreation(state.openRagCreation);
        });
    }
    return card;
}

void installFinishedCreationView()
{
    creation::setFinishedCreationViewBuilder(
        [](creation::InstantCreationPageState& page, QWidget* parent) { return makeFinishedCreationView(page, parent); });
}

} // namespace ltt
