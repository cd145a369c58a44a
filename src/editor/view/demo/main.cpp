// editor-demo: the block editor alone in a window, over a document JSON file.
//
//   editor-demo [document.json] [--dark] [--size 900x1200] [--screenshot out.png]
//               [--select "path:offset-path:offset"]
//
// Ctrl+S writes the document back to the file, Ctrl+T switches the theme. With --screenshot the
// window is painted once into the PNG and the program ends.

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "editor/view/editor_icons.h"
#include "editor/view/editor_widget.h"
#include "editor/view/floating_toolbar.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMainWindow>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

using namespace ltt;
using namespace ltt::editor;

namespace {

// A small action bar for the hovered block, so the wrapper can be seen working: add a
// paragraph below, and a grip.
QWidget* demoActions(const BlockActionContext& context, BlockActionState&, QWidget* parent, bool dark)
{
    auto* bar = new QWidget(parent);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 7, 0, 0);
    layout->setSpacing(0);
    const QColor icon = dark ? QColor(0xB0, 0xB6, 0xBE) : QColor(0x8F, 0x95, 0x9E);
    // Both buttons are built alike, but only "editor/add" gets a click handler; the grip is there
    // to be seen.
    for (const char* name : {"editor/add", "editor/drag_handle"}) {
        auto* button = new QToolButton(bar);
        button->setAutoRaise(true);
        button->setIcon(editorIcon(QString::fromLatin1(name), icon, QSize(16, 16)));
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(20, 20);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
        layout->addWidget(button);
        if (QLatin1String(name) == QLatin1String("editor/add")) {
            EditorWidget* editor = context.editor;
            // The id is kept and not the node: by the time of the click the block may be gone, so
            // the handler looks it up again and does nothing when it finds none. Naming the editor
            // as the receiver drops the connection when the editor is destroyed.
            const NodeId id = context.node->id();
            QObject::connect(button, &QToolButton::clicked, editor, [editor, id] {
                const Node* node = editor->state().document().nodeById(id);
                if (!node)
                    return;
                // The place right after the block among its siblings: a click on block 3 inserts
                // at 4, and the caret then goes to offset 0 of that new paragraph.
                const Path at = node->path().next();
                Transaction t = editor->state().transaction();
                t.insertNode(at, paragraphNode());
                t.setSelectionAfter(Selection::collapsed(at, 0));
                editor->state().apply(std::move(t));
                editor->setFocus();
            });
        }
    }
    // The bar is handed back unshown, so it takes its size here: two 20 pixel buttons side by side
    // under a 7 pixel top margin come to 40 by 27.
    bar->adjustSize();
    return bar;
}

BlockBuilderRegistry demoBuilders(bool dark)
{
    BlockBuilderRegistry registry = BlockBuilderRegistry::standard();
    for (const QString& type : registry.types()) {
        // The page and the table cells keep their standard builders, so they get no action bar.
        if (type == blocks::kPage || type == blocks::kTableCell)
            continue;
        // A copy of the standard builder with actions: the standard objects stay as they are.
        BlockBuilderPtr builder = registry.get(type)->copy();
        // The theme flag is copied into the function, which outlives this call. The icon colour
        // therefore stays as it was when the registry was made, and a theme switch has to set a
        // new registry.
        builder->actionBuilder = [dark](const BlockActionContext& c, BlockActionState& s, QWidget* p) {
            return demoActions(c, s, p, dark);
        };
        registry.set(type, builder);
    }
    return registry;
}

std::optional<Selection> parseSelection(const QString& text)
{
    // "0:2-1:4" or "0.1:0-0.1:3": dotted paths, offsets after ":".
    const QStringList ends = text.split(u'-');
    // "0:2-1:4" splits into "0:2" and "1:4". Any other number of pieces is refused, which also
    // rules out a minus sign inside an offset.
    if (ends.size() != 2)
        return std::nullopt;
    auto position = [](const QString& s) -> std::optional<Position> {
        const QStringList parts = s.split(u':');
        if (parts.size() != 2)
            return std::nullopt;
        std::vector<int> indexes;
        // "0.1:3" gives the indexes 0 and 1 with offset 3. A piece that is not a number reads as 0
        // and is not refused; whether the document has such a block is not checked here.
        for (const QString& i : parts[0].split(u'.'))
            indexes.push_back(i.toInt());
        return Position{Path(indexes), parts[1].toInt()};
    };
    const auto a = position(ends[0]);
    const auto b = position(ends[1]);
    if (!a || !b)
        return std::nullopt;
    return Selection{*a, *b};
}

} // namespace

// The selection, whole-block and typing options act once the window is shown, with or without a
// screenshot. The hover and menu options are read only in the screenshot step, so they do nothing
// without it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("editor-demo"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("document"), QStringLiteral("A document JSON file."));
    QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Start in the dark theme."));
    QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size, WxH."), QStringLiteral("size"),
                            QStringLiteral("900x1000"));
    QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Paint once into a PNG and quit."),
                                  QStringLiteral("file"));
    QCommandLineOption select(QStringLiteral("select"), QStringLiteral("Selection to show, path:offset-path:offset."),
                              QStringLiteral("selection"));
    QCommandLineOption typed(QStringLiteral("type"), QStringLiteral("Text to type at the selection before the screenshot."),
                             QStringLiteral("text"));
    QCommandLineOption hover(QStringLiteral("hover"), QStringLiteral("Point the mouse at x,y of the editor before the screenshot."),
                             QStringLiteral("point"));
    QCommandLineOption wholeBlock(QStringLiteral("whole-block"), QStringLiteral("Show the selection as whole blocks."));
    QCommandLineOption menu(QStringLiteral("menu"), QStringLiteral("Open the colour, highlight or link menu on the selection."),
                            QStringLiteral("color|highlight|link"));
    parser.addOptions({dark, size, screenshot, select, typed, hover, wholeBlock, menu});
    // Help and unknown options end the program inside this call, before a document is read or a
    // window made.
    parser.process(app);

    const QString file = parser.positionalArguments().value(0);
    // Stays in use when no file is named; a file that cannot be opened or parsed ends the program
    // with 1 instead of falling back to the blank document.
    Document document = blankDocument();
    if (!file.isEmpty()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "editor-demo: cannot open %s\n", qPrintable(file));
            return 1;
        }
        QString error;
        auto read = Document::fromJsonText(f.readAll(), &error);
        if (!read) {
            std::fprintf(stderr, "editor-demo: %s is not a document: %s\n", qPrintable(file), qPrintable(error));
            return 1;
        }
        document = std::move(*read);
    }

    // Declared before the window so that it is destroyed after it: the editor works on this state
    // through a pointer, and the window owns the editor once it is the central widget.
    EditorState state(std::move(document));
    QMainWindow window;
    auto* editor = new EditorWidget(&state);
    bool isDark = parser.isSet(dark);
    // Captures by reference, so each call reads the current value of the theme flag. It runs once
    // before the window is shown and again on every Ctrl+T.
    const auto applyTheme = [&] {
        EditorStyle style = EditorStyle::forTheme(isDark);
        // Room on the start side for the hover actions.
        style.padding = QMarginsF(56, 16, 56, 0);
        editor->setEditorStyle(style);
        editor->setBlockBuilders(demoBuilders(isDark));
        editor->setFloatingToolbarStyle(isDark ? FloatingToolbarStyle::dark() : FloatingToolbarStyle::light());
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, EditorStyle::forTheme(isDark).colors.background);
        window.setPalette(palette);
    };
    applyTheme();
    editor->setFooter(BlockMetrics::kFooterHeight, [](EditorWidget& e) {
        // A tap below the document: into a trailing empty paragraph, or a new one.
        EditorState& s = e.state();
        const Node& root = s.document().root();
        const Node* last = root.lastChild();
        Transaction t = s.transaction();
        // An empty last paragraph is reused and only the selection moves, so repeated taps do not
        // pile up blank blocks. A document without blocks has no last child and takes the other
        // branch.
        if (last && last->type() == blocks::kParagraph && last->hasText() && last->textLength() == 0) {
            t.setSelectionAfter(Selection::collapsed(last->path(), 0));
        } else {
            // The child count is the index just past the end: with three blocks the new one goes
            // in at 3, with none at 0.
            const Path at{root.childCount()};
            t.insertNode(at, paragraphNode());
            t.setSelectionAfter(Selection::collapsed(at, 0));
        }
        s.apply(std::move(t));
    });
    window.setCentralWidget(editor);
    window.setWindowTitle(file.isEmpty() ? QStringLiteral("editor-demo") : file);
    const QStringList wh = parser.value(size).split(u'x');
    // Each side falls back on its own: "800" gives 800 by 1000, and "x700" gives 900 by 700.
    // Missing, unreadable, zero and negative numbers all count as not given.
    window.resize(wh.value(0).toInt() > 0 ? wh.value(0).toInt() : 900, wh.value(1).toInt() > 0 ? wh.value(1).toInt() : 1000);

    auto* save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), &window);
    QObject::connect(save, &QShortcut::activated, &window, [&] {
        // A document started blank has no file name, so the shortcut has nowhere to write.
        if (file.isEmpty())
            return;
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(state.document().toJsonText(2));
    });
    auto* theme = new QShortcut(QKeySequence(QStringLiteral("Ctrl+T")), &window);
    QObject::connect(theme, &QShortcut::activated, &window, [&] {
        // The flag has to flip first, since applyTheme reads it.
        isDark = !isDark;
        applyTheme();
    });

    window.show();
    editor->setFocus();
    if (parser.isSet(select)) {
        // Text that does not parse leaves the selection as it was.
        if (auto selection = parseSelection(parser.value(select)))
            state.updateSelection(*selection);
    }
    if (parser.isSet(wholeBlock))
        state.setSelectionType(SelectionType::wholeBlock);
    if (parser.isSet(typed)) {
        // Comes after the selection options, because the text is meant to land at that selection.
        // Each character is sent as its own key press that carries text but no key code; sendEvent
        // returns only when the editor has handled it, so the event can live on the stack.
        for (const QChar c : parser.value(typed)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
        }
    }
    if (parser.isSet(screenshot)) {
        const QString out = parser.value(screenshot);
        QTimer::singleShot(200, &window, [&] {
            if (parser.isSet(hover)) {
                const QStringList xy = parser.value(hover).split(u',');
                // The point is in viewport coordinates, "120,80" being 120 across and 80 down; a
                // missing number counts as 0. The event goes to the viewport because that is the
                // widget of a scroll area that receives the mouse.
                const QPoint at(xy.value(0).toInt(), xy.value(1).toInt());
                QMouseEvent move(QEvent::MouseMove, at, editor->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
                QApplication::sendEvent(editor->viewport(), &move);
            }
            // Lets whatever the mouse move set off run and paint before a menu is opened.
            QApplication::processEvents();
            // Without the option the value is empty and matches none of the three words, so no
            // menu opens; an unknown word ends the same way.
            if (parser.value(menu) == QLatin1String("color"))
                editor->showColorMenu(ColorMenuMode::text);
            else if (parser.value(menu) == QLatin1String("highlight"))
                editor->showColorMenu(ColorMenuMode::background);
            else if (parser.value(menu) == QLatin1String("link"))
                editor->showLinkMenu();
            // Lets the menu's own pending events through, so that it is laid out before the window
            // is grabbed.
            QApplication::processEvents();
            const bool ok = window.grab().save(out);
            std::fprintf(stderr, "editor-demo: %s %s\n", ok ? "wrote" : "could not write", qPrintable(out));
            // Ends the event loop started below, and its code becomes the result of main: 0 when
            // the image was saved, 1 when not, so a script can tell.
            QApplication::exit(ok ? 0 : 1);
        });
    }
    return QApplication::exec();
}
