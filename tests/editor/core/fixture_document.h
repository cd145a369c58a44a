/*
 * Supplies one JSON text and a function that reads it anew on each call, so a test can change the
 * document it gets without affecting another test. The text serves in two ways: as the exact
 * content a written document is compared with, and as a tree whose blocks tests look up by index.
 * The order of members and the order of blocks therefore both matter.
 */
#pragma once

// A document with every block type and every inline attribute the editor knows, plus an
// unknown block type, unknown attributes, nulls and members in an unusual order.

#include "editor/core/document.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace ltt::editor::fixtures {

// Tests rely on positions in the top-level list: 0 is the five-letter "Title", 3 the bullet with a
// nested bullet at {3, 0}, 12 the image, and 13 the table. The table's cells go row by row, so
// {13, 3} is column 1 of row 1. The last block has to stay an empty paragraph. New blocks are
// least disruptive just before that one. Line breaks and indentation between members are free,
// because the round trip compares a parsed and dumped form, but moving a member, such as the
// "children" ahead of "type" in the unknown block, changes what is tested.
inline constexpr char kEveryBlockDocument[] = R"json({
  "document": {
    "type": "page",
    "data": {},
    "children": [
      {"type": "heading", "data": {"level": 1, "delta": [{"insert": "Title"}]}},
      {"type": "heading", "data": {"delta": [{"insert": "Sub"}], "level": 2, "textDirection": "auto"}},
      {"type": "paragraph", "data": {"delta": [
        {"insert": "plain "},
        {"insert": "bold", "attributes": {"bold": true}},
        {"insert": " "},
        {"insert": "italic", "attributes": {"italic": true}},
        {"insert": " "},
        {"insert": "under", "attributes": {"underline": true}},
        {"insert": " "},
        {"insert": "strike", "attributes": {"strikethrough": true}},
        {"insert": " "},
        {"insert": "code", "attributes": {"code": true}},
        {"insert": " "},
        {"insert": "link", "attributes": {"href": "https://example.com/a"}},
        {"insert": " "},
        {"insert": "red", "attributes": {"font_color": "0xfff44336"}},
        {"insert": " "},
        {"insert": "mark", "attributes": {"bg_color": "0x4cffeb3b"}},
        {"insert": " "},
        {"insert": "font", "attributes": {"font_family": "Noto Serif"}}
      ], "align": "center", "bgColor": "them_color_tint3"}},
      {"type": "bulleted_list", "data": {"delta": [{"insert": "bullet one"}]}, "children": [
        {"type": "bulleted_list", "data": {"delta": [{"insert": "nested bullet"}]}}
      ]},
      {"type": "bulleted_list", "data": {"delta": [{"insert": "bullet two"}]}},
      {"type": "numbered_list", "data": {"delta": [{"insert": "first"}]}},
      {"type": "numbered_list", "data": {"delta": [{"insert": "second"}]}},
      {"type": "todo_list", "data": {"checked": false, "delta": [{"insert": "to do"}]}},
      {"type": "todo_list", "data": {"checked": true, "delta": [{"insert": "done"}]}},
      {"type": "quote", "data": {"delta": [{"insert": "quoted"}]}},
      {"type": "divider", "data": {}},
      {"type": "code", "data": {"delta": [{"insert": "let x = 1;\nx += 2;"}], "language": "rust"}},
      {"type": "image", "data": {"url": "https://cdn.example.com/p.png", "width": 320, "height": null, "align": "center"}},
      {"type": "table", "data": {"rowsLen": 2, "colsLen": 2, "colDefaultWidth": 160, "rowDefaultHeight": 40, "colMinimumWidth": 40}, "children": [
        {"type": "table/cell", "data": {"colPosition": 0, "rowPosition": 0, "width": 160}, "children": [{"type": "paragraph", "data": {"delta": [{"insert": "h1"}]}}]},
        {"type": "table/cell", "data": {"colPosition": 1, "rowPosition": 0, "width": 160}, "children": [{"type": "paragraph", "data": {"delta": [{"insert": "h2"}]}}]},
        {"type": "table/cell", "data": {"colPosition": 0, "rowPosition": 1, "width": 160}, "children": [{"type": "paragraph", "data": {"delta": [{"insert": "c1"}]}}]},
        {"type": "table/cell", "data": {"colPosition": 1, "rowPosition": 1, "width": 160}, "children": [{"type": "paragraph", "data": {"delta": [{"insert": "c2"}]}}]}
      ]},
      {"type": "callout", "data": {"delta": [{"insert": "note"}], "icon": "💡", "bgColor": "theme_default_color", "align": null}},
      {"type": "toggle_list", "data": {"delta": [{"insert": "toggle"}], "collapsed": true}},
      {"type": "outline", "data": {}},
      {"children": [], "type": "mystery_block", "data": {"payload": {"nested": [1, 2.5, null]}}, "version": 3},
      {"type": "ai_assistant", "data": {"title": "AI改文", "inputText": "", "resultText": "", "isProcessing": false,
        "isCompleted": false, "hasError": false,
        "selectionBackup": {"selection": {"start": {"path": [2], "offset": 0}, "end": {"path": [2], "offset": 4}}, "text": "plai"},
        "nodeScenario": "selectedText"}},
      {"type": "ai_image_generator", "data": {"title": "AI生图", "prompt": "", "engineType": "stepfun", "resolution": "square_512",
        "useSuperResolution": false, "status": "idle"}},
      {"type": "paragraph", "data": {"delta": []}}
    ]
  }
})json";

// The fixture, read.
inline Document everyBlockDocument()
{
    QString error;
    auto document = Document::fromJsonText(QByteArray(kEveryBlockDocument), &error);
    // EXPECT rather than ASSERT, because the ASSERT macros leave with a plain return and so work
    // only in functions that return void. The reader's message goes into the test output.
    EXPECT_TRUE(document) << error.toStdString();
    // Moves the document out of the local optional, so the caller gets the tree that was read and
    // owns it.
    return std::move(*document);
}

} // namespace ltt::editor::fixtures
