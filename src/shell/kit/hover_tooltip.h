#pragma once

// A tooltip that shows after the pointer has rested 300 ms on its widget; a tap dismisses it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTimer;

namespace ltt {

struct HoverTooltipOptions {
    bool preferBelow = true;
    int showDurationMs = 0;  // how long it stays after a long press ends
    bool rich = false;       // the message is styled (HTML) text
};

class HoverTooltip : public QObject {
    Q_OBJECT
public:
    static constexpr int kRestMs = 300;

    using Options = HoverTooltipOptions;

    // Attaches a tooltip to `target` (replacing one attached before); it lives as long as the target.
    static HoverTooltip* attach(QWidget* target, const QString& message, Options options = {});
    static HoverTooltip* of(const QWidget* target);

    void setMessage(const QString& message);
    QString message() const { return m_message; }
    bool isShowing() const;
    // The tooltip window while it shows (for tests).
    QWidget* bubble() const { return m_bubble; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HoverTooltip(QWidget* target, QString message, Options options);
    void show();
    void hide();

    QWidget* m_target;
    QString m_message;
    Options m_options;
    QTimer* m_rest;
    QPointer<QWidget> m_bubble;
};

// `text` made fit for QWidget::setToolTip so that it shows as it is written. Qt renders a
// tooltip that looks like markup as rich text, and a file name or feedback from the back end
// such as "<img src=…>" must be read, never rendered.
QString plainToolTip(const QString& text);

} // namespace ltt
