/*
 * Turns a view's stored JSON document into a one-line preview and builds a scroll area for lists
 * of views.
 */
#include "publish/page/view_rows.h"

#include "core/formatting.h"

#include <QScrollArea>

namespace ltt::publish {

// Text that does not parse gives an empty preview. The cut comes before simplified() collapses
// whitespace, so the result can be shorter than `length`.
QString viewPreviewText(const workspace::ViewEntity& view, int length)
{
    if (!view.content || view.content->isEmpty())
        return {};
    const Json document = parseJson(*view.content).value_or(Json(Json::value_t::discarded));
    return document.is_discarded() ? QString() : documentPlainText(document).left(length).simplified();
}

QScrollArea* makeViewScrollArea(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

} // namespace ltt::publish
