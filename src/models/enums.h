#pragma once

// Enumerations shared across features. Feature-specific ones live with their features.

#include "models/enum_codec.h"
#include "models/errors.h"

namespace ltt {

LTT_ENUM(IntegrationMode, release, unitTest, integrationTest)

// Planned tasks travel with their camelCase names and read an unknown text as scheduled.
LTT_ENUM(TaskStatus, scheduled, inProgress, completed, failed, paused, timeout, cancelled)
LTT_ENUM_WIRE(TaskStatus, plainName)

// The image engine travels as its text form, "ImageEngine.stepsCipher".
LTT_ENUM(ImageEngine, stepsCipher, volcEngine)
LTT_ENUM_WIRE(ImageEngine, textForm)

LTT_ENUM(LayoutDirection, ltrLayout, rtlLayout)

LTT_ENUM(ThemeModeEntity, System, Light, Dark)

// The block option menu of the editor.
LTT_ENUM(OptionAction, delete_, duplicate, turnInto, moveUp, moveDown, color, divider, align)

// Translation key of an option's label; a divider has none.
inline QString optionActionDescriptionKey(OptionAction action)
{
    switch (action) {
    case OptionAction::delete_: return QStringLiteral("document.plugins.optionAction.delete");
    case OptionAction::duplicate: return QStringLiteral("document.plugins.optionAction.duplicate");
    case OptionAction::turnInto: return QStringLiteral("document.plugins.optionAction.turnInto");
    case OptionAction::moveUp: return QStringLiteral("document.plugins.optionAction.moveUp");
    case OptionAction::moveDown: return QStringLiteral("document.plugins.optionAction.moveDown");
    case OptionAction::color: return QStringLiteral("document.plugins.optionAction.color");
    case OptionAction::align: return QStringLiteral("document.plugins.optionAction.align");
    case OptionAction::divider: break;
    }
    throw UnsupportedError(QStringLiteral("Divider does not have description"));
}

LTT_ENUM(TableOptionAction, addAfter, addBefore, delete_, duplicate, clear, bgColor)

inline QString tableOptionActionDescriptionKey(TableOptionAction action)
{
    static const char* const keys[] = {"document.plugins.table.addAfter", "document.plugins.table.addBefore",
                                       "document.plugins.table.delete", "document.plugins.table.duplicate",
                                       "document.plugins.table.clear", "document.plugins.table.bgColor"};
    return QString::fromLatin1(keys[int(action)]);
}

} // namespace ltt
