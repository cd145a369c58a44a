#pragma once

// Modal panels over the window (a dimmed, dismissible barrier; Escape closes the topmost one;
// a close button at the content's corner), the dialog body and the confirm prompt.

#include "kit/hover_box.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ltt {

struct ModalPanelSettings {
    QString barrierLabel;
    QColor barrierColor = QColor(0, 0, 0, 102); // black at 40 %
    bool barrierDismissible = true;
    // Off for panels that only their own buttons may close (an editor holding unsaved work).
    bool escapeDismissible = true;
    // The barrier's fade-in; the content is opaque from its first frame, since a content fading in
    // lets the page underneath show through its fields.
    int transitionMs = 300;
    // The kit's close button at the content's top-right corner. Left out for a content that shows
    // its own (a descendant named "close…" or "…Close", or whose tooltip or accessible name is
    // "关闭") and for a panel that Escape may not close.
    bool closeButton = true;
    // Where the content's top-left corner goes in the window, given the window's size and the
    // content's; centred when not set (a panel dropping down below its button sets it).
    std::function<QPoint(QSize window, QSize content)> position;
};

// One open panel: the barrier and the content in the middle of the window.
class ModalPanel : public QWidget {
    Q_OBJECT
public:
    ModalPanel(QWidget* content, ModalPanelSettings settings, QWidget* window);

    QWidget* content() const { return m_content; }
    // The kit's close button; null when the panel has none.
    QWidget* closeButton() const { return m_closeButton; }
    bool isClosed() const { return m_closed; }
    // Closes once; later calls do nothing.
    void close();
    // The panel that holds `widget`, if any.
    static ModalPanel* containing(const QWidget* widget);
    static std::vector<ModalPanel*> openPanels();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ModalPanelEscapeFilter;
    // Outside the content, or anywhere once the content has gone.
    bool isOnBarrier(const QPointF& point) const;
    void place();
    void placeCloseButton();
    void dismissByEscape();

    QPointer<QWidget> m_content; // the caller may delete it while the panel is still open
    QPointer<QWidget> m_closeButton;
    ModalPanelSettings m_settings;
    bool m_closed = false;
    bool m_pressedOnBarrier = false;
    double m_fade = 0;
};

// Opens `content` as a modal panel of the window that holds `context` (the default window when
// none) and returns it at once.
ModalPanel* openModalPanel(QWidget* content, const QWidget* context = nullptr, ModalPanelSettings settings = {});
// Completes once the panel has closed (barrier tap, Escape, or closeModalPanel from inside).
QCoro::Task<void> showModalPanel(QWidget* content, const QWidget* context = nullptr, ModalPanelSettings settings = {});
// Closes the panel that holds `inside`.
void closeModalPanel(const QWidget* inside);

// The body of the kit's dialogs: 12 px outer margin, at least 400 wide, 6 px corners, the surface
// colour, 64 x 36 of padding, scrolling when taller than the window; Tab moves through its fields.
class DialogPanel : public QWidget {
    Q_OBJECT
public:
    explicit DialogPanel(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    // The painted card inside the transparent outer margin.
    QRect cardGeometry() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_child;
    QWidget* m_card;
};

// Cancel on the left, ok on the right: two 100 x 40 buttons 12 apart in a 48 high row.
class ConfirmActions : public QWidget {
    Q_OBJECT
public:
    ConfirmActions(std::function<void()> onOk, std::function<void()> onCancel, QWidget* parent = nullptr);
    QWidget* okButton() const { return m_ok; }
    QWidget* cancelButton() const { return m_cancel; }

private:
    QWidget* m_ok;
    QWidget* m_cancel;
};

// A message and a confirm action in a dialog panel; ok runs the action and then closes the
// prompt, cancel only closes it.
class ConfirmPrompt : public DialogPanel {
    Q_OBJECT
public:
    ConfirmPrompt(const QString& message, std::function<void()> onConfirm, QWidget* parent = nullptr);
    ConfirmActions* actions() const { return m_actions; }

private:
    ConfirmActions* m_actions;
};
using ConfirmPromptDialog = ConfirmPrompt;

// Shows a confirm prompt as a modal panel; completes when it has closed.
QCoro::Task<void> showConfirmPrompt(const QWidget* context, const QString& message, std::function<void()> onConfirm);

// The question before a destructive action: a title, the message, a cancel button and a red
// confirm button. Only the confirm button answers yes; cancel, Escape and a tap outside answer no.
class DangerConfirmPrompt : public DialogPanel {
    Q_OBJECT
public:
    DangerConfirmPrompt(const QString& title, const QString& message, const QString& cancelText,
                        const QString& confirmText, QWidget* parent = nullptr);
    bool confirmed() const { return m_confirmed; }
    QWidget* cancelButton() const { return m_cancel; }
    QWidget* confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void confirmTapped();

private:
    bool m_confirmed = false;
    QWidget* m_cancel;
    QWidget* m_confirm;
};

// Shows a DangerConfirmPrompt as a modal panel; true only when the confirm button was tapped.
[[nodiscard]] QCoro::Task<bool> askDangerConfirm(const QWidget* context, const QString& title, const QString& message,
                                                 const QString& cancelText, const QString& confirmText);
// The same for a prompt made by the caller (the panel takes it), with the panel's settings.
[[nodiscard]] QCoro::Task<bool> showDangerConfirm(DangerConfirmPrompt* prompt, const QWidget* context,
                                                  ModalPanelSettings settings = {});

// A menu row: icon, 10 px, the label; hover fill of the scheme's secondary colour.
class IconLabelMenuItem : public HoverBox {
    Q_OBJECT
public:
    IconLabelMenuItem(QWidget* icon, const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace ltt
