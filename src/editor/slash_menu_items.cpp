/*
 * Assembles the article editor's slash menu and runs the emoji panel that one of its entries
 * opens. slashMenuItems takes the component's standard list, swaps or drops entries by name and
 * puts the application's own around it; installSlashMenuItems hands that function to the editor
 * pages. The emoji entry reads the open menu's geometry and creates a SlashEmojiPanel there. The
 * panel raises the editor's keep-focus state when it is made and has to lower it exactly once,
 * through dismiss or its destructor.
 */
#include "editor/slash_menu_items.h"

#include "core/translator.h"
#include "editor/ai_entries.h"
#include "editor/block_controls.h"
#include "editor/code_block.h"
#include "editor/core/editor_state.h"
#include "editor/editor_extensions.h"
#include "editor/image_hosting.h"
#include "editor/toolbar_controls.h"
#include "editor/view/editor_widget.h"
#include "kit/overlay.h"
#include "kit/painting.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ltt::editor {
namespace {

constexpr double kSlashIconSize = 18;

// Fits a centred square to the shorter side and gives the glyph 60 % of it: a 30 × 20 rectangle
// gets a 20 px badge with a 12 px glyph. The badge looks the same whether or not the row is
// selected.
SlashMenuItem::IconBuilder aiBadgeIcon(const QString& asset)
{
    return [asset](QPainter& painter, const QRectF& rect, bool, const SlashMenuStyle&) {
        const double side = std::min(rect.width(), rect.height());
        const QRectF badge(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        paintAIBadge(painter, badge, asset, side * 0.6, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    };
}

// A Material Icons code point, drawn through its row of the icon table in the menu's icon colours.
SlashMenuItem::IconBuilder codePointIcon(int codePoint)
{
    // The file name is the code point in lower-case hexadecimal without a prefix, so 0xF019
    // becomes "f019.svg".
    const QString asset = QStringLiteral("assets/icons/material/%1.svg").arg(codePoint, 0, 16);
    return [asset](QPainter& painter, const QRectF& rect, bool selected, const SlashMenuStyle& style) {
        const QColor color = selected ? style.selectedIconColor : style.itemIconColor;
        const QPixmap icon = renderSvgIcon(asset, QSize(int(kSlashIconSize), int(kSlashIconSize)), color,
                                           IconBlendMode::srcIn, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
        if (!icon.isNull())
            painter.drawPixmap(QRectF(rect.center().x() - kSlashIconSize / 2, rect.center().y() - kSlashIconSize / 2,
                                      kSlashIconSize, kSlashIconSize),
                               icon, icon.rect());
    };
}

// Looks at the block's own text only; children don't count.
bool caretBlockIsEmpty(EditorWidget&, const Node& block)
{
    return block.textLength() == 0;
}

// The scenario is worked out when the item is run, not when the menu is built, because text and
// selection may change in between. A document without text counts as empty even when something is
// selected; otherwise a caret or no selection at all gives documentWithoutSelection.
SlashMenuItemPtr aiAssistantItem()
{
    return std::make_shared<SlashMenuItem>(
        [] { return QStringLiteral("AI改文"); }, QStringList {"ai", "assistant", "helper"},
        aiBadgeIcon(QStringLiteral("assets/icons/40x/ai_generate_text.svg")),
        insertOneBlockAction(
            [](EditorWidget& editor) {
                const EditorState& state = editor.state();
                AINodeScenario scenario = AINodeScenario::emptyDocument;
                if (documentHasText(state.document()))
                    scenario = state.selection() && !state.selection()->isCollapsed() ? AINodeScenario::selectedText
                                                                                      : AINodeScenario::documentWithoutSelection;
                return buildAIAssistantNode(scenario);
            },
            caretBlockIsEmpty));
}

SlashMenuItemPtr aiImageItem()
{
    return std::make_shared<SlashMenuItem>(
        [] { return QStringLiteral("AI生图"); }, QStringList {"ai", "image", "picture", "generator"},
        aiBadgeIcon(QStringLiteral("assets/icons/40x/ai_generate_image.svg")),
        insertOneBlockAction([](EditorWidget&) { return buildAIImageGeneratorNode(QString(), defaultImageSizePreset()); },
                             caretBlockIsEmpty));
}

// Takes the place of the component's image item, so its action inserts the application's
// placeholder.
SlashMenuItemPtr imageItem()
{
    return std::make_shared<SlashMenuItem>(
        [] { return translate(QStringLiteral("editor.image")); }, QStringList {"image", "picture", "img", "photo"},
        builtInSlashIcon(QStringLiteral("selection_menu/image")), [](EditorWidget& editor, SlashMenu&) { insertImagePlaceholder(editor); });
}

// One shared instance for the process. Its name is a function, so the text is looked up when asked
// for and not frozen in the language of the first call.
const SlashMenuItemPtr& codeBlockItem()
{
    static const SlashMenuItemPtr item = std::make_shared<SlashMenuItem>(
        [] { return translate(QStringLiteral("document.selectionMenu.codeBlock")); }, QStringList {"code", "codeblock"},
        codePointIcon(0xF04B6),
        insertOneBlockAction([](EditorWidget&) { return buildCodeBlockNode(QString()); }, caretBlockIsEmpty));
    return item;
}

const SlashMenuItemPtr& emojiItem()
{
    static const SlashMenuItemPtr item = std::make_shared<SlashMenuItem>(
        [] { return translate(QStringLiteral("document.plugins.emoji")); }, QStringList {"emoji"}, codePointIcon(0xF019),
        [](EditorWidget& editor, SlashMenu& menu) {
            // The menu's geometry is relative to its parent, while the panel lives in the window,
            // so the corner is mapped from that parent.
            QWidget* window = editor.window();
            QWidget* from = menu.parentWidget() ? menu.parentWidget() : &editor;
            const bool upwards = menu.alignment() == SlashMenuAlignment::bottomLeft;
            // The corner nearest the caret line is the one that stays put: the bottom when the
            // menu opened upwards, the top when it opened downwards.
            const QPoint corner = upwards ? menu.geometry().bottomLeft() : menu.geometry().topLeft();
            // Nothing keeps this pointer. The window is the parent, and dismiss deletes the panel
            // sooner.
            new SlashEmojiPanel(editor, from->mapTo(window, corner), upwards, window);
        });
    return item;
}

} // namespace

SlashMenuItems slashMenuItems()
{
    // Changes below touch this local list alone: the image entry is replaced by another pointer,
    // and the component's item itself isn't altered.
    SlashMenuItems standard = standardSlashMenuItems();
    const auto named = [](const QString& name) {
        return [name](const SlashMenuItemPtr& item) { return item->name() == name; };
    };
    // The component's items name themselves in English until the application's texts are put in.
    for (const QString& name : {translate(QStringLiteral("editor.image")), QStringLiteral("Image")}) {
        const auto image = std::find_if(standard.begin(), standard.end(), named(name));
        if (image != standard.end()) {
            *image = imageItem();
            break;
        }
    }
    // The translated name is tried before the English one, and the loop stops at its first hit, so
    // at most one entry is dropped. When neither name is found the list stays as it is.
    for (const QString& name : {translate(QStringLiteral("editor.checkbox")), QStringLiteral("Checkbox")}) {
        const auto todo = std::find_if(standard.begin(), standard.end(), named(name));
        if (todo != standard.end()) {
            standard.erase(todo);
            break;
        }
    }
    SlashMenuItems items = {aiAssistantItem(), aiImageItem()};
    items.insert(items.end(), standard.begin(), standard.end());
    items.push_back(codeBlockItem());
    items.push_back(emojiItem());
    return items;
}

// Keep-focus is raised before the picker takes the keyboard focus, so the editor is already
// prepared when it loses its own. The panel covers the window as an overlay entry, and the visible
// box is the child m_panel, which place sets at the anchor.
SlashEmojiPanel::SlashEmojiPanel(EditorWidget& editor, QPoint anchor, bool upwards, QWidget* window)
    : QWidget(window), m_editor(&editor), m_anchor(anchor), m_upwards(upwards)
{
    setObjectName(QStringLiteral("slashEmojiPanel"));
    editor.state().raiseKeepFocus();
    m_panel = new QWidget(this);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    // The picker's callback may run after the editor has gone, so it holds a guarded pointer.
    QPointer<EditorWidget> guard(&editor);
    m_picker = buildEmojiPicker(
        [guard](const EmojiChoice& emoji) {
            if (guard)
                insertTextAtCursor(guard->state(), emoji.emoji);
        },
        [] {}, m_panel);
    layout->addWidget(m_picker);
    Overlay::of(window)->insert(this, true);
    place();
    m_picker->setFocus();
}

// Covers a panel deleted without dismiss, for instance together with its window. After dismiss the
// flag is set, and the state isn't lowered a second time.
SlashEmojiPanel::~SlashEmojiPanel()
{
    if (!m_dismissed && m_editor)
        m_editor->state().lowerKeepFocus();
}

void SlashEmojiPanel::dismiss()
{
    if (m_dismissed)
        return;
    // Set before anything else happens, so a repeated call returns at once and the destructor
    // leaves the keep-focus state alone.
    m_dismissed = true;
    if (m_editor)
        m_editor->state().lowerKeepFocus();
    if (Overlay* overlay = Overlay::of(this); overlay && overlay->contains(this))
        overlay->remove(this);
    hide();
    // Deletion waits for the event loop, because dismiss is called from this widget's own mouse
    // handler.
    deleteLater();
}

void SlashEmojiPanel::place()
{
    // Opened upwards, the anchor is the bottom edge: y = 400 puts the top at 150, while y = 100
    // would give -150 and is held at 0.
    const int top = m_upwards ? m_anchor.y() - kHeight : m_anchor.y();
    m_panel->setGeometry(m_anchor.x(), std::max(0, top), kWidth, kHeight);
}

void SlashEmojiPanel::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

// Painted on the full-window widget and not on m_panel, so the shadow can spread past the box
// without being clipped.
void SlashEmojiPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ApplicationTheme& theme = applicationTheme();
    const QColor shadow = theme.colorScheme.shadow.isValid() ? theme.colorScheme.shadow : QColor(Qt::black);
    paintBoxDecoration(painter, m_panel->geometry(), shadowBoxDecoration(theme.cardColor, withAlpha(shadow, 0.2)));
}

void SlashEmojiPanel::resizeEvent(QResizeEvent*)
{
    // The anchor is kept from the opening, so a resize sets the box at the same place again.
    place();
}

void installSlashMenuItems()
{
    // Stores the function, not its result, so the names are compared and the list is built at the
    // time the slot is called.
    editorExtensions().slashMenuItems = slashMenuItems;
}

} // namespace ltt::editor

#include "moc_slash_menu_items.cpp"
