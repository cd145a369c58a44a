#pragma once

// What the rest of the application uses of the article templates: the records, the back-end
// calls and the store that each page needing templates makes for itself. Creations and planned
// tasks refer to a template by its id.

#include "creation/templates/ai_article_template_bloc.h"
#include "creation/templates/article_template.h"
#include "creation/templates/article_template_service.h"
