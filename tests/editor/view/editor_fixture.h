#pragma once

#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/view/compact_blocks.h"
#include "editor/view/editor_widget.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include <ostream>

namespace ltt::editor {
// Readable failures: "[0, 1]:3".
void PrintTo(const Position& position, std::ostream* out);
void PrintTo(const Selection& selection, std::ostream* out);
} // namespace ltt::editor

namespace ltt::editor::testing {

Json blockJson(const QString& type, const QString& text, Json data = Json::object());
// Paragraph blocks of the given texts (UTF-8).
Json paragraphs(std::initializer_list<const char*> texts);

// An editor on screen (offscreen platform) with the keyboard.
class EditorFixture : public ::testing::Test {
protected:
    void open(Document document, QSize size = QSize(800, 600));
    void openBlocks(const Json& blocks, QSize size = QSize(800, 600)) { open(documentOf(blocks), size); }

    void caretAt(const Path& path, int offset);
    void select(const Path& path, int from, int to);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString& text);
    void settle();

    [[nodiscard]] const Node* node(const Path& path) const;
    [[nodiscard]] QString text(const Path& path) const;
    [[nodiscard]] QString blockType(const Path& path) const;
    // The viewport point at `offset` of the text of the block at `path`.
    [[nodiscard]] QPoint pointAt(const Path& path, int offset);

    std::unique_ptr<EditorState> state;
    std::unique_ptr<EditorWidget> editor;
};

} // namespace ltt::editor::testing
