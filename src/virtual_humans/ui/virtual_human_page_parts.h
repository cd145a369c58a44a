#pragma once

// The right-pane parts of the virtual-human page that the making of a persona and its memory
// documents hand in: the create form (-3), the AI generation panel (-4), the edit form of a
// persona and the memory section of an own persona's profile. A part nobody has handed in yet
// shows a placeholder that names it.

#include "virtual_humans/virtual_human.h"

#include <QWidget>

#include <functional>

namespace ltt::virtual_humans {

struct VirtualHumanPageParts {
    std::function<QWidget*()> createForm;
    std::function<QWidget*()> generationPanel;
    // The edit form of the persona at `index`; `done` leaves edit mode.
    std::function<QWidget*(const VirtualHumanPtr& human, int index, std::function<void()> done)> editForm;
    std::function<QWidget*(const QString& virtualHumanId)> memorySection;
};

VirtualHumanPageParts& virtualHumanPageParts();

// The stand-in of a part not handed in yet.
QWidget* missingPagePart(const QString& name, const QString& className);

} // namespace ltt::virtual_humans
