#pragma once

// What other features may call of the conversion and export.

#include "editor/convert/document_export.h"
#include "editor/convert/html_to_pdf_converter.h"
#include "editor/convert/link_host_chip.h"
#include "editor/convert/platform_converters.h"
