#pragma once

// Fixed places in the start-up order where features put their own steps.
//
//   StartupSteps::addFactory(StartupSlot::documentPush,
//                            [] { return std::make_unique<ArticleSyncTask>(); });
//
// A factory is called once per launch, after the registry holds the launch's services, and may
// answer null to leave its slot empty for that launch (for instance when nobody is signed in).
// In the core, like startup_task.h, so a feature registers without linking the application
// module; the application's composition root calls the feature's install function once per
// process, before the first launch.

#include "core/startup_task.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ltt {

LTT_ENUM(StartupSlot,
         documentPush,   // after connectivity, before browser information
         dataCollection, // after the auto-updater feed, before the task runner
         taskRunner)     // the last step

class StartupSteps {
public:
    using Factory = std::function<std::unique_ptr<StartupTask>(const StartupContext&)>;

    static void addFactory(StartupSlot slot, Factory factory)
    {
        factories()[slot].push_back(std::move(factory));
    }
    // Convenience for factories that ignore the context.
    static void addFactory(StartupSlot slot, std::function<std::unique_ptr<StartupTask>()> factory)
    {
        addFactory(slot, Factory([factory = std::move(factory)](const StartupContext&) { return factory(); }));
    }

    // The slot's steps for one launch, in registration order.
    static std::vector<std::unique_ptr<StartupTask>> make(StartupSlot slot, const StartupContext& context)
    {
        std::vector<std::unique_ptr<StartupTask>> steps;
        for (const auto& factory : factories()[slot]) {
            if (auto step = factory(context))
                steps.push_back(std::move(step));
        }
        return steps;
    }

    static void clearFactories() { factories().clear(); }

private:
    static std::map<StartupSlot, std::vector<Factory>>& factories()
    {
        static std::map<StartupSlot, std::vector<Factory>> table;
        return table;
    }
};

} // namespace ltt
