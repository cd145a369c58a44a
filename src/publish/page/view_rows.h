#pragma once

// What the grid and the list of views share: the start of a view's text and their scroll view.

#include "workspace/view_entity.h"

class QScrollArea;
class QWidget;

namespace ltt::publish {

// The plain text of the view's document, cut at `length` characters; empty when the list
// carries no document for it.
QString viewPreviewText(const workspace::ViewEntity& view, int length);

// A frameless vertical scroll view that resizes its content to its width.
QScrollArea* makeViewScrollArea(QWidget* parent);

} // namespace ltt::publish
