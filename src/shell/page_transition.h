#pragma once

// How a route's page comes in and goes out: the fade pages fade in over 700 ms, the immediate
// pages show at once; both fade out over 300 ms when the router replaces them. The start page
// has the toolkit's standard transition, which for widgets is none: it is swapped in and out
// as it is. The fade-in runs the first time the page is shown and leaves no effect behind on
// the page once it has ended.

#include "shell/route_table.h"

class QWidget;

namespace ltt {

// Attaches the transition to `page` and answers it.
QWidget* withPageTransition(QWidget* page, PageTransition transition);

// The opacity the page is drawn with now (1 when no transition is running).
double pageTransitionOpacity(const QWidget* page);

} // namespace ltt
