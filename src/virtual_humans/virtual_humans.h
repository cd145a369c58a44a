#pragma once

// What the virtual humans offer the other features (creation, planned tasks, the task runner,
// studios): the persona records and the list holder, the memory documents with their holder and uploads,
// and the profile's labels.

#include "virtual_humans/ai_virtual_human_bloc.h"
#include "virtual_humans/memory_bloc.h"
#include "virtual_humans/memory_document.h"
#include "virtual_humans/memory_upload.h"
#include "virtual_humans/profile_field_labels.h"
#include "virtual_humans/virtual_human.h"
