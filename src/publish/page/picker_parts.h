#pragma once

// Small pieces the account picker and the selection dialog share.

#include <QList>
#include <QString>

class QHBoxLayout;
class QScrollArea;
class QWidget;

namespace ltt::publish {

// A frameless scroll area over `content` that shows what lies behind it, scrolling along
// `vertical` or sideways only.
QScrollArea* seeThroughScroll(QWidget* content, bool vertical, QWidget* parent);

// The widgets below `root` whose object name starts with `prefix`, in creation order.
QList<QWidget*> childrenNamed(const QWidget* root, const QString& prefix);

// A named row widget with a margin-free horizontal layout.
QWidget* namedRow(const QString& name, int spacing, QWidget* parent, QHBoxLayout** layout);

} // namespace ltt::publish
