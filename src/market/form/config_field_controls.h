#pragma once

// The controls of a card form's fields, one per `configType`, each inside its field frame. They
// keep no value of their own: they show the form model's value or controller text and report
// every change as text; the form stores it, checks every field again and syncs them all.

#include "market/market_records.h"

#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QSlider;

namespace ltt {
class AppIconButton;
class AppPopover;
class KitTextField;
}

namespace ltt::market {

class CardFormModel;
class ConfigFieldLabel;

using FieldReport = std::function<void(const QString& text)>;

// "len/max" under a text field, coloured by its rule.
class LengthCounter : public QLabel {
    Q_OBJECT
public:
    explicit LengthCounter(QWidget* parent = nullptr);
    void showLength(const QString& text, qint64 min, qint64 max, bool required);
    QColor color() const;
};

// A text area that shows `lines` lines and scrolls, or grows between two heights; Enter adds a
// line. An edit that would pass `limit` code points is refused.
class FormTextArea : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int lines = 3;
        std::optional<std::pair<int, int>> growHeights; // min and max height instead of `lines`
        QString hint;
        bool italicHint = false;
        std::optional<qint64> limit;
        bool clearButton = false;
    };
    explicit FormTextArea(Options options, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_edit; }
    QString text() const;
    // Without a report.
    void setText(const QString& text);
    QWidget* clearButton() const { return m_clear; }

Q_SIGNALS:
    void edited(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void userEdited();
    void fitHeight();
    void restyle();

    Options m_options;
    QPlainTextEdit* m_edit;
    QWidget* m_clear = nullptr;
    QString m_accepted;
    bool m_setting = false;
};

// The common ground of the controls: the field, the model it shows and its frame.
class FieldControl : public QWidget {
    Q_OBJECT
public:
    FieldControl(AIConfig config, CardFormModel& model, FieldReport onChanged, QWidget* parent);

    const AIConfig& config() const { return m_config; }
    ConfigFieldLabel* frame() const { return m_frame; }
    // Shows the model's value and the field's message again.
    void sync();

protected:
    void frameInput(QWidget* input);
    virtual void showValue() = 0;
    void report(const QString& text);

    AIConfig m_config;
    CardFormModel& m_model;
    bool m_syncing = false;

private:
    FieldReport m_onChanged;
    ConfigFieldLabel* m_frame = nullptr;
};

// "input": one line, at most `max` code points, a clear button while it holds text.
class ConfigInputField : public FieldControl {
    Q_OBJECT
public:
    ConfigInputField(AIConfig config, CardFormModel& model, FieldReport onChanged, QWidget* parent = nullptr);
    QLineEdit* lineEdit() const;
    QWidget* clearButton() const { return m_clear; }

protected:
    void showValue() override;

private:
    KitTextField* m_field;
    QWidget* m_clear;
};

// "rich_text": `maxLens` lines (one line below 2), with its length counter.
class ConfigRichTextField : public FieldControl {
    Q_OBJECT
public:
    ConfigRichTextField(AIConfig config, CardFormModel& model, FieldReport onChanged, QWidget* parent = nullptr);
    // The single-line form's editor, or the multi-line one's.
    QLineEdit* lineEdit() const;
    QPlainTextEdit* textEdit() const;
    LengthCounter* counter() const { return m_counter; }

protected:
    void showValue() override;

private:
    KitTextField* m_line = nullptr;
    FormTextArea* m_area = nullptr;
    LengthCounter* m_counter;
};

// "number": − and + around a digits-only field kept within [min, max].
class ConfigNumberField : public FieldControl {
    Q_OBJECT
public:
    ConfigNumberField(AIConfig config, CardFormModel& model, FieldReport onChanged, QWidget* parent = nullptr);
    QLineEdit* lineEdit() const;
    QWidget* minusButton() const { return m_minus; }
    QWidget* plusButton() const { return m_plus; }
    void step(int delta);

protected:
    void showValue() override;

private:
    void userEdited(const QString& text);

    KitTextField* m_field;
    QWidget* m_minus;
    QWidget* m_plus;
    QString m_shown;
};

// "slider": min, the rounded value in a badge, max; a slider with a stop at every whole number.
class ConfigSliderField : public FieldControl {
    Q_OBJECT
public:
    ConfigSliderField(AIConfig config, CardFormModel& model, FieldReport onChanged, QWidget* parent = nullptr);
    QSlider* slider() const { return m_slider; }
    QString badgeText() const;

protected:
    void showValue() override;

private:
    QSlider* m_slider;
    QLabel* m_badge;
};

// "single_select": a row of choices up to five options, a drop-down from six.
class ConfigSingleSelectField : public FieldControl {
    Q_OBJECT
public:
    ConfigSingleSelectField(AIConfig config, CardFormModel& model, FieldReport onChanged, QWidget* parent = nullptr);
    bool isDropdown() const { return m_dropdown != nullptr; }
    // The choices of the row (none for a drop-down).
    const std::vector<QWidget*>& choices() const { return m_choices; }
    QWidget* dropdown() const { return m_dropdown; }
    // The label the drop-down shows.
    QString shownOption() const;
    // What a tap on the option does, in the row or in the drop-down's list.
    void choose(int index);
    // The drop-down's open list, while it is open.
    QWidget* openList() const;

protected:
    void showValue() override;

private:
    std::vector<QWidget*> m_choices;
    QWidget* m_dropdown = nullptr;
    AppPopover* m_popover = nullptr;
};

// The control of the field, or none for "hidden" and every type outside the list.
[[nodiscard]] FieldControl* buildFieldControl(const AIConfig& config, CardFormModel& model, FieldReport onChanged,
                                              QWidget* parent);

} // namespace ltt::market
