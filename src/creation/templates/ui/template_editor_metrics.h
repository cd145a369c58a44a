#pragma once

// The sizes the template editor and its dialogs keep.

namespace ltt::templates {

struct TemplateEditorMetrics {
    static constexpr double kOpenerBoxShare = 0.7;  // the picker's box: 70 % of the window each way
    static constexpr double kEditorMaxShare = 0.8;  // what the editor asks for at most
    static constexpr int kIconBox = 72;
    static constexpr int kIconFont = 32;
    static constexpr int kNameLimit = 200;
    static constexpr int kTextLimit = 400;
    static constexpr int kCardRadius = 12;
    static constexpr int kCardPadding = 20;
    static constexpr int kKeyPointDialogWidth = 600;
    static constexpr double kKeyPointDialogHeightShare = 0.6;
    static constexpr int kIconPickerWidth = 400;
    static constexpr int kIconPickerHeight = 500;
    static constexpr int kIconColumns = 8;
    static constexpr int kIconSpacing = 12;
    static constexpr int kAiDialogWidth = 800;
    static constexpr double kAiDialogHeightShare = 0.7;
};

} // namespace ltt::templates
