#pragma once

// Which collapsible sections of the creation screens are expanded. One object for the whole
// run: collapsing a section on one screen shows it collapsed on every other at its next
// rebuild. Never stored, so every start shows everything expanded.

namespace ltt::creation {

struct CreationSectionExpansion {
    bool domainPickerExpanded = true;
    bool configFormExpanded = true;
    bool templatePickerExpanded = true;

    static CreationSectionExpansion& instance();
};

} // namespace ltt::creation
