#pragma once

// What the virtual humans offer the other features (creation, planned tasks, the task runner,
// studios): the persona records and the list holder, the memory documents with their holder and uploads,
// the profile's labels, and the abilities' client, list holder and studio mount holder.

#include "virtual_humans/ai_virtual_human_bloc.h"
#include "virtual_humans/capability_api.h"
#include "virtual_humans/capability_member.h"
#include "virtual_humans/memory_bloc.h"
#include "virtual_humans/memory_document.h"
#include "virtual_humans/memory_upload.h"
#include "virtual_humans/profile_field_labels.h"
#include "virtual_humans/soft_capability_cubit.h"
#include "virtual_humans/studio_soft_capability_cubit.h"
#include "virtual_humans/virtual_human.h"
