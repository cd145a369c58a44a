#pragma once

// Pieces every publish form control is built from: the caption over a field and the rows of a
// floating option list.

#include "publish/model/dropdown_item_model.h"
#include "publish/controls/floating_option_list.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace ltt {
class AppText;
}

namespace ltt::publish {

// The 16 px one-line caption in a box of the label width, cut with an ellipsis.
[[nodiscard]] AppText* makeFieldCaption(const QString& text, int width, QWidget* parent);

// The line under a field that says why the last validation refused its value: 12 px in the
// error red, hidden while it has no text.
[[nodiscard]] QColor fieldErrorColor();
[[nodiscard]] AppText* makeFieldErrorLine(QWidget* parent);
void setFieldErrorLine(AppText* line, const QString& text);

// A row per item: matching when the typed text is in its label (any letter case), selected when
// its id is the first selected one's.
[[nodiscard]] std::vector<FloatingOptionRow> optionRows(const DropdownItems& items, const QString& typed,
                                                        const DropdownItems& selection);

// Closes an open floating list; safe from inside the list's own click.
void dismissFloatingList(QPointer<FloatingOptionList>& list);

} // namespace ltt::publish
