/*
 * Points the block-editor component's hooks at the application's texts and colours. The hooks read
 * the translator and the theme whenever the component asks, so neither is copied at install time.
 */
#include "editor/editor_registrations.h"

#include "core/translator.h"
#include "editor/core/block_types.h"
#include "editor/core/node.h"
#include "editor/core/table_editing.h"
#include "editor/view/block_color.h"
#include "editor/view/editor_hooks.h"
#include "kit/theme.h"

namespace ltt::editor {

void installEditorTranslations()
{
    setEditorTranslator([](const QString& key) -> std::optional<QString> {
        if (!Translator::instance().contains(key))
            return std::nullopt;
        return translate(key);
    });
}

std::optional<QColor> resolveThemeColor(const Node& node, const QString& colorId)
{
    const AppColors& colors = appColors();
    // Covers tint values 0 to 8; a tenth tint would need a larger bound.
    for (int i = 0; i < 9; ++i) {
        if (colorId == tintColorId(RovezTint(i)))
            return colors.tint(RovezTint(i));
    }
    if (colorId == QLatin1String(kThemeDefaultColorId))
        return node.type() == blocks::kCallout ? colors.calloutBackground : QColor(Qt::transparent);
    if (colorId == QLatin1String(kTableCellDefaultColorId))
        return colors.tableCellDefault;
    return std::nullopt;
}

void installArticleEditorRegistrations()
{
    installEditorTranslations();
    addTextBlockType(blocks::kCallout);
    addTextBlockType(blocks::kTable);
    QStringList& carried = carriedOverInlineAttributes();
    // The list is process-wide and this runs for each article page, so the check keeps the
    // attribute from being added again.
    if (!carried.contains(QLatin1String(attrs::kFontFamily)))
        carried.append(QString::fromLatin1(attrs::kFontFamily));
    setBlockColorHook(resolveThemeColor);
}

} // namespace ltt::editor
