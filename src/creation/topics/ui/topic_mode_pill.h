#pragma once

// The pill that starts a request: the mode switch ("极速" or "深度" with its icon), a thin divider
// and the action label. A click on the switch flips the mode and the process-wide
// deepThinkingEnabled; a click on the rest calls the action with the mode. Raised under the pointer.

#include <QWidget>

#include <functional>

namespace ltt {
class AppText;
class SvgIcon;
} // namespace ltt

namespace ltt::topics {

class TopicModePill : public QWidget {
    Q_OBJECT
public:
    // The mode is read from deepThinkingEnabled now, when the view is shown.
    TopicModePill(const QString& label, std::function<void(bool deep)> onAction, QWidget* parent = nullptr);

    bool isDeep() const { return m_deep; }
    QWidget* modeSwitch() const { return m_switch; }
    QWidget* actionPart() const { return m_action; }
    QString modeText() const;
    bool isRaised() const { return m_raised; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void flipMode();
    void showMode();

    std::function<void(bool)> m_onAction;
    bool m_deep;
    bool m_raised = false;
    QWidget* m_switch;
    QWidget* m_action;
    SvgIcon* m_modeIcon;
    AppText* m_modeLabel;
};

} // namespace ltt::topics
