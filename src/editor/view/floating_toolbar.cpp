/*
 * Builds, places and paints the bar of formatting buttons that accompanies a text selection. Item
 * definitions pair a visibility test with a widget builder; rebuild() runs the tests against the
 * editor's current selection, lays out the resulting widgets from left to right and sizes the bar.
 * placeAt() relies on that size, so it has to come second. A click hands the editor to the item's
 * action, which edits blocks or calls the editor for inline attributes and menus. Separator
 * positions travel from rebuild() to paintEvent() in a dynamic property.
 */
#include "editor/view/floating_toolbar.h"

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/view/block_editing.h"
#include "editor/view/editor_hooks.h"
#include "editor/view/editor_icons.h"
#include "editor/view/editor_widget.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ltt::editor {

namespace {

constexpr int kButtonSize = 28;
constexpr int kButtonGap = 2;
constexpr int kSidePadding = 4;
constexpr int kSeparatorWidth = 9;
constexpr int kSelectionGap = 8;  // between the bar and the text it stays clear of
constexpr int kEdgeGap = 4;       // between the bar and the viewport's edges

// Normalizing puts the start before the end, so a selection dragged backwards gives the same
// blocks. The result is empty without a selection. The pointers refer to nodes of the current
// document, so use them before applying a change and do not keep them.
std::vector<const Node*> touchedBlocks(EditorWidget& editor)
{
    const auto& sel = editor.state().selection();
    if (!sel)
        return {};
    return editor.state().document().nodesInSelection(sel->normalized());
}

// The block at the normalized start speaks for the whole selection in the active states and
// toggles of block items. Null without a selection, so callers check it.
const Node* startBlock(EditorWidget& editor)
{
    const auto& sel = editor.state().selection();
    return sel ? editor.state().document().nodeAtPath(sel->normalized().start.path) : nullptr;
}

// Every run of the selected text carries the attribute (with the value true when `truthy`).
bool allRunsHave(EditorWidget& editor, const char* key, bool truthy)
{
    const auto& sel = editor.state().selection();
    if (!sel || sel->isCollapsed())
        return false;
    // Only the first and last blocks are cut by the selection's offsets. From offset 3 in block A
    // to offset 5 in block C, the ranges are A from 3 to its end, the whole of B, and C from 0 to
    // 5.
    const Selection n = sel->normalized();
    bool any = false;
    for (const Node* node : editor.state().document().nodesInSelection(n)) {
        if (!node->delta() || node->textLength() == 0)
            continue;
        const Path p = node->path();
        const int from = p == n.start.path ? n.start.offset : 0;
        const int to = p == n.end.path ? n.end.offset : node->textLength();
        // A selection that starts at the very end of a block, or ends at offset 0 of one, covers
        // no text there, so that block has no say in the result.
        if (from >= to)
            continue;
        for (const TextRun& run : node->delta()->runs(from, to)) {
            // Without this flag a selection over empty blocks would pass the loop unopposed and
            // show the button as active.
            any = true;
            const Json& v = run.attribute(key);
            // Flags such as bold must be boolean true, so a stored false counts as absent.
            // Attributes with a free value, such as a colour or a link, need only be present.
            if (v.is_null() || (truthy && !(v.is_boolean() && v.get<bool>())))
                return false;
        }
    }
    return any;
}

// Keeps its own copy of the style but a reference to the editor, which must therefore outlive the
// button. The active state is not stored: it is worked out at each paint.
class ToolbarButton : public QAbstractButton {
public:
    ToolbarButton(EditorWidget& editor, const FloatingToolbarStyle& style, QWidget* parent, QString icon,
                  std::function<bool(EditorWidget&)> isActive)
        : QAbstractButton(parent), m_editor(editor), m_style(style), m_icon(std::move(icon)), m_isActive(std::move(isActive))
    {
        setFixedSize(kButtonSize, kButtonSize);
        setCursor(Qt::PointingHandCursor);
        // Clicking must not take the keyboard focus from the editor, whose selection the action
        // works on.
        setFocusPolicy(Qt::NoFocus);
        // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse()
        // check in paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QColor hover = m_style.iconColor;
            hover.setAlphaF(0.10);
            p.setPen(Qt::NoPen);
            p.setBrush(hover);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
        const bool active = m_isActive && m_isActive(m_editor);
        // The 20 pixel icon is centred in the 28 pixel button, hence the offset of 4.
        paintEditorIcon(p, QRectF(4, 4, 20, 20), m_icon, active ? m_style.activeColor : m_style.iconColor);
    }

private:
    EditorWidget& m_editor;
    FloatingToolbarStyle m_style;
    QString m_icon;
    std::function<bool(EditorWidget&)> m_isActive;
};

// Wraps the parts of a standard item in a builder that makes a fresh button at each call. The
// tooltip is passed as a key and looked up through editorText() when the button is built, not when
// the shared definition is created.
ToolbarItemPtr makeItem(const char* id, int group, ToolbarItem::Test test, const char* icon, const char* tooltip,
                        std::function<bool(EditorWidget&)> isActive, std::function<void(EditorWidget&)> action)
{
    return std::make_shared<ToolbarItem>(
        QString::fromLatin1(id), group, std::move(test),
        [icon = QString::fromLatin1(icon), tooltip = QString::fromLatin1(tooltip), isActive,
         action](EditorWidget& editor, const FloatingToolbarStyle& style, QWidget* parent) {
            return makeToolbarButton(editor, style, parent, icon, editorText(tooltip), isActive, action);
        });
}

void toggleBlockType(EditorWidget& editor, const QString& type)
{
    EditorState& state = editor.state();
    if (!state.isEditable())
        return;
    Transaction t = state.transaction();
    // One block decides: when the first one already has the type, all go back to paragraphs.
    const Node* first = startBlock(editor);
    // With a bulleted block first and a paragraph second, toggling bullets makes both paragraphs;
    // in the opposite order both become bulleted.
    const bool off = first && first->type() == type;
    for (const Node* node : touchedBlocks(editor)) {
        // The item's test can be replaced, so the action filters again and leaves blocks of other
        // types as they are.
        if (!node->hasText() || !isInTextBlockTypes(node->type()))
            continue;
        // Just these three attributes are carried over to the new type. Attributes tied to the old
        // type, such as a heading's level, are not put in the new set.
        Json attributes = Json::object();
        for (const char* key : {attrs::kBgColor, attrs::kAlign, attrs::kTextDirection}) {
            if (node->hasAttribute(key))
                attributes[key] = node->attribute(key);
        }
        if (!off && type == blocks::kTodoList)
            attributes[attrs::kChecked] = false;
        t.formatNode(*node, off ? blocks::kParagraph : type, attributes);
    }
    t.setSelectionAfter(*state.selection());
    // The edits for the touched blocks are gathered in one transaction and applied together, with
    // the selection set to what it was before.
    state.apply(std::move(t));
}

void toggleHeading(EditorWidget& editor, int level)
{
    const Node* node = startBlock(editor);
    if (!node || !editor.state().isEditable())
        return;
    const Json& current = node->attribute(attrs::kLevel);
    // Choosing the level the block already has turns it back into a paragraph; another level, say
    // 2 on a level 1 heading, changes the heading. The level is read as a double first, so a
    // stored 2.0 matches 2 as well.
    const bool off = node->type() == blocks::kHeading && current.is_number() && int(current.get<double>()) == level;
    Json a = Json::object();
    a[attrs::kLevel] = level;
    editing::turnInto(editor.state(), off ? blocks::kParagraph : blocks::kHeading, a);
}

// Sets the direction on the touched blocks that have text, passing just that one attribute in the
// update. Unlike the other block actions it does not toggle: choosing the current direction again
// writes the same value.
void setDirection(EditorWidget& editor, const char* direction)
{
    EditorState& state = editor.state();
    if (!state.isEditable())
        return;
    Transaction t = state.transaction();
    Json update = Json::object();
    update[attrs::kTextDirection] = direction;
    for (const Node* node : touchedBlocks(editor)) {
        if (node->hasText())
            t.updateNode(*node, update);
    }
    t.setSelectionAfter(*state.selection());
    state.apply(std::move(t));
}

bool startHasDirection(EditorWidget& editor, const char* direction)
{
    const Node* node = startBlock(editor);
    // The conditional yields a temporary copy whose life the reference extends, so v stays valid
    // in both cases. A block without the attribute gives a value that is not a string, and then
    // none of the direction buttons is active, not even the automatic one.
    const Json& v = node ? node->attribute(attrs::kTextDirection) : Json();
    return v.is_string() && v.get<std::string>() == direction;
}

} // namespace

// ---- style and items ---------------------------------------------------------------------------

FloatingToolbarStyle FloatingToolbarStyle::light()
{
    FloatingToolbarStyle s;
    s.backgroundColor = QColor(0xFF, 0xFF, 0xFF);
    s.activeColor = QColor(0x03, 0xA9, 0xF4);
    s.iconColor = QColor(0x00, 0x00, 0x00);
    s.borderColor = QColor(0x9E, 0x9E, 0x9E, 77);  // grey 500 at 30 %
    s.borderWidth = 0.5;
    return s;
}

// Leaves borderColor unset. A default QColor is invalid, which paintEvent() takes as no border and
// no inset.
FloatingToolbarStyle FloatingToolbarStyle::dark()
{
    FloatingToolbarStyle s;
    s.backgroundColor = QColor(0x42, 0x42, 0x42);
    s.activeColor = QColor(0x03, 0xA9, 0xF4);
    s.iconColor = QColor(0xFF, 0xFF, 0xFF);
    return s;
}

ToolbarItem::ToolbarItem(QString id, int group, Test isShown, Builder builder)
    : m_id(std::move(id)), m_group(group), m_test(std::move(isShown)), m_builder(std::move(builder))
{
}

// Null when there is no builder; rebuild() then skips the item without reserving room for it.
QWidget* ToolbarItem::build(EditorWidget& editor, const FloatingToolbarStyle& style, QWidget* parent) const
{
    return m_builder ? m_builder(editor, style, parent) : nullptr;
}

bool selectionInSingleTextBlock(EditorWidget& editor)
{
    const auto& sel = editor.state().selection();
    if (!sel || !sel->isWithinOneBlock())
        return false;
    // The unnormalized start will do here, because both ends have just been found to lie in the
    // same block.
    const Node* node = editor.state().document().nodeAtPath(sel->start.path);
    return node && node->hasText() && isInTextBlockTypes(node->type());
}

bool selectionInTextBlocksOnly(EditorWidget& editor)
{
    const auto blocks = touchedBlocks(editor);
    // An empty list would otherwise run through the loop and count as success, showing the items
    // with no selection.
    if (blocks.empty())
        return false;
    for (const Node* node : blocks) {
        if (!node->hasText() || !isInTextBlockTypes(node->type()))
            return false;
    }
    return true;
}

// The loosest of the three tests: one suitable block is enough, so inline formats stay on offer
// when the selection also covers blocks of other types.
bool selectionTouchesTextBlock(EditorWidget& editor)
{
    for (const Node* node : touchedBlocks(editor)) {
        if (isInTextBlockTypes(node->type()))
            return true;
    }
    return false;
}

// The parent owns the button. The style is copied into it, while the editor is captured by
// reference and has to outlive it.
QWidget* makeToolbarButton(EditorWidget& editor, const FloatingToolbarStyle& style, QWidget* parent,
                           const QString& iconName, const QString& tooltip, std::function<bool(EditorWidget&)> isActive,
                           std::function<void(EditorWidget&)> action)
{
    auto* button = new ToolbarButton(editor, style, parent, iconName, std::move(isActive));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    // Passing the button as the context object ends the connection when the button is destroyed. A
    // missing action makes the click do nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [&editor, action] {
        if (action)
            action(editor);
    });
    return button;
}

namespace toolbar_items {

ToolbarItemPtr heading(int level)
{
    // Created on the first call and shared from then on, so a test replaced through setTest()
    // holds for later callers as well.
    static const ToolbarItemPtr items[3] = {
        makeItem("editor.h1", 1, selectionInSingleTextBlock, "toolbar/h1", "heading1",
                 [](EditorWidget& e) {
                     const Node* n = startBlock(e);
                     return n && n->type() == blocks::kHeading && n->attribute(attrs::kLevel) == 1;
                 },
                 [](EditorWidget& e) { toggleHeading(e, 1); }),
        makeItem("editor.h2", 1, selectionInSingleTextBlock, "toolbar/h2", "heading2",
                 [](EditorWidget& e) {
                     const Node* n = startBlock(e);
                     return n && n->type() == blocks::kHeading && n->attribute(attrs::kLevel) == 2;
                 },
                 [](EditorWidget& e) { toggleHeading(e, 2); }),
        makeItem("editor.h3", 1, selectionInSingleTextBlock, "toolbar/h3", "heading3",
                 [](EditorWidget& e) {
                     const Node* n = startBlock(e);
                     return n && n->type() == blocks::kHeading && n->attribute(attrs::kLevel) == 3;
                 },
                 [](EditorWidget& e) { toggleHeading(e, 3); }),
    };
    // Levels out of range go to the nearest heading: 0 gives the first item and 7 the third.
    return items[std::clamp(level, 1, 3) - 1];
}

// Defines a function returning one shared item for a boolean inline attribute. The key is pasted
// into the lambdas as an expression, so they need no captures. The button is active when the whole
// selected text has the attribute set to true.
#define LTT_FORMAT_ITEM(function, id, key, icon, tooltip)                                                          \
    ToolbarItemPtr function()                                                                                     \
    {                                                                                                              \
        static const ToolbarItemPtr item = makeItem(                                                               \
            id, 2, selectionTouchesTextBlock, icon, tooltip, [](EditorWidget& e) { return allRunsHave(e, key, true); }, \
            [](EditorWidget& e) { e.toggleInlineAttribute(QString::fromLatin1(key)); });                          \
        return item;                                                                                               \
    }

LTT_FORMAT_ITEM(underline, "editor.underline", attrs::kUnderline, "toolbar/underline", "underline")
LTT_FORMAT_ITEM(bold, "editor.bold", attrs::kBold, "toolbar/bold", "bold")
LTT_FORMAT_ITEM(italic, "editor.italic", attrs::kItalic, "toolbar/italic", "italic")
LTT_FORMAT_ITEM(strikethrough, "editor.strikethrough", attrs::kStrikethrough, "toolbar/strikethrough", "strikethrough")
LTT_FORMAT_ITEM(code, "editor.code", attrs::kCode, "toolbar/code", "embedCode")
#undef LTT_FORMAT_ITEM

ToolbarItemPtr bulletedList()
{
    // The active state looks at the first block, the same one toggleBlockType() consults, so an
    // active button is one whose click returns the blocks to paragraphs.
    static const ToolbarItemPtr item = makeItem(
        "editor.bulleted_list", 3, selectionInTextBlocksOnly, "toolbar/bulleted_list", "bulletedList",
        [](EditorWidget& e) {
            const Node* n = startBlock(e);
            return n && n->type() == blocks::kBulletedList;
        },
        [](EditorWidget& e) { toggleBlockType(e, blocks::kBulletedList); });
    return item;
}

ToolbarItemPtr numberedList()
{
    static const ToolbarItemPtr item = makeItem(
        "editor.numbered_list", 3, selectionInTextBlocksOnly, "toolbar/numbered_list", "numberedList",
        [](EditorWidget& e) {
            const Node* n = startBlock(e);
            return n && n->type() == blocks::kNumberedList;
        },
        [](EditorWidget& e) { toggleBlockType(e, blocks::kNumberedList); });
    return item;
}

ToolbarItemPtr quote()
{
    // Offered for a single block, unlike the two lists, though the action itself could handle
    // several.
    static const ToolbarItemPtr item = makeItem(
        "editor.quote", 3, selectionInSingleTextBlock, "toolbar/quote", "quote",
        [](EditorWidget& e) {
            const Node* n = startBlock(e);
            return n && n->type() == blocks::kQuote;
        },
        [](EditorWidget& e) { toggleBlockType(e, blocks::kQuote); });
    return item;
}

ToolbarItemPtr textColor()
{
    // Any colour counts as active, even several different ones, provided no selected run lacks
    // one. The click opens a menu and changes nothing by itself.
    static const ToolbarItemPtr item =
        makeItem("editor.textColor", 4, selectionInTextBlocksOnly, "toolbar/text_color", "textColor",
                 [](EditorWidget& e) { return allRunsHave(e, attrs::kFontColor, false); },
                 [](EditorWidget& e) { e.showColorMenu(ColorMenuMode::text); });
    return item;
}

ToolbarItemPtr highlightColor()
{
    // Reads the inline background attribute of the runs, which is distinct from the block
    // background that toggleBlockType() carries over.
    static const ToolbarItemPtr item =
        makeItem("editor.highlightColor", 4, selectionInTextBlocksOnly, "toolbar/highlight_color", "highlightColor",
                 [](EditorWidget& e) { return allRunsHave(e, attrs::kBgColorInline, false); },
                 [](EditorWidget& e) { e.showColorMenu(ColorMenuMode::background); });
    return item;
}

ToolbarItemPtr link()
{
    // A selection that is only partly linked does not show as active. The single block test keeps
    // the item away when the selection spans blocks.
    static const ToolbarItemPtr item =
        makeItem("editor.link", 4, selectionInSingleTextBlock, "toolbar/link", "link",
                 [](EditorWidget& e) { return allRunsHave(e, attrs::kHref, false); },
                 [](EditorWidget& e) { e.showLinkMenu(); });
    return item;
}

ToolbarItemPtr textDirectionAuto()
{
    static const ToolbarItemPtr item =
        makeItem("editor.text_direction_auto", 5, selectionInTextBlocksOnly, "toolbar/text_direction_auto",
                 "textDirectionAuto", [](EditorWidget& e) { return startHasDirection(e, "auto"); },
                 [](EditorWidget& e) { setDirection(e, "auto"); });
    return item;
}

ToolbarItemPtr textDirectionLtr()
{
    static const ToolbarItemPtr item =
        makeItem("editor.text_direction_ltr", 5, selectionInTextBlocksOnly, "toolbar/text_direction_ltr",
                 "textDirectionLTR", [](EditorWidget& e) { return startHasDirection(e, "ltr"); },
                 [](EditorWidget& e) { setDirection(e, "ltr"); });
    return item;
}

ToolbarItemPtr textDirectionRtl()
{
    static const ToolbarItemPtr item =
        makeItem("editor.text_direction_rtl", 5, selectionInTextBlocksOnly, "toolbar/text_direction_rtl",
                 "textDirectionRTL", [](EditorWidget& e) { return startHasDirection(e, "rtl"); },
                 [](EditorWidget& e) { setDirection(e, "rtl"); });
    return item;
}

ToolbarItems headingItems()
{
    return {heading(1), heading(2), heading(3)};
}

ToolbarItems formatItems()
{
    return {underline(), bold(), italic(), strikethrough(), code()};
}

ToolbarItems textDirectionItems()
{
    return {textDirectionAuto(), textDirectionLtr(), textDirectionRtl()};
}

ToolbarItems standardItems()
{
    // The order matters, since rebuild() does not sort: items of a group must be adjacent, or the
    // group would be split by separators. The groups here run from 1 to 4; the text direction
    // items, group 5, are left for callers to add.
    ToolbarItems items = headingItems();
    for (auto& i : formatItems())
        items.push_back(i);
    items.push_back(bulletedList());
    items.push_back(numberedList());
    items.push_back(quote());
    items.push_back(textColor());
    items.push_back(highlightColor());
    items.push_back(link());
    return items;
}

} // namespace toolbar_items

// ---- the bar ---------------------------------------------------------------------------------

FloatingToolbar::FloatingToolbar(EditorWidget& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_style(FloatingToolbarStyle::light())
{
    setFocusPolicy(Qt::NoFocus);
    // Presses on the bar's padding and separators would otherwise pass on to the parent widget
    // beneath it.
    setAttribute(Qt::WA_NoMousePropagation);
}

// Repaints the bar itself. The buttons hold copies of the earlier style, so new colours reach
// them, and a new height takes effect, at the next rebuild().
void FloatingToolbar::setToolbarStyle(const FloatingToolbarStyle& style)
{
    m_style = style;
    update();
}

bool FloatingToolbar::rebuild()
{
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The item whose tap changed the selection is still in its own handler.
        child->hide();
        child->deleteLater();
    }
    m_shownIds.clear();
    setProperty("separators", QVariant());
    QList<QVariant> separators;
    int x = kSidePadding;
    // A value no item is expected to use as its group, so the first shown item opens a new one.
    int lastGroup = std::numeric_limits<int>::min();
    bool anyInGroup = false;
    const int h = int(m_style.height);
    for (const auto& item : m_items) {
        if (!item || !item->isShown(m_editor))
            continue;
        // A separator needs a widget already placed in the group before, so there is none at the
        // front of the bar. After two buttons x is 4 + 2 * 30 = 64: the line goes to 68 and the
        // next button to 73.
        if (item->group() != lastGroup && anyInGroup) {
            separators.append(x + kSeparatorWidth / 2);
            x += kSeparatorWidth;
        }
        if (item->group() != lastGroup)
            anyInGroup = false;
        lastGroup = item->group();
        QWidget* widget = item->build(m_editor, m_style, this);
        if (!widget)
            continue;
        widget->adjustSize();
        const QSize s = widget->size();
        widget->move(x, (h - s.height()) / 2);
        // Qt keeps a child hidden when it is added to a parent that is already visible, so it has
        // to be shown explicitly.
        widget->show();
        x += s.width() + kButtonGap;
        anyInGroup = true;
        m_shownIds << item->id();
    }
    setProperty("separators", separators);
    // Swaps the gap after the last widget for the side padding: two buttons in one group leave x
    // at 64 and give a width of 66. The lower bound keeps the padding when nothing was placed.
    resize(std::max(x - kButtonGap + kSidePadding, kSidePadding * 2), h);
    update();
    return !m_shownIds.isEmpty();
}

// Works in the parent's coordinates and with the bar's current size. The candidate positions are
// tried in order, and the first that fits the viewport's height wins.
void FloatingToolbar::placeAt(const QRectF& selection, const QRectF& lineAbove, const QRectF& caretLine)
{
    const QWidget* area = parentWidget();
    if (!area)
        return;
    const int w = width();
    const int h = height();
    int x = int(selection.left());
    if (m_style.direction == Qt::RightToLeft)
        x = int(selection.right()) - w;
    // The inner maximum keeps the upper limit from falling below the lower one, which std::clamp
    // requires. A bar wider than the area is thus held at the left edge.
    x = std::clamp(x, 4, std::max(4, area->width() - w - 4));
    // Rounding goes away from the text, so a fraction cannot eat into the gap. For a bar 32 high,
    // a top of 100.6 gives 100 - 32 - 8 = 60; below, a bottom of 120.2 gives 121 + 8 = 129.
    const auto above = [&](qreal top) { return int(std::floor(top)) - h - kSelectionGap; };
    const auto below = [&](qreal bottom) { return int(std::ceil(bottom)) + kSelectionGap; };
    const auto fits = [&](int y) { return y >= kEdgeGap && y + h <= area->height() - kEdgeGap; };
    // In order of preference: above the selection and the line over it, so both stay readable;
    // below the selection; just above it. A selection taller than the room left on screen is
    // partly covered, but never where the caret is: the bar goes over or under the caret's line.
    // A line's caret rect has no width: only a null rect stands for "no line".
    std::vector<int> places;
    if (!lineAbove.isNull())
        places.push_back(above(std::min(selection.top(), lineAbove.top())));
    places.push_back(below(selection.bottom()));
    places.push_back(above(selection.top()));
    if (!caretLine.isNull()) {
        places.push_back(above(caretLine.top()));
        places.push_back(below(caretLine.bottom()));
    }
    const auto chosen = std::find_if(places.begin(), places.end(), fits);
    // Nowhere on screen (the selection scrolled away): the bar goes with the selection, out of sight.
    int y = selection.bottom() < area->height() / 2.0 ? below(selection.bottom()) : above(selection.top());
    // Otherwise the fallback stands. For a selection ending at -50 it is -42, so a bar 32 high
    // ends at -10, above the visible area.
    if (chosen != places.end())
        y = *chosen;
    move(x, y);
}

void FloatingToolbar::showEvent(QShowEvent*)
{
    // Watched only while shown: a press anywhere else in the application sends the bar away.
    qApp->installEventFilter(this);
}

// Undoes what showEvent() installed, so a hidden bar no longer sees the application's events.
void FloatingToolbar::hideEvent(QHideEvent*)
{
    qApp->removeEventFilter(this);
}

// Observes presses without consuming them: both outcomes return false, so the widget that was
// pressed still gets the event.
bool FloatingToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // An application-wide filter also sees objects that are not widgets, and the cast below is
    // valid for widgets alone.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    // A press in another pane seldom takes the focus from the editor (labels, cards, the page's
    // background), yet it leaves the selection behind: the bar goes with it. Windows opened from
    // the editor (its menus, the bar's own pop-ups) are the editor's.
    for (auto* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
        if (w == &m_editor)
            return false;
    }
    m_editor.dismissFloatingToolbar();
    return false;
}

void FloatingToolbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so half its width would fall outside the widget and be
    // cut off. A border of 0.5 moves the box in by 0.25.
    const qreal inset = m_style.borderColor.isValid() ? m_style.borderWidth / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_style.borderColor.isValid() && m_style.borderWidth > 0)
        p.setPen(QPen(m_style.borderColor, m_style.borderWidth));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(m_style.backgroundColor);
    p.drawRoundedRect(box, m_style.radius, m_style.radius);
    QColor line = m_style.iconColor;
    line.setAlphaF(0.18);
    p.setPen(QPen(line, 1));
    for (const QVariant& v : property("separators").toList()) {
        // The half pixel centres the line on one pixel column, which keeps it sharp under
        // antialiasing: 68 becomes 68.5.
        const qreal x = std::floor(v.toReal()) + 0.5;
        p.drawLine(QPointF(x, (height() - 20) / 2.0), QPointF(x, (height() + 20) / 2.0));
    }
}

} // namespace ltt::editor

#include "moc_floating_toolbar.cpp"
