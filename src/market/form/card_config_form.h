#pragma once

// The input area of one AI card at the foot of its conversation panel: the main text input with
// its send and stop button, a second row with the "高级选项" toggle, the value tags and the
// main counter, and the "选项配置" panel of the other fields. A card without a text field shows
// no form at all. A submit hands the inputs, in field order, to the panel without waiting.

#include "market/card_form_model.h"
#include "market/market_records.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QHBoxLayout;
class QPlainTextEdit;

namespace ltt::market {

class ConfigFormSendButton;
class FieldControl;
class FieldErrorLine;
class FormTextArea;
class LengthCounter;

class CardConfigForm : public QWidget {
    Q_OBJECT
public:
    CardConfigForm(AICard card, bool isGenerating, std::function<void(const Json& inputs)> onSubmit,
                   std::function<void()> onStop, QWidget* parent = nullptr);
    ~CardConfigForm() override;

    // A new run state of the same card keeps every value, message and the open panel.
    void setGenerating(bool isGenerating);
    bool isGenerating() const { return m_generating; }

    const CardFormModel& model() const { return *m_model; }
    bool hasForm() const { return m_model->mainField() != nullptr; }
    QPlainTextEdit* mainInput() const;
    FieldErrorLine* mainError() const { return m_mainError; }
    ConfigFormSendButton* sendButton() const { return m_send; }
    // None without advanced fields.
    QWidget* advancedToggle() const { return m_toggle; }
    QWidget* advancedPanel() const { return m_panel; }
    QWidget* panelCloseButton() const { return m_close; }
    LengthCounter* mainCounter() const { return m_counter; }
    QStringList shownTags() const;
    FieldControl* control(const QString& key) const;

    void submitForm();
    void pressSend();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMainPanel(QWidget* area);
    QWidget* buildAdvancedPanel(QWidget* area);
    void toggleAdvanced();
    void refresh();

    AICard m_card;
    std::unique_ptr<CardFormModel> m_model;
    bool m_generating;
    std::function<void(const Json&)> m_onSubmit;
    std::function<void()> m_onStop;

    FormTextArea* m_main = nullptr;
    FieldErrorLine* m_mainError = nullptr;
    ConfigFormSendButton* m_send = nullptr;
    QWidget* m_toggle = nullptr;
    QWidget* m_tagStrip = nullptr;
    QHBoxLayout* m_tagRow = nullptr;
    LengthCounter* m_counter = nullptr;
    QWidget* m_panel = nullptr;
    QWidget* m_close = nullptr;
    std::map<QString, FieldControl*> m_controls;
};

} // namespace ltt::market
