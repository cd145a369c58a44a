/*
 * Installs the virtual-human page by filling the route table's entry and the page's part slots
 * with factories. Each factory allocates a new widget whenever it is called, so installing builds
 * no widgets itself.
 */
#include "virtual_humans/ui/virtual_humans_install.h"

#include "shell/route_table.h"
#include "virtual_humans/ui/memory_section.h"
#include "virtual_humans/ui/virtual_human_creation_dialog.h"
#include "virtual_humans/ui/virtual_human_profile_form.h"
#include "virtual_humans/ui/virtual_human_page.h"

namespace ltt::virtual_humans {

void installVirtualHumans()
{
    routePages().virtualHumans = [] { return new VirtualHumanPage; };
    VirtualHumanPageParts& parts = virtualHumanPageParts();
    parts.memorySection = [](const QString& id) { return new VirtualHumanMemorySection(id); };
    parts.createForm = [] { return new VirtualHumanCreateForm; };
    parts.generationPanel = [] { return new VirtualHumanCreationDialog; };
    // `done` arrives by value and is moved on into the form, which spares a second copy of the
    // callback.
    parts.editForm = [](const VirtualHumanPtr& human, int index, std::function<void()> done) {
        return new VirtualHumanEditForm(human, index, std::move(done));
    };
}

} // namespace ltt::virtual_humans
