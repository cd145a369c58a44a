/*
 * Reduces a node tree to nested JSON so that two documents can be compared while details the
 * caller did not name in ShapeOptions are ignored. The node overload recurses through the
 * children, and the document overload starts it at the root and keeps just the list below, so the
 * page's own attributes do not count.
 */
#pragma once

// A comparable summary of a document: block types, chosen attributes, and texts as runs with
// chosen marks. Codec round trips are checked on it.

#include "editor/core/document.h"

#include <set>
#include <string>

namespace ltt::editor::testing {

struct ShapeOptions {
    std::set<std::string> marks;
    std::set<std::string> attributes;
};

inline Json shapeOf(const Node& node, const ShapeOptions& options)
{
    Json shape = Json::object();
    shape["type"] = toStd(node.type());
    for (const std::string& key : options.attributes) {
        // A null attribute counts as absent, so dropping one in a round trip makes no difference.
        if (node.hasAttribute(key) && !node.attribute(key).is_null())
            shape[key] = node.attribute(key);
    }
    if (const Delta* delta = node.delta()) {
        Json runs = Json::array();
        for (const TextRun& run : delta->runs()) {
            Json marks = Json::object();
            for (const std::string& key : options.marks) {
                if (run.hasAttribute(key))
                    marks[key] = run.attribute(key);
            }
            // Runs that differ only in marks not asked for are joined: with just "bold" chosen,
            // italic "a" and plain "b" become one run "ab".
            if (!runs.empty() && runs.back()["marks"] == marks) {
                runs.back()["text"] = runs.back()["text"].get<std::string>() + toStd(run.text);
            } else {
                runs.push_back(Json{{"text", toStd(run.text)}, {"marks", marks}});
            }
        }
        shape["runs"] = runs;
    }
    Json children = Json::array();
    for (const NodePtr& child : node.children())
        children.push_back(shapeOf(*child, options));
    if (!children.empty())
        shape["children"] = children;
    return shape;
}

inline Json shapeOf(const Document& document, const ShapeOptions& options)
{
    return shapeOf(document.root(), options)["children"];
}

} // namespace ltt::editor::testing
