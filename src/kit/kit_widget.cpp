/*
 * Passes a foreground colour down the widget tree by way of a dynamic property, and wraps the
 * theme and cursor calls that controls share.
 */
#include "kit/kit_widget.h"

#include "kit/theme.h"

#include <QVariant>
#include <QWidget>

namespace ltt {

namespace {
constexpr const char* kForegroundProperty = "lttForeground";
}

std::optional<QColor> inheritedForeground(const QWidget* widget)
{
    // Begins with the widget itself and ends at its window, which is still checked, so a popup
    // takes nothing from the window that opened it.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kForegroundProperty);
        if (v.isValid() && v.value<QColor>().isValid())
            return v.value<QColor>();
        if (w->isWindow())
            break;
    }
    return std::nullopt;
}

void setInheritedForeground(QWidget* widget, std::optional<QColor> color)
{
    // An invalid QVariant removes the dynamic property.
    widget->setProperty(kForegroundProperty, color ? QVariant::fromValue(*color) : QVariant());
    widget->update();
}

void onThemeChanged(QWidget* widget, std::function<void()> react)
{
    // With the widget as context, the connection ends when the widget is destroyed.
    QObject::connect(&ThemeController::instance(), &ThemeController::changed, widget, std::move(react));
}

void setClickCursor(QWidget* widget, bool clickable)
{
    widget->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace ltt
