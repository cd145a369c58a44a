#pragma once

// Documents from compact JSON children: [{"type": "paragraph", "text": "…"}, …] (text becomes the
// delta), so tables of cases stay readable. Shared by the editor widget's and the editor pages' tests.

#include "editor/core/document.h"

#include <gtest/gtest.h>

#include <string>

namespace ltt::editor::testing {

inline Json expandCompactBlock(const Json& block)
{
    Json node = Json::object();
    node["type"] = block.value("type", "paragraph");
    Json data = block.value("data", Json::object());
    if (block.contains("text")) {
        Json delta = Json::array();
        const std::string text = block["text"].get<std::string>();
        if (!text.empty())
            delta.push_back({{"insert", text}});
        data["delta"] = delta;
    }
    node["data"] = data;
    if (block.contains("children")) {
        Json children = Json::array();
        for (const auto& child : block["children"])
            children.push_back(expandCompactBlock(child));
        node["children"] = children;
    }
    return node;
}

inline Document documentOf(const Json& blocks)
{
    Json children = Json::array();
    for (const auto& block : blocks)
        children.push_back(expandCompactBlock(block));
    Json root = {{"document", {{"type", "page"}, {"data", Json::object()}, {"children", children}}}};
    QString error;
    auto document = Document::fromJson(root, &error);
    EXPECT_TRUE(document.has_value()) << error.toStdString();
    return document ? std::move(*document) : blankDocument();
}

} // namespace ltt::editor::testing
