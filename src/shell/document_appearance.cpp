/*
 * Each setter changes one field of the held appearance through update() and leaves the other field
 * as it was.
 */
#include "shell/document_appearance.h"

namespace ltt {

void DocumentAppearanceCubit::syncFontSize(double fontSize)
{
    update([fontSize](DocumentAppearance& s) { s.fontSize = fontSize; });
}

void DocumentAppearanceCubit::syncDefaultTextDirection(std::optional<AppTextDirection> direction)
{
    update([direction](DocumentAppearance& s) { s.defaultTextDirection = direction; });
}

} // namespace ltt

#include "moc_document_appearance.cpp"
