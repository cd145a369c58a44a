/*
 * Connects the instant-creation page to its route and supplies the panel the page uses for input.
 * The route's maker builds the page from a title, while makeCreationPanel() translates the page's
 * arguments into the panel's inputs and looks up the holders it works with.
 */
#include "app/instant_creation_page_install.h"

#include "creation/input/ui/virtual_human_creation_panel.h"
#include "creation/instant/ui/instant_creation_page.h"
#include "creation/templates/ai_article_template_bloc.h"
#include "shell/provided_holders.h"
#include "shell/route_table.h"
#include "virtual_humans/ai_virtual_human_bloc.h"

namespace ltt {

namespace {

// The page's input side is the virtual-human creation panel, over the page's own holders; a
// planned task's page hands it the task's settings so that it runs unattended.
QWidget* makeCreationPanel(const creation::CreationPanelArgs& args, QWidget* parent)
{
    creation::VirtualHumanCreationPanelInputs inputs;
    inputs.initialTopic = args.initialTopic;
    inputs.isPlannedTask = args.isPlannedTask;
    // Without a task these inputs keep their defaults, and only the topic, the planned flag and
    // the two callbacks come from the page.
    if (const creation::InstantCreationPageArgs* task = args.task) {
        inputs.virtualHumanId = task->virtualHumanId;
        inputs.creationConfigs = task->creationConfigs;
        inputs.webSearchEnabled = task->webSearchEnabled;
        inputs.imageGenerationEnabled = task->imageGenerationEnabled;
        inputs.imageGenerationSettings = task->imageGenerationSettings;
        inputs.templateId = task->templateId;
        inputs.domainId = task->domainId;
        inputs.subDomainId = task->subDomainId;
        inputs.trackId = task->trackId;
    }
    inputs.submitCreation = args.submitCreation;
    inputs.plannedRunFailed = args.failPlannedRun;
    creation::VirtualHumanCreationPanelServices services;
    // The lookup starts at the parent because the panel does not exist yet, so the parent must
    // already be placed where the holders can be found from it.
    services.virtualHumans = findHolder<virtual_humans::AIVirtualHumanBloc>(parent);
    services.templates = findHolder<templates::AIArticleTemplateBloc>(parent);
    return new creation::VirtualHumanCreationPanel(std::move(inputs), std::move(services), parent);
}

} // namespace

void installInstantCreationPage()
{
    routePages().instantCreation = [](const QString& title) { return creation::makeInstantCreationPage(title); };
    // Setting the factory builds nothing; a panel is made when the factory is called.
    creation::setCreationPanelFactory(makeCreationPanel);
}

} // namespace ltt
