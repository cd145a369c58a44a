#pragma once

namespace ltt::tasks::planned {

// Puts PlannedCreationPage behind "/planned_creation".
void installPlannedCreationPage();

} // namespace ltt::tasks::planned
