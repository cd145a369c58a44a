#pragma once

// A tooltip that shows after the pointer has rested 300 ms on its widget; a tap dismisses it.

#include "kit/rich_text.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QTimer;

namespace ltt {

struct HoverTooltipOptions {
    bool preferBelow = true;
    int showDurationMs = 0;  // how long it stays after a long press ends
};

class HoverTooltip : public QObject {
    Q_OBJECT
public:
    static constexpr int kRestMs = 300;

    using Options = HoverTooltipOptions;

    // Attaches a tooltip to `target` (replacing one attached before); it lives as long as the target.
    static HoverTooltip* attach(QWidget* target, const QString& message, Options options = {});
    static HoverTooltip* attach(QWidget* target, const RichText& message, Options options = {});
    static HoverTooltip* of(const QWidget* target);

    void setMessage(const QString& message);
    void setMessage(const RichText& message);
    QString message() const { return m_message; }
    bool isShowing() const;
    // The tooltip window while it shows (for tests).
    QWidget* bubble() const { return m_bubble; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HoverTooltip(QWidget* target, QString message, std::optional<RichText> rich, Options options);
    static HoverTooltip* attach(QWidget* target, QString message, std::optional<RichText> rich, Options options);
    void showMessage(const QString& message);
    void show();
    void hide();

    QWidget* m_target;
    QString m_message;
    std::optional<RichText> m_rich;
    Options m_options;
    QTimer* m_rest;
    QPointer<QWidget> m_bubble;
};

} // namespace ltt
