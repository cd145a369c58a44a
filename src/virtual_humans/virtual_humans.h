#pragma once

// What the virtual humans offer the other features (creation, planned tasks, the task runner,
// studios): the persona records and the list holder, and the profile's labels.

#include "virtual_humans/ai_virtual_human_bloc.h"
#include "virtual_humans/profile_field_labels.h"
#include "virtual_humans/virtual_human.h"
