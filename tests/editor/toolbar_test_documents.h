#pragma once

// Documents for the toolbar's tests, written as the stored JSON.

#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "models/json.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ltt::editor::testing {

inline Json textBlock(const char* type, const Json& delta, Json data = Json::object(), Json children = Json::array())
{
    data["delta"] = delta;
    return {{"type", type}, {"data", data}, {"children", children}};
}

inline Json paragraphOf(const char* text, Json children = Json::array())
{
    return textBlock("paragraph", Json::array({{{"insert", text}}}), Json::object(), std::move(children));
}

inline Json emptyParagraph()
{
    return textBlock("paragraph", Json::array());
}

inline std::unique_ptr<EditorState> stateOf(const std::vector<Json>& blocks)
{
    Json children = Json::array();
    for (const Json& block : blocks)
        children.push_back(block);
    QString error;
    auto document = Document::fromJson(Json {{"document", {{"type", "page"}, {"children", children}}}}, &error);
    EXPECT_TRUE(document) << error.toStdString();
    return std::make_unique<EditorState>(document ? std::move(*document) : Document());
}

inline std::vector<Json> fiveParagraphs()
{
    return {paragraphOf("zero"), paragraphOf("one one"), paragraphOf("two two"), paragraphOf("three"),
            paragraphOf("four")};
}

} // namespace ltt::editor::testing
