/*
 * Builds blocks as stored JSON and turns a list of them into an editor state. The paragraph
 * helpers go through storedTextBlock, which puts the text's delta into the block's data;
 * stateOfBlocks then sets the blocks under a page node and parses them with Document::fromJson.
 */
#pragma once

// Documents for the toolbar's tests, written as the stored JSON.

#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "models/json.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ltt::editor::testing {

inline Json storedTextBlock(const char* type, const Json& delta, Json data = Json::object(), Json children = Json::array())
{
    // Replaces any "delta" the caller passed in data; data is a copy, so the caller's object stays
    // as it was.
    data["delta"] = delta;
    return {{"type", type}, {"data", data}, {"children", children}};
}

inline Json storedParagraph(const char* text, Json children = Json::array())
{
    return storedTextBlock("paragraph", Json::array({{{"insert", text}}}), Json::object(), std::move(children));
}

inline Json storedEmptyParagraph()
{
    return storedTextBlock("paragraph", Json::array());
}

inline std::unique_ptr<EditorState> stateOfBlocks(const std::vector<Json>& blocks)
{
    Json children = Json::array();
    for (const Json& block : blocks)
        children.push_back(block);
    QString error;
    auto document = Document::fromJson(Json {{"document", {{"type", "page"}, {"children", children}}}}, &error);
    EXPECT_TRUE(document) << error.toStdString();
    // After a failed parse the test is already marked failed; an empty Document still gives
    // callers a state they can dereference.
    return std::make_unique<EditorState>(document ? std::move(*document) : Document());
}

inline std::vector<Json> storedFiveParagraphs()
{
    return {storedParagraph("zero"), storedParagraph("one one"), storedParagraph("two two"), storedParagraph("three"),
            storedParagraph("four")};
}

} // namespace ltt::editor::testing
