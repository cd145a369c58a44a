#pragma once

#include "editor/convert/html_to_pdf_converter.h"

#include <QByteArray>

#include <vector>

namespace ltt::convert {

// What Qt's PDF writer leaves for us: it rounds the page box to whole points, writes no form
// fields, and its text maps name a glyph by the first character the font gives it, so shared
// glyphs come out as Kangxi radicals (文 copied as ⽂), ligatures as "ﬁ" and spaces as tabs.
// This pass sets every page box to exact A4, adds one check-box field (with its drawn
// appearance) per entry and maps those characters back. Throws ExportError for bytes that are
// no PDF.
QByteArray finishPdfPages(const QByteArray& pdf, const std::vector<PdfCheckboxField>& fields);

} // namespace ltt::convert
