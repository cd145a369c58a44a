#pragma once

// The question before leaving a card whose generation still runs: "取消" keeps the card open
// and generating, "继续" hands the run to background polling and leaves; "不再提示" lets the
// user switch the question off for good.

#include <QWidget>

#include <functional>

namespace ltt {
class AppButton;
class FlatTextButton;
class ToggleSwitch;
} // namespace ltt

namespace ltt::market {

class SwitchCardConfirmDialog : public QWidget {
    Q_OBJECT
public:
    static const QString kTitle;
    static const QString kMessage;

    // `onContinue` gets whether "不再提示" is on; the dialog has closed by then.
    explicit SwitchCardConfirmDialog(std::function<void(bool dontAskAgain)> onContinue, QWidget* parent = nullptr);

    bool dontAskAgain() const { return m_dontAskAgain; }
    void toggleDontAskAgain();
    QWidget* dontAskRow() const { return m_row; }
    ToggleSwitch* dontAskSwitch() const { return m_switch; }
    FlatTextButton* cancelButton() const { return m_cancel; }
    AppButton* continueButton() const { return m_continue; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(bool)> m_onContinue;
    bool m_dontAskAgain = false;
    QWidget* m_row;
    ToggleSwitch* m_switch;
    FlatTextButton* m_cancel;
    AppButton* m_continue;
};

// Opens the dialog over the window of `context`.
SwitchCardConfirmDialog* showSwitchCardConfirmDialog(const QWidget* context, std::function<void(bool)> onContinue);

} // namespace ltt::market
