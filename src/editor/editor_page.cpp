/*
 * Hosts the editor widget and keeps its look in step with the theme, the document appearance and
 * the layout direction. The constructor makes only the widget; a derived page then calls start(),
 * which hands over builders, shortcuts, menu and focus and does the first rebuild. Later theme
 * changes, holder updates and showing the page go through rebuildIfChanged(), which calls the
 * derived applyAppearance() only when something differs from m_applied.
 */
#include "editor/editor_page.h"

#include "editor/document_focus.h"
#include "editor/editor_extensions.h"
#include "editor/editor_shortcuts.h"
#include "editor/view/context_menu.h"
#include "editor/view/editor_scroll_controller.h"
#include "editor/view/editor_widget.h"
#include "shell/appearance_settings.h"
#include "shell/document_appearance.h"
#include "shell/provided_holders.h"

#include <QVBoxLayout>

namespace ltt::editor {

namespace {

// The arguments are taken by value so that they live in the coroutine's frame across the wait. The
// page may be destroyed meanwhile, and done uses it, so the QPointer is tested first.
QCoro::Task<void> applyShortcutsThenTell(CommandShortcutList list, settings::DataFolderSource folder,
                                         QPointer<EditorPage> page, std::function<void()> done)
{
    co_await loadStoredShortcuts(std::move(list), std::move(folder));
    if (page)
        done();
}

} // namespace

// start() is a separate step because it ends in applyAppearance(), pure virtual here and out of
// reach of a base constructor.
EditorPage::EditorPage(EditorState& state, EditorPageOptions options, QWidget* parent)
    : QWidget(parent), m_state(state), m_options(std::move(options))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor = new EditorWidget(&m_state, this);
    m_editor->setObjectName(QStringLiteral("documentEditorWidget"));
    layout->addWidget(m_editor);
    setFocusProxy(m_editor);
}

// Left to ~QWidget, the editor would be deleted after m_options and m_builders were gone.
EditorPage::~EditorPage()
{
    // The editor's builders read this page's appearance: the editor goes first.
    delete m_editor;
    m_editor = nullptr;
    if (m_scroll) {
        m_scroll->dispose();
        delete m_scroll;
    }
}

void EditorPage::start(BlockBuilderRegistry builders, CommandShortcutList commands)
{
    m_builders = std::move(builders);
    m_commandShortcuts = std::move(commands);
    // Goes on by itself after start() returns. The flag and the signal also come when the stored
    // file could not be read, since loadStoredShortcuts logs that and returns: they mean finished,
    // not changed.
    applyShortcutsThenTell(m_commandShortcuts, m_options.shortcutsFolder, this, [this] {
        m_shortcutsApplied = true;
        Q_EMIT shortcutsApplied();
    });

    m_scroll = new EditorScrollController(m_state);
    m_editor->setScrollController(m_scroll);
    m_editor->setBlockBuilders(m_builders);
    m_editor->setCommandShortcuts(m_commandShortcuts);
    const auto& contextMenu = editorExtensions().contextMenu;
    m_editor->setContextMenu(contextMenu ? contextMenu() : standardContextMenu());
    if (const auto& hooks = editorExtensions().clipboardHooks)
        m_editor->setClipboardHooks(hooks());
    m_editor->setFooter(BlockMetrics::kFooterHeight, [](EditorWidget& editor) { focusDocumentEnd(editor.state()); });
    const InitialFocus focus = computeInitialFocus(m_state.document());
    // The option overrides only whether to take focus; the selection still comes from the
    // document.
    m_editor->setAutoFocus(m_options.autoFocus.value_or(focus.autoFocus), focus.selection);
    rebuild();
    watch();
}

DocumentAppearance EditorPage::documentAppearance() const
{
    return m_options.documentAppearance ? m_options.documentAppearance->state() : DocumentAppearance {};
}

bool EditorPage::isRightToLeftLayout() const
{
    return m_options.appearance && m_options.appearance->state().layoutDirection == LayoutDirection::rtlLayout;
}

EditorStyleBuilder EditorPage::styleBuilder() const
{
    return EditorStyleBuilder::current(documentAppearance(),
                                       isRightToLeftLayout() ? Qt::RightToLeft : Qt::LeftToRight);
}

void EditorPage::rebuild()
{
    if (!m_editor)
        return;
    // Recorded before applying, so a rebuildIfChanged() reached from applyAppearance() finds
    // nothing new and does not recurse.
    m_applied = AppliedAppearance {appColors(), documentAppearance(), isRightToLeftLayout()};
    applyAppearance(styleBuilder());
}

void EditorPage::rebuildIfChanged()
{
    // An empty m_applied compares unequal, so a page not yet built is built here.
    if (m_applied != AppliedAppearance {appColors(), documentAppearance(), isRightToLeftLayout()})
        rebuild();
}

void EditorPage::showEvent(QShowEvent* event)
{
    // Holders provided above the page can be found once it sits in its window; watch() must follow
    // to subscribe to them.
    if (!m_options.appearance)
        m_options.appearance = findHolder<AppearanceSettingsCubit>(this);
    if (!m_options.documentAppearance)
        m_options.documentAppearance = findHolder<DocumentAppearanceCubit>(this);
    watch();
    rebuildIfChanged();
    QWidget::showEvent(event);
}

void EditorPage::watch()
{
    if (!m_watching) {
        m_watching = true;
        // Only the theme's end colours: the frames of the change between them would lay the
        // document out a dozen times for nothing.
        connect(&ThemeController::instance(), &ThemeController::changed, this, [this] {
            const AppColors& now = appColors();
            if (now == lightAppColors() || now == darkAppColors())
                rebuildIfChanged();
        });
    }
    // Reached from start() and at each show: the remembered pointer keeps repeated calls from
    // subscribing to the same holder again.
    if (m_options.appearance && m_watchedAppearance != m_options.appearance.get()) {
        m_watchedAppearance = m_options.appearance.get();
        m_options.appearance->subscribe(this, [this](const AppearanceSettingsState&) { rebuildIfChanged(); });
    }
    if (m_options.documentAppearance && m_watchedDocument != m_options.documentAppearance.get()) {
        m_watchedDocument = m_options.documentAppearance.get();
        m_options.documentAppearance->subscribe(this, [this](const DocumentAppearance&) { rebuildIfChanged(); });
    }
}

} // namespace ltt::editor

#include "moc_editor_page.cpp"
