#pragma once

// The dialogs the template editor opens: the key point dialog, the icon picker and the AI
// extraction dialog, with the chips and the wrapping row they show.

#include "creation/templates/template_editor_controller.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace ltt {
class AppButton;
class AppText;
}

namespace ltt::templates {

class TemplateTextInput;

// Children laid out in rows that wrap, `spacing` apart both ways.
class TemplateChipFlow : public QWidget {
    Q_OBJECT
public:
    explicit TemplateChipFlow(int spacing = 8, QWidget* parent = nullptr);
    void clear();
    void add(QWidget* chip);
    QList<QWidget*> chips() const { return m_chips; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    int place(int width, bool apply);

    int m_spacing;
    QList<QWidget*> m_chips;
};

// A rounded chip: a text, an optional leading widget, an optional delete mark; a tap on the chip
// and one on the mark are told apart.
class TemplateChip : public QWidget {
    Q_OBJECT
public:
    TemplateChip(const QString& text, std::function<void()> onTap, std::function<void()> onDelete,
                 QWidget* leading = nullptr, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QWidget* deleteMark() const { return m_delete; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString m_text;
    std::function<void()> m_onTap;
    QWidget* m_delete = nullptr;
};

// The rounded surface of the editor's dialogs with a title row.
class TemplateDialogFrame : public QWidget {
    Q_OBJECT
public:
    TemplateDialogFrame(const QString& title, int width, QWidget* parent = nullptr);
    // Caps the height at `share` of the window that shows the dialog.
    void setHeightShare(double share) { m_heightShare = share; }
    // The scrolling part and what it holds: the dialog asks for room for all of it, up to the cap.
    void setScrolled(QWidget* scroll, QWidget* content)
    {
        m_scroll = scroll;
        m_scrolled = content;
    }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    QWidget* body() const { return m_body; }

private:
    QWidget* m_body;
    QWidget* m_scroll = nullptr;
    QWidget* m_scrolled = nullptr;
    double m_heightShare = 0;
};

// "添加关键点" / "编辑关键点": the title, description and example as typed and the keywords.
class KeyPointDialog : public TemplateDialogFrame {
    Q_OBJECT
public:
    explicit KeyPointDialog(const TemplateKeyPoint* point, QWidget* parent = nullptr);

    const std::optional<KeyPointDraft>& result() const { return m_result; }
    const QStringList& keywords() const { return m_keywords; }
    TemplateTextInput* titleInput() const { return m_title; }
    TemplateTextInput* descriptionInput() const { return m_description; }
    TemplateTextInput* exampleInput() const { return m_example; }
    TemplateTextInput* keywordInput() const { return m_keyword; }
    AppButton* confirmButton() const { return m_confirm; }
    AppButton* cancelButton() const { return m_cancel; }
    QWidget* addKeywordButton() const { return m_addKeyword; }
    TemplateChipFlow* keywordChips() const { return m_chips; }

    // Enter in the entry field and the add button: appends the entry as typed, when not empty.
    void addKeyword();
    void confirm();

private:
    void showKeywords();

    TemplateTextField m_titleText;
    TemplateTextField m_descriptionText;
    TemplateTextField m_exampleText;
    TemplateTextField m_keywordText;
    QStringList m_keywords;
    std::optional<KeyPointDraft> m_result;
    TemplateTextInput* m_title;
    TemplateTextInput* m_description;
    TemplateTextInput* m_example;
    TemplateTextInput* m_keyword;
    TemplateChipFlow* m_chips;
    QWidget* m_addKeyword;
    AppButton* m_confirm;
    AppButton* m_cancel;
};

// Shows the key point dialog for `point` (none: a new one) over the window of `context`; the
// draft when confirmed, none when cancelled.
[[nodiscard]] QCoro::Task<std::optional<KeyPointDraft>> showKeyPointDialog(const QWidget* context,
                                                                         std::optional<TemplateKeyPoint> point);

// The 271 emoji of the icon picker, in order.
const QStringList& templateIconChoices();

// "选择图标": a grid of the emoji; a tap hands one over and closes the picker.
class TemplateIconPicker : public TemplateDialogFrame {
    Q_OBJECT
public:
    explicit TemplateIconPicker(std::function<void(const QString&)> onPick, QWidget* parent = nullptr);
    QList<QWidget*> choices() const { return m_choices; }

private:
    QList<QWidget*> m_choices;
};

// "AI 提取模版结构": the sample text and the generate button.
class AiExtractionDialog : public TemplateDialogFrame {
    Q_OBJECT
public:
    AiExtractionDialog(TemplateTextField* sample, std::function<void()> onGenerate, QWidget* parent = nullptr);

    void setGenerating(bool generating);
    TemplateTextInput* sampleInput() const { return m_sample; }
    AppButton* generateButton() const { return m_generate; }
    AppButton* cancelButton() const { return m_cancel; }

private:
    TemplateTextInput* m_sample;
    AppButton* m_generate;
    AppButton* m_cancel;
};

} // namespace ltt::templates
