/*
 * Hands out the one expansion state that lives until program exit.
 */
#include "creation/input/creation_section_expansion.h"

namespace ltt::creation {

CreationSectionExpansion& CreationSectionExpansion::instance()
{
    static CreationSectionExpansion expansion;
    return expansion;
}

} // namespace ltt::creation
