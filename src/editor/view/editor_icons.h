#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace ltt::editor {

// The component's own icons by name ("toolbar/h1", "toolbar/link", "selection_menu/image",
// "editor/turn_into", "editor/divider", …), drawn in any colour; application buttons may use
// them too.
[[nodiscard]] QStringList editorIconNames();
[[nodiscard]] bool hasEditorIcon(const QString& name);
[[nodiscard]] QPixmap editorIconPixmap(const QString& name, const QSize& size, const QColor& color,
                                       qreal devicePixelRatio = 1.0);
[[nodiscard]] QIcon editorIcon(const QString& name, const QColor& color, const QSize& size = QSize(20, 20));
void paintEditorIcon(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);

} // namespace ltt::editor
