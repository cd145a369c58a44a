#pragma once

// Readable failure messages for the model's value types.

#include "editor/core/selection.h"

#include <ostream>

namespace ltt::editor {

inline void PrintTo(const Position& position, std::ostream* out)
{
    *out << position.path.toString().toStdString() << ':' << position.offset;
}

inline void PrintTo(const Selection& selection, std::ostream* out)
{
    PrintTo(selection.start, out);
    *out << " - ";
    PrintTo(selection.end, out);
}

} // namespace ltt::editor
