/*
 * Offers blocks to insert while the user types a filter after "/". A character shortcut opens the
 * menu, a child of the viewport without focus: the text goes on into the document, and refresh
 * reads the filter back from the block, between the start position and the caret. Arrow keys,
 * Enter, Tab or the mouse choose an entry; activate then deletes the typed text, closes the menu
 * and runs the item's action, which looks up the caret block afresh. The menu closes once, through
 * activate or dismiss, and a flag turns away later calls to either.
 */
#include "editor/view/slash_menu.h"

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/core/paste_operations.h"
#include "editor/core/table_editing.h"
#include "editor/view/block_editing.h"
#include "editor/view/editor_hooks.h"
#include "editor/view/editor_icons.h"
#include "editor/view/editor_widget.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace ltt::editor {

namespace {

struct SlashMenuMetrics {
    int rowHeight = 36;
    int visibleRows = 8;
    int width = 260;
    int padding = 6;
    int gap = 6; // between the caret line and the menu
};
constexpr SlashMenuMetrics kSlashMenu;
// Characters typed past the last filter that matched before the menu gives up.
constexpr int kMissesBeforeClosing = 3;

// Both sides of a comparison go through this, so "Heading 1" and "heading1" are the same.
QString normalizedFilter(const QString& text)
{
    QString s = text.toLower();
    s.remove(u' ');
    return s;
}

// The block of a collapsed caret: none while text is selected or no caret stands.
const Node* caretBlock(const EditorState& state)
{
    const auto& sel = state.selection();
    if (!sel || !sel->isCollapsed())
        return nullptr;
    return state.document().nodeAtPath(sel->end.path);
}

// The caret block turns into `type` when it is empty; otherwise a new block of that type
// follows it and takes the caret.
SlashMenuItem::Action turnIntoOrInsert(QString type, Json attributes)
{
    // When the menu runs this, "/" and the filter are already deleted, so a line that held only
    // "/quote" has length 0 and is converted in place. The type and attributes are captured by
    // value because the action outlives this call.
    return [type, attributes](EditorWidget& editor, SlashMenu&) {
        EditorState& state = editor.state();
        const Node* node = caretBlock(state);
        if (!node || !node->hasText())
            return;
        if (node->textLength() == 0) {
            editing::turnInto(state, type, attributes);
            return;
        }
        const Path at = node->path().next();
        Transaction t = state.transaction();
        t.insertNode(at, Node::create(type, Delta(), attributes));
        t.setSelectionAfter(Selection::collapsed(at, 0));
        state.apply(std::move(t));
    };
}

Json levelAttributes(int level)
{
    Json a = Json::object();
    a[attrs::kLevel] = level;
    return a;
}

SlashMenuItemPtr item(const char* name, QStringList keywords, const char* icon, SlashMenuItem::Action action)
{
    // The label is looked up whenever it is asked for, not fixed when the static item list is
    // built.
    return std::make_shared<const SlashMenuItem>([n = QString::fromLatin1(name)] { return editorText(n); },
                                                 std::move(keywords), builtInSlashIcon(QString::fromLatin1(icon)),
                                                 std::move(action));
}

// Only an empty paragraph gives up its place. After any other block, an empty heading included,
// the rule and a new paragraph are added, so that the caret has a text line to stand on.
void insertDivider(EditorWidget& editor, SlashMenu&)
{
    EditorState& state = editor.state();
    const Node* node = caretBlock(state);
    if (!node)
        return;
    const Path path = node->path();
    Transaction t = state.transaction();
    if (node->type() == blocks::kParagraph && node->hasText() && node->textLength() == 0) {
        // The empty line becomes the rule, and the caret goes on below it.
        t.insertNode(path, dividerNode());
        // The insertion has pushed the empty paragraph from path to path.next(), for example from
        // [2] to [3].
        t.setSelectionAfter(Selection::collapsed(path.next(), 0));
    } else {
        // Later paths in a transaction count the earlier changes: from a block at [2], the rule
        // lands at [3] and the paragraph at [4].
        t.insertNode(path.next(), dividerNode());
        t.insertNode(path.next().next(), paragraphNode());
        t.setSelectionAfter(Selection::collapsed(path.next().next(), 0));
    }
    state.apply(std::move(t));
}

void insertTable(EditorWidget& editor, SlashMenu&)
{
    EditorState& state = editor.state();
    const Node* node = caretBlock(state);
    if (!node)
        return;
    const Path path = node->path();
    // An empty text block is replaced whatever its type; a block that cannot hold text stays, and
    // the table follows it.
    const bool replace = node->hasText() && node->textLength() == 0;
    const Path at = replace ? path : path.next();
    Transaction t = state.transaction();
    t.insertNode(at, makeTable(2, 2));
    // The table now stands at the old path, so the empty block is one further on.
    if (replace)
        t.deleteNodesAt(at.next());
    // The caret goes to the first child of the table's first child: a table at [2] gives [2, 0,
    // 0].
    t.setSelectionAfter(Selection::collapsed(at.child(0).child(0), 0));
    state.apply(std::move(t));
}

} // namespace

// ---- style -----------------------------------------------------------------------------------

SlashMenuStyle SlashMenuStyle::light()
{
    // Text and icons have the same colour selected or not, so only the row background marks the
    // selection.
    SlashMenuStyle s;
    s.backgroundColor = QColor(0xFF, 0xFF, 0xFF);
    s.itemTextColor = QColor(0x1F, 0x23, 0x29);
    s.itemIconColor = QColor(0x1F, 0x23, 0x29);
    s.selectedTextColor = QColor(0x1F, 0x23, 0x29);
    s.selectedIconColor = QColor(0x1F, 0x23, 0x29);
    s.selectedBackgroundColor = QColor(0xE8, 0xF7, 0xFD);
    s.unselectedLabelColor = QColor(0x33, 0x33, 0x33);
    s.dividerColor = QColor(0x00, 0xBC, 0xF0);
    s.linkBorderColor = QColor(0x00, 0xBC, 0xF0);
    s.invalidLinkColor = QColor(0xE5, 0x39, 0x35);
    s.buttonColor = QColor(0x00, 0xBC, 0xF0);
    s.buttonTextColor = QColor(0x33, 0x33, 0x33);
    s.buttonIconColor = QColor(0x33, 0x33, 0x33);
    s.buttonBorderColor = QColor(0x00, 0xBC, 0xF0);
    s.tabIndicatorColor = QColor(0x00, 0xBC, 0xF0);
    return s;
}

SlashMenuStyle SlashMenuStyle::dark()
{
    // Unlike in the light style, the selected row also turns its text and icon white.
    SlashMenuStyle s;
    s.backgroundColor = QColor(0x2D, 0x31, 0x37);
    s.itemTextColor = QColor(0xE3, 0xE6, 0xEA);
    s.itemIconColor = QColor(0xE3, 0xE6, 0xEA);
    s.selectedTextColor = QColor(0xFF, 0xFF, 0xFF);
    s.selectedIconColor = QColor(0xFF, 0xFF, 0xFF);
    s.selectedBackgroundColor = QColor(0x3A, 0x40, 0x48);
    s.unselectedLabelColor = QColor(0xBB, 0xC3, 0xCD);
    s.dividerColor = QColor(0x3A, 0x3F, 0x44);
    s.linkBorderColor = QColor(0x3A, 0x3F, 0x44);
    s.invalidLinkColor = QColor(0xE5, 0x39, 0x35);
    s.buttonColor = QColor(0x00, 0xBC, 0xF0);
    s.buttonTextColor = QColor(0xFF, 0xFF, 0xFF);
    s.buttonIconColor = QColor(0xFF, 0xFF, 0xFF);
    s.buttonBorderColor = QColor(0x00, 0xBC, 0xF0);
    s.tabIndicatorColor = QColor(0x00, 0xBC, 0xF0);
    return s;
}

// ---- items -----------------------------------------------------------------------------------

SlashMenuItem::SlashMenuItem(Name name, QStringList keywords, IconBuilder icon, Action action)
    : m_name(std::move(name)), m_keywords(std::move(keywords)), m_icon(std::move(icon)), m_action(std::move(action))
{
}

// The filter may stand anywhere in a keyword or the name, not just at the start: "list" finds the
// bulleted, numbered and checkbox entries. A filter of spaces alone normalises to empty and
// matches everything.
bool SlashMenuItem::matches(const QString& filter) const
{
    const QString f = normalizedFilter(filter);
    if (f.isEmpty())
        return true;
    for (const QString& keyword : m_keywords) {
        if (normalizedFilter(keyword).contains(f))
            return true;
    }
    return normalizedFilter(name()).contains(f);
}

void SlashMenuItem::paintIcon(QPainter& painter, const QRectF& rect, bool selected, const SlashMenuStyle& style) const
{
    if (m_icon)
        m_icon(painter, rect, selected, style);
}

void SlashMenuItem::run(EditorWidget& editor, SlashMenu& menu) const
{
    if (m_action)
        m_action(editor, menu);
}

SlashMenuItem::IconBuilder builtInSlashIcon(const QString& iconName)
{
    return [iconName](QPainter& painter, const QRectF& rect, bool selected, const SlashMenuStyle& style) {
        paintEditorIcon(painter, rect, iconName, selected ? style.selectedIconColor : style.itemIconColor);
    };
}

// `build` may return null to call the insertion off before anything changes. `replace` decides
// whether the new block takes the place of the caret block; without that function the new block
// goes below.
SlashMenuItem::Action insertOneBlockAction(std::function<NodePtr(EditorWidget&)> build,
                                           std::function<bool(EditorWidget&, const Node&)> replace)
{
    return [build, replace](EditorWidget& editor, SlashMenu&) {
        EditorState& state = editor.state();
        const auto selection = state.selection();
        const Node* block = caretBlock(state);
        if (!block || !block->hasText())
            return;
        NodePtr node = build(editor);
        if (!node)
            return;
        const Path path = block->path();
        Transaction t = state.transaction();
        if (replace && replace(editor, *block)) {
            t.insertNode(path, std::move(node));
            t.deleteNodesAt(path.next());
        } else {
            t.insertNode(path.next(), std::move(node));
        }
        // The dereference holds because caretBlock finds a block only when there is a selection.
        // After a replacement the same path leads to the new block.
        t.setSelectionAfter(*selection);
        state.apply(std::move(t));
    };
}

const SlashMenuItems& standardSlashMenuItems()
{
    // Built on first use and shared from then on. The order here is the order in the menu, since
    // filtering keeps it.
    static const SlashMenuItems items = [] {
        SlashMenuItems list;
        list.push_back(item("text", {QStringLiteral("text")}, "slash/text", turnIntoOrInsert(blocks::kParagraph, Json::object())));
        // The keyword is one string despite its comma: it normalises to "heading1,h1", and both
        // "h1" and "heading1" are found inside it.
        list.push_back(item("heading1", {QStringLiteral("heading 1, h1")}, "toolbar/h1",
                            turnIntoOrInsert(blocks::kHeading, levelAttributes(1))));
        list.push_back(item("heading2", {QStringLiteral("heading 2, h2")}, "toolbar/h2",
                            turnIntoOrInsert(blocks::kHeading, levelAttributes(2))));
        list.push_back(item("heading3", {QStringLiteral("heading 3, h3")}, "toolbar/h3",
                            turnIntoOrInsert(blocks::kHeading, levelAttributes(3))));
        list.push_back(item("image", {QStringLiteral("image")}, "selection_menu/image",
                            insertOneBlockAction([](EditorWidget&) { return imageNode(QString()); },
                                                 [](EditorWidget&, const Node& block) { return block.textLength() == 0; })));
        list.push_back(item("bulletedList",
                            {QStringLiteral("bulleted list"), QStringLiteral("list"), QStringLiteral("unordered list")},
                            "toolbar/bulleted_list", turnIntoOrInsert(blocks::kBulletedList, Json::object())));
        list.push_back(item("numberedList",
                            {QStringLiteral("numbered list"), QStringLiteral("list"), QStringLiteral("ordered list")},
                            "toolbar/numbered_list", turnIntoOrInsert(blocks::kNumberedList, Json::object())));
        Json unchecked = Json::object();
        unchecked[attrs::kChecked] = false;
        list.push_back(item("checkbox",
                            {QStringLiteral("todo list"), QStringLiteral("list"), QStringLiteral("checkbox list")},
                            "slash/checkbox", turnIntoOrInsert(blocks::kTodoList, unchecked)));
        list.push_back(item("quote", {QStringLiteral("quote"), QStringLiteral("refer")}, "toolbar/quote",
                            turnIntoOrInsert(blocks::kQuote, Json::object())));
        list.push_back(item("divider", {QStringLiteral("horizontal rule"), QStringLiteral("divider")}, "editor/divider",
                            insertDivider));
        list.push_back(item("table", {QStringLiteral("table")}, "slash/table", insertTable));
        return list;
    }();
    return items;
}

// The handler answers false without a selection, in a read-only editor and on blocks without text,
// which leaves "/" to the next entry. After true the typed character is not inserted, so
// openSlashMenu is told through insertSlash whether the slash is wanted.
CharacterShortcut slashCommand(SlashMenuItems items, SlashMenuStyle style, bool insertSlash)
{
    return CharacterShortcut(QStringLiteral("show the slash menu"), QStringLiteral("/"),
                             [items = std::move(items), style, insertSlash](EditorWidget& editor) {
                                 const auto& sel = editor.state().selection();
                                 if (!sel || !editor.state().isEditable())
                                     return false;
                                 const Node* node = editor.state().document().nodeAtPath(sel->end.path);
                                 if (!node || !node->hasText())
                                     return false;
                                 editor.openSlashMenu(items, style, insertSlash);
                                 return true;
                             });
}

const CharacterShortcut& standardSlashCommand()
{
    // One shared object: copies of it in different lists compare equal through the common handler
    // pointer.
    static const CharacterShortcut command = slashCommand(standardSlashMenuItems(), SlashMenuStyle::light(), true);
    return command;
}

// ---- the menu --------------------------------------------------------------------------------

SlashMenu::SlashMenu(EditorWidget& editor, SlashMenuItems items, SlashMenuStyle style, Position start, bool withSlash)
    : QWidget(editor.viewport()), m_editor(editor), m_items(std::move(items)), m_style(style), m_start(std::move(start)),
      m_withSlash(withSlash)
{
    // The focus must stay with the editor, or the typed filter would no longer reach the document.
    setFocusPolicy(Qt::NoFocus);
    // Lets the pointer select rows with no button pressed.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
    m_visible = m_items;
}

SlashMenu::~SlashMenu() = default;

// False tells the caller that the menu no longer applies; nothing is hidden here. For "abc /he"
// with the caret at 7, the start is 4 and the filter runs from 5, giving "he".
bool SlashMenu::refresh()
{
    if (m_dismissed)
        return false;
    const auto& sel = m_editor.state().selection();
    if (!sel || !sel->isCollapsed() || sel->end.path != m_start.path)
        return false;
    const Node* node = m_editor.state().document().nodeAtPath(m_start.path);
    if (!node || !node->hasText())
        return false;
    const QString& text = node->plainText();
    // The "/" may have been deleted meanwhile; the length test comes first so that at() is not
    // called past the end.
    const bool slash = m_start.offset < text.size() && text.at(m_start.offset) == u'/';
    if (m_withSlash && !slash)
        return false;
    const int filterStart = m_start.offset + (m_withSlash ? 1 : 0);
    if (sel->end.offset < filterStart)
        return false;
    const QString filter = text.mid(filterStart, sel->end.offset - filterStart);
    if (filter.contains(u'\n'))
        return false;
    // Must come before the test below, which reads the match list and the miss count updated here.
    applyFilter(filter);
    if (m_visible.empty() && (m_missedCharacters >= kMissesBeforeClosing || filter.endsWith(u' ')))
        return false;
    return true;
}

void SlashMenu::applyFilter(const QString& filter)
{
    // Only typing on from the last filter adds a miss. If nothing matches "hez", then "hez",
    // "hezz" and "hezzz" count 1, 2 and 3, and refresh gives up. Deleting a character or repeating
    // the same filter does not raise a running count, and a match sets it back to 0.
    const bool grew = filter.size() > m_filter.size() && filter.startsWith(m_filter);
    m_filter = filter;
    SlashMenuItems visible;
    for (const auto& entry : m_items) {
        if (entry && entry->matches(filter))
            visible.push_back(entry);
    }
    if (visible.empty())
        m_missedCharacters = grew ? m_missedCharacters + 1 : std::max(1, m_missedCharacters);
    else
        m_missedCharacters = 0;
    // The lists compare by item pointer: while the same items match, the selection and the scroll
    // position stay where the user put them.
    if (visible != m_visible) {
        m_visible = std::move(visible);
        m_selected = 0;
        m_scroll = 0;
    }
    // The height follows the number of matches, so the place is worked out again.
    reposition();
    update();
}

void SlashMenu::select(int index)
{
    if (m_visible.empty())
        return;
    const int n = int(m_visible.size());
    // Wraps at both ends. Adding n is needed because -1 % 11 is -1 in C++: with 11 entries, -1
    // becomes 10 and 11 becomes 0.
    m_selected = ((index % n) + n) % n;
    ensureSelectedVisible();
    update();
}

void SlashMenu::ensureSelectedVisible()
{
    // Scrolls by the least amount: going from scroll 0 to entry 10 gives 10 - 8 + 1 = 3, so
    // entries 3 to 10 show.
    if (m_selected < m_scroll)
        m_scroll = m_selected;
    else if (m_selected >= m_scroll + kSlashMenu.visibleRows)
        m_scroll = m_selected - kSlashMenu.visibleRows + 1;
}

bool SlashMenu::handleKey(QKeyEvent* event)
{
    // Keypad Enter carries KeypadModifier, which must not count as a held modifier.
    const Qt::KeyboardModifiers m = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        select(m_selected - 1);
        return true;
    case Qt::Key_Down:
        select(m_selected + 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (m != Qt::NoModifier)
            return false;
        // With no match, Enter closes the menu and is still passed on by the false result, while
        // Tab is used up.
        if (m_visible.empty()) {
            dismiss();
            return event->key() == Qt::Key_Tab;
        }
        activate(m_selected);
        return true;
    case Qt::Key_Escape:
        dismiss();
        return true;
    default:
        return false;
    }
}

void SlashMenu::activate(int index)
{
    if (index < 0 || index >= int(m_visible.size()) || m_dismissed)
        return;
    // Holds its own reference, since m_visible may be rebuilt before the item runs.
    const SlashMenuItemPtr chosen = m_visible[size_t(index)];
    EditorState& state = m_editor.state();
    // The "/" and the filter go first, so the item finds the block as it was before.
    if (const auto& sel = state.selection(); sel && sel->end.path == m_start.path) {
        if (const Node* node = state.document().nodeAtPath(m_start.path); node && sel->end.offset > m_start.offset) {
            // Deletes from the start to the caret, 3 characters for "/he". A menu opened without a
            // slash starts at the filter itself.
            Transaction t = state.transaction();
            t.deleteText(*node, m_start.offset, sel->end.offset - m_start.offset);
            t.setSelectionAfter(Selection::collapsed(m_start));
            // Keeps this deletion from joining the undo step of the typing before it.
            t.setHistoryGrouping(HistoryGrouping::startNew);
            state.apply(std::move(t));
        }
    }
    // Set before the signal and the action, so a dismiss or activate called from either returns at
    // once. The menu is still used after the signal, so a receiver must not delete it on the spot.
    m_dismissed = true;
    hide();
    Q_EMIT dismissed();
    chosen->run(m_editor, *this);
}

void SlashMenu::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    hide();
    Q_EMIT dismissed();
}

void SlashMenu::reposition()
{
    const auto caret = m_editor.caretRect();
    if (!caret)
        return;
    // At least one row remains for the text shown when nothing matches. Eleven matches show 8
    // rows: 8 * 36 + 2 * 6 = 300 pixels.
    const int rows = std::max(1, std::min(kSlashMenu.visibleRows, int(m_visible.size())));
    const QSize size(kSlashMenu.width, rows * kSlashMenu.rowHeight + 2 * kSlashMenu.padding);
    resize(size);
    const QRect area = m_editor.viewport()->rect();
    int x = int(caret->left()) - 8;
    // The inner max keeps the upper bound from falling below 4 in a narrow viewport, as std::clamp
    // requires. In a viewport 600 wide, x is at most 336.
    x = std::clamp(x, 4, std::max(4, area.width() - size.width() - 4));
    const int below = int(caret->bottom()) + kSlashMenu.gap;
    const int above = int(caret->top()) - kSlashMenu.gap - size.height();
    const QRectF doc = m_editor.visibleDocumentRect();
    // Below is preferred, also when neither side has space. In a viewport 500 high, with the caret
    // from 400 to 420 and a menu of 300, below would end at 726, so the menu goes above, at 94.
    const bool room = below + size.height() <= area.height() || above < 0;
    const qreal offset = m_editor.scrollOffset();
    if (room) {
        m_alignment = SlashMenuAlignment::topLeft;
        move(x, below);
        // Viewport position plus scroll offset. It records the top edge here and the bottom edge
        // in the other branch, the edge that faces the caret.
        m_verticalOffset = below + offset;
    } else {
        m_alignment = SlashMenuAlignment::bottomLeft;
        move(x, above);
        m_verticalOffset = above + size.height() + offset;
    }
    Q_UNUSED(doc);
}

int SlashMenu::itemAt(const QPoint& point) const
{
    const int row = (point.y() - kSlashMenu.padding) / kSlashMenu.rowHeight;
    // Integer division rounds toward zero: y = 3 gives (3 - 6) / 36 = 0, so the top padding needs
    // its own test.
    if (point.y() < kSlashMenu.padding || row < 0 || row >= kSlashMenu.visibleRows)
        return -1;
    const int index = m_scroll + row;
    return index < int(m_visible.size()) ? index : -1;
}

void SlashMenu::mouseMoveEvent(QMouseEvent* event)
{
    const int index = itemAt(event->position().toPoint());
    if (index >= 0 && index != m_selected) {
        // Set directly rather than through select: the row under the pointer is already visible
        // and needs no scrolling.
        m_selected = index;
        update();
    }
}

void SlashMenu::mousePressEvent(QMouseEvent* event)
{
    const int index = itemAt(event->position().toPoint());
    if (index >= 0)
        activate(index);
    event->accept();
}

void SlashMenu::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120 units and moves one row; turning up is positive and lowers m_scroll.
    // The selection stays put and may leave the visible rows until the next arrow key brings it
    // back.
    const int steps = event->angleDelta().y() / 120;
    const int maxScroll = std::max(0, int(m_visible.size()) - kSlashMenu.visibleRows);
    m_scroll = std::clamp(m_scroll - steps, 0, maxScroll);
    update();
    event->accept();
}

void SlashMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A soft edge instead of a shadow: the menu is a child of the editor, not a window.
    QColor edge = m_style.itemTextColor;
    edge.setAlphaF(0.12);
    p.setPen(QPen(edge, 1));
    p.setBrush(m_style.backgroundColor);
    p.drawRoundedRect(box, 8, 8);

    QFont font = m_editor.editorStyle().text.normal.font();
    // A fixed size, so that the text fits the fixed row height whatever size the editor uses.
    font.setPixelSize(14);
    p.setFont(font);
    if (m_visible.empty()) {
        QColor hint = m_style.itemTextColor;
        hint.setAlphaF(0.5);
        p.setPen(hint);
        p.drawText(QRectF(kSlashMenu.padding + 12, kSlashMenu.padding, width() - 2 * kSlashMenu.padding - 12, kSlashMenu.rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   editorText(QStringLiteral("slashMenuNoResults")));
        return;
    }
    const QFontMetricsF fm(font);
    for (int row = 0; row < kSlashMenu.visibleRows; ++row) {
        const int index = m_scroll + row;
        if (index >= int(m_visible.size()))
            break;
        const auto& entry = m_visible[size_t(index)];
        const bool selected = index == m_selected;
        const QRectF r(kSlashMenu.padding, kSlashMenu.padding + row * kSlashMenu.rowHeight, width() - 2 * kSlashMenu.padding, kSlashMenu.rowHeight);
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_style.selectedBackgroundColor);
            p.drawRoundedRect(r, 6, 6);
        }
        const QRectF iconBox(r.left() + 8, r.center().y() - 12, 24, 24);
        QColor frame = selected ? m_style.selectedIconColor : m_style.itemIconColor;
        frame.setAlphaF(0.16);
        p.setPen(QPen(frame, 1));
        // Without this the frame would be filled with the brush left from the selection or the
        // menu background.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(iconBox.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        entry->paintIcon(p, iconBox.adjusted(4, 4, -4, -4), selected, m_style);
        p.setPen(selected ? m_style.selectedTextColor : m_style.itemTextColor);
        // At a width of 260 the row ends at 254 and the icon box at 38, so the text runs from 50
        // to 246; longer names are elided.
        const QRectF textRect(iconBox.right() + 12, r.top(), r.right() - iconBox.right() - 20, r.height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(entry->name(), Qt::ElideRight, textRect.width()));
    }
}

} // namespace ltt::editor

#include "moc_slash_menu.cpp"
