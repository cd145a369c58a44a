/*
 * Gives the top window its title and a starting size.
 */
#include "shell/main_window.h"

namespace ltt {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("岚拓拓"));
    resize(1280, 800);
}

} // namespace ltt

#include "moc_main_window.cpp"
