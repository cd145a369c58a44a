/*
 * Shows, places and closes a single floating panel in the window's overlay. Opening first closes
 * the current panel, then checks that the caret is visible, builds the surface around whatever
 * content the findPanel extension supplies, and records it in one shared pointer. The content's
 * close callback and the destruction of the editor or its state all lead back to closeFindPanel().
 */
#include "editor/find_panel_host.h"

#include "editor/editor_extensions.h"
#include "editor/view/editor_widget.h"
#include "kit/overlay.h"
#include "kit/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ltt::editor {

namespace {

// The QPointer clears itself if the surface is destroyed by other means, such as its parent going
// away.
QPointer<FindPanelSurface>& currentPanel()
{
    static QPointer<FindPanelSurface> panel;
    return panel;
}

// The editor's own test reads a caret of no width as off screen: give it the width of a pixel.
bool selectionOnScreen(const EditorWidget& editor)
{
    const std::optional<QRectF> caret = editor.caretRect();
    if (!caret || !editor.isVisible())
        return false;
    const QRectF box = caret->width() > 0 ? *caret : caret->adjusted(0, 0, 1, 0);
    return QRectF(editor.viewport()->rect()).intersects(box);
}

} // namespace

FindPanelSurface::FindPanelSurface(EditorWidget& editor, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("findPanelSurface"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<FindPanelSurface> self(this);
    // The content may call this after the surface is gone, hence the guarded pointer. A surface
    // that is no longer the current one deletes only itself and leaves its successor open.
    const auto close = [self] {
        if (!self)
            return;
        if (currentPanel() == self)
            closeFindPanel();
        else
            self->deleteLater();
    };
    if (const auto& build = editorExtensions().findPanel) {
        if (QWidget* content = build(editor, close, this))
            layout->addWidget(content);
    }
    const QSize hint = layout->count() > 0 ? layout->sizeHint() : QSize();
    resize(hint.isValid() && !hint.isEmpty() ? hint : QSize(FindPanelMetrics::kEmptyWidth, FindPanelMetrics::kEmptyHeight));
}

void FindPanelSurface::place()
{
    const QWidget* window = parentWidget();
    if (!window)
        return;
    // Measured from the right edge: in a window 1000 wide, a panel 360 wide goes to x = 1000 - 40
    // - 360 = 600.
    move(window->width() - FindPanelMetrics::kRight - width(), FindPanelMetrics::kTop);
}

void FindPanelSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), FindPanelMetrics::kRadius, FindPanelMetrics::kRadius);
    painter.fillPath(path, applicationTheme().colorScheme.surface);
}

void showFindPanel(EditorWidget& editor)
{
    closeFindPanel();
    if (!selectionOnScreen(editor))
        return;
    Overlay* overlay = Overlay::of(&editor);
    if (!overlay)
        return;
    auto* panel = new FindPanelSurface(editor);
    // Must come before place(), which does nothing while the panel has no parent.
    overlay->insert(panel);
    panel->place();
    QObject::connect(overlay, &Overlay::metricsChanged, panel, &FindPanelSurface::place);
    // The panel sits in the window's overlay, not in the editor: it goes with the editor and the
    // state it serves (a page deletes both when it opens another document).
    const auto dismiss = [panel] {
        if (currentPanel() == panel)
            closeFindPanel();
        else
            panel->deleteLater();
    };
    QObject::connect(&editor, &QObject::destroyed, panel, dismiss);
    QObject::connect(&editor.state(), &QObject::destroyed, panel, dismiss);
    currentPanel() = panel;
}

void closeFindPanel()
{
    if (FindPanelSurface* panel = currentPanel()) {
        // Cleared first, so a nested call finds no panel to close again. Deletion is deferred
        // because the request may come from a handler inside the panel.
        currentPanel() = nullptr;
        if (Overlay* overlay = Overlay::of(panel))
            overlay->remove(panel);
        panel->hide();
        panel->deleteLater();
    }
}

FindPanelSurface* openFindPanel()
{
    return currentPanel();
}

} // namespace ltt::editor

#include "moc_find_panel_host.cpp"
