#pragma once

// The collapsible block "个性化属性（选填）" of the hand-made forms: the persona's profile
// section by section, and the AI fill-in of the whole profile from the form's name, age,
// gender, introduction, style and domains. The editor owns its working copy of the property and
// hands the whole property to the form after every change; seeding alone reports nothing.

#include "virtual_humans/virtual_human.h"
#include "virtual_humans/virtual_human_making.h"

#include "kit/generation_progress_overlay.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace ltt {
class AppButton;
class AppText;
class SvgIcon;
}

namespace ltt::virtual_humans {

// A list of texts: the label, one chip per text with a remove icon, then "添加".
class AttributeListField : public QWidget {
    Q_OBJECT
public:
    AttributeListField(const QString& label, QStringList texts, std::function<void(QStringList)> store,
                       QWidget* parent = nullptr);
    const QString& label() const { return m_label; }
    const QStringList& texts() const { return m_texts; }
    // The remove icon of the chip at `index`, and the "添加" button.
    QWidget* removeButton(int index) const;
    QWidget* addButton() const { return m_add; }

private:
    QString m_label;
    QStringList m_texts;
    std::vector<QWidget*> m_removes;
    QWidget* m_add;
};

// A key event: title and delete at the top, the description, then impact and year.
class KeyEventCard : public QWidget {
    Q_OBJECT
public:
    KeyEventCard(const VirtualHumanKeyEvent& event, std::function<void()> onDelete, QWidget* parent = nullptr);
    QWidget* deleteButton() const { return m_delete; }
    QStringList shownTexts() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_delete;
};

class VirtualHumanAttributesEditor : public QWidget {
    Q_OBJECT
public:
    enum class Variant { create, edit };

    struct Inputs {
        // The form's fields as they read now (the form's latest build).
        std::function<FillInInputs()> read;
        std::function<void(const VirtualHumanProperty&)> onChanged;
    };

    // `initialProperty` is the edit variant's start; the create variant starts empty.
    VirtualHumanAttributesEditor(Variant variant, Inputs inputs, VirtualHumanProperty initialProperty = {},
                                 QWidget* parent = nullptr);
    ~VirtualHumanAttributesEditor() override;

    const VirtualHumanProperty& property() const { return m_property; }
    Variant variant() const { return m_variant; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool isGenerating() const { return m_generating; }
    AppButton* aiButton() const { return m_ai; }
    QWidget* headerRow() const { return m_header; }

    // What a test finds by label.
    QLineEdit* field(const QString& label) const;
    AttributeListField* listField(const QString& label) const;
    std::vector<KeyEventCard*> keyEventCards() const;
    QWidget* addKeyEventButton() const { return m_addKeyEvent; }
    QWidget* addExtraAttributeButton() const { return m_addExtra; }

    void fillPropertyWithAI();
    // Tests drive the fill-in overlay's countdown by hand.
    void setCountdownTickerFactory(std::function<CountdownTicker*()> factory) { m_tickerFactory = std::move(factory); }
    GenerationProgressOverlay* overlay() const { return m_overlay; }

Q_SIGNALS:
    // After each fill-in has ended, whatever it did.
    void fillInFinished();

private:
    friend QCoro::Task<> runPropertyFillIn(QPointer<VirtualHumanAttributesEditor> editor);

    void rebuild();
    void change(VirtualHumanProperty next, bool redraw);
    // The change with its redraw, once the current event is over.
    void changeLater(VirtualHumanProperty next);
    void setGenerating(bool generating);
    void showFillInOverlay();
    void onFillInTimeout();
    void applyFillInResult(const VirtualHumanProperty& property);

    void addSection(const QString& title, const std::function<void(QVBoxLayout*)>& fill);
    void addTextField(QVBoxLayout* rows, const QString& label, std::function<QString&(VirtualHumanProperty&)> ref);
    void addWholeNumberField(QVBoxLayout* rows, const QString& label, std::function<qint64&(VirtualHumanProperty&)> ref);
    void addHeightField(QVBoxLayout* rows);
    void addListField(QVBoxLayout* rows, const QString& label, std::function<QStringList&(VirtualHumanProperty&)> ref);
    void addKeyEvents(QVBoxLayout* rows);
    void addExtraAttributes(QVBoxLayout* rows);
    QLineEdit* labelledLine(QVBoxLayout* rows, const QString& label, const QString& text);

    Variant m_variant;
    Inputs m_inputs;
    VirtualHumanProperty m_property;
    bool m_expanded;
    bool m_generating = false;
    GenerationOverlayEntry m_overlay;
    std::function<CountdownTicker*()> m_tickerFactory;

    QWidget* m_header;
    AppButton* m_ai;
    SvgIcon* m_arrow;
    QWidget* m_sections = nullptr;
    QVBoxLayout* m_column;
    QWidget* m_addKeyEvent = nullptr;
    QWidget* m_addExtra = nullptr;
};

} // namespace ltt::virtual_humans
