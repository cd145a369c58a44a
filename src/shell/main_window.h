#pragma once

#include <QMainWindow>

namespace ltt {

// The application's top window, titled with the product name.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace ltt
