/*
 * Gives the editor tests a live EditorWidget on its own EditorState, with helpers to drive and
 * read it. open() has to come first, as it creates both objects. Input then goes to the widget as
 * key events, while caretAt and select set the selection on the state directly; node, text and
 * blockType read the result back from the document.
 */
#include "editor_fixture.h"

#include "editor/core/block_types.h"
#include "editor/view/document_layout.h"

#include <QKeyEvent>

namespace ltt::editor {

// GoogleTest finds PrintTo through the argument's namespace, so these overloads must stay in
// ltt::editor and not move to the testing namespace.
void PrintTo(const Position& position, std::ostream* out)
{
    *out << position.path.toString().toStdString() << ":" << position.offset;
}

void PrintTo(const Selection& selection, std::ostream* out)
{
    PrintTo(selection.start, out);
    *out << " → ";
    PrintTo(selection.end, out);
}

} // namespace ltt::editor

namespace ltt::editor::testing {

Json blockJson(const QString& type, const QString& text, Json data)
{
    Json block = Json::object();
    block["type"] = toStd(type);
    block["text"] = toStd(text);
    block["data"] = std::move(data);
    return block;
}

Json paragraphs(std::initializer_list<const char*> texts)
{
    Json blocks = Json::array();
    for (const char* t : texts)
        blocks.push_back(blockJson(QStringLiteral("paragraph"), QString::fromUtf8(t)));
    return blocks;
}

void EditorFixture::open(Document document, QSize size)
{
    // The widget holds a raw pointer to the state, so the old widget must be destroyed before the
    // assignment below frees the old state.
    editor.reset();
    state = std::make_unique<EditorState>(std::move(document));
    state->setHistoryGroupingInterval(0);
    editor = std::make_unique<EditorWidget>(state.get());
    editor->resize(size);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    editor->activateWindow();
    editor->setFocus();
    QApplication::setActiveWindow(editor.get());
    settle();
}

void EditorFixture::caretAt(const Path& path, int offset)
{
    state->updateSelection(Selection::collapsed(path, offset));
}

void EditorFixture::select(const Path& path, int from, int to)
{
    state->updateSelection(Selection::single(path, from, to));
}

void EditorFixture::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    // Sent by hand: QTest maps only some keys to text and asserts on the others.
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(editor.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, k, modifiers);
    QApplication::sendEvent(editor.get(), &release);
}

void EditorFixture::type(const QString& text)
{
    for (const QChar c : text) {
        // ASCII letters share their upper case value with the Qt key codes, so "a" is sent as
        // 0x41, which is Qt::Key_A. Other characters such as "中" get key 0 and arrive only through
        // the event's text.
        const int code = c == u' ' ? int(Qt::Key_Space) : (c.unicode() < 128 ? int(c.toUpper().unicode()) : 0);
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor.get(), &release);
    }
}

void EditorFixture::settle()
{
    QApplication::processEvents();
    // The second pass handles events that were posted while the first one ran.
    QApplication::processEvents();
}

const Node* EditorFixture::node(const Path& path) const
{
    return state->document().nodeAtPath(path);
}

QString EditorFixture::text(const Path& path) const
{
    const Node* n = node(path);
    return n ? n->plainText() : QStringLiteral("<none>");
}

QString EditorFixture::blockType(const Path& path) const
{
    const Node* n = node(path);
    return n ? n->type() : QStringLiteral("<none>");
}

QPoint EditorFixture::pointAt(const Path& path, int offset)
{
    // caretRect answers in document coordinates; the result is converted to the viewport's, where
    // mouse events are sent. With no rectangle the test fails and gets a null point.
    const auto rect = editor->documentLayout().caretRect(Position{path, offset});
    EXPECT_TRUE(rect.has_value());
    if (!rect)
        return {};
    return editor->documentToViewport(*rect).center().toPoint();
}

} // namespace ltt::editor::testing
