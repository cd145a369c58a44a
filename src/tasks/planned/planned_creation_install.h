#pragma once

namespace ltt::tasks::planned {

// Puts PlannedCreationPage behind "/planned_creation" and has its new and stored tasks open in
// the task editor dialog.
void installPlannedCreationPage();

} // namespace ltt::tasks::planned
