#pragma once

// Toasts at the bottom centre of the window (newest on top, each with its own timer) and the
// loading dialog. A view context is optional everywhere: without one the default window shows
// them. None of these fails: with no window at all the message goes to the log.

#include <QString>

#include <vector>

class QWidget;

namespace ltt {

enum class ToastKind { success, error, info, warning };
inline constexpr int kDefaultToastSeconds = 3;

void showSuccessToast(const QWidget* context, const QString& message);
void showSuccessToast(const QString& message);
void showErrorToast(const QWidget* context, const QString& message, int seconds = kDefaultToastSeconds);
void showErrorToast(const QString& message, int seconds = kDefaultToastSeconds);
void showInfoToast(const QWidget* context, const QString& message);
void showInfoToast(const QString& message);
void showWarningToast(const QWidget* context, const QString& message);
void showWarningToast(const QString& message);
void showToast(const QWidget* context, ToastKind kind, const QString& message, int seconds = kDefaultToastSeconds);

// While `area` is shown, the toasts of its window centre on it instead of on the whole window: a
// window split into panes keeps them over the pane the user works in.
void setToastArea(QWidget* area);

struct ShownToast {
    ToastKind kind;
    QString message;
    int durationMs;
};
// Lets the toasts of the window that show `message` fade out before their time: a notice of
// work under way, once that work has ended.
void dismissToasts(const QWidget* context, const QString& message);

// The toasts a window shows now, top (newest) first; the default window's when none is given.
std::vector<ShownToast> shownToasts(const QWidget* window = nullptr);

// A modal progress dialog that a tap outside does not close.
void showLoadingDialog(const QWidget* context = nullptr);
// Closes the latest loading dialog of the window, and nothing else: with none open it does
// nothing, and other dialogs on top stay.
void hideLoadingDialog(const QWidget* context = nullptr);
int openLoadingDialogCount(const QWidget* context = nullptr);

} // namespace ltt
