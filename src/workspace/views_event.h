#pragma once

// The events of ViewListBloc, a closed union ("ViewsEvent.loadViews()").

#include "models/value_record.h"
#include "workspace/document_entity.h"
#include "workspace/view_entity.h"

#include <map>
#include <optional>
#include <variant>

namespace ltt::workspace {

namespace views_event {

struct Initial {
    LTT_FIELDS_NAMED("ViewsEvent.initial")
    friend bool operator==(const Initial&, const Initial&) = default;
};

struct LoadViews {
    LTT_FIELDS_NAMED("ViewsEvent.loadViews")
    friend bool operator==(const LoadViews&, const LoadViews&) = default;
};

struct CreateView {
    std::optional<QString> viewType;
    std::optional<QString> content; // editor document JSON
    QString title;
    // False for a view made without the user (a planned task's article): the user's selection,
    // and with it the open editor, stays where it is.
    bool select = true;
    LTT_FIELDS_NAMED("ViewsEvent.createView", viewType, content, title, select)
    friend bool operator==(const CreateView&, const CreateView&) = default;
};

struct CopyView {
    QString viewID;
    LTT_FIELDS_NAMED("ViewsEvent.copyView", viewID)
    friend bool operator==(const CopyView&, const CopyView&) = default;
};

struct DeleteView {
    ViewEntity viewEntity;
    LTT_FIELDS_NAMED("ViewsEvent.deleteView", viewEntity)
    friend bool operator==(const DeleteView&, const DeleteView&) = default;
};

struct RefreshView {
    ViewEntity viewEntity;
    LTT_FIELDS_NAMED("ViewsEvent.refreshView", viewEntity)
    friend bool operator==(const RefreshView&, const RefreshView&) = default;
};

// The values an update carries: "isSelected" (any value), "name" (text), "document" (a row).
using ViewUpdateValue = std::variant<std::monostate, bool, QString, DocumentEntity>;
using ViewUpdateData = std::map<QString, ViewUpdateValue>;

struct UpdateView {
    ViewEntity viewEntity;
    ViewUpdateData data;
    LTT_FIELDS_NAMED("ViewsEvent.updateView", viewEntity, data)
    friend bool operator==(const UpdateView&, const UpdateView&) = default;
};

struct ClearAfterPublished {
    ViewEntity viewEntity;
    LTT_FIELDS_NAMED("ViewsEvent.clearAfterPublished", viewEntity)
    friend bool operator==(const ClearAfterPublished&, const ClearAfterPublished&) = default;
};

// A view that left the list for its publish and went out nowhere: it takes its place among the
// loaded views again.
struct ReturnUnpublished {
    ViewEntity viewEntity;
    LTT_FIELDS_NAMED("ViewsEvent.returnUnpublished", viewEntity)
    friend bool operator==(const ReturnUnpublished&, const ReturnUnpublished&) = default;
};

} // namespace views_event

using ViewsEvent = std::variant<views_event::Initial, views_event::LoadViews, views_event::CreateView, views_event::CopyView,
                                views_event::DeleteView, views_event::RefreshView, views_event::UpdateView,
                                views_event::ClearAfterPublished, views_event::ReturnUnpublished>;

} // namespace ltt::workspace
