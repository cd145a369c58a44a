#pragma once

// The small dialogs of the attribute editor: one text for a list field, a key event, and a free
// extra attribute. Each is modal over the page and answers its value or nothing.

#include "virtual_humans/virtual_human.h"

#include "kit/modal_panel.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace ltt {
class KitTextField;
}

namespace ltt::virtual_humans {

// "添加" + label, one field with the hint "请输入" + label. "确定" and Enter answer the text as
// typed when it is not empty (spaces count); with an empty text the dialog stays.
class AttributeItemDialog : public DialogPanel {
    Q_OBJECT
public:
    explicit AttributeItemDialog(const QString& label, QWidget* parent = nullptr);
    KitTextField* field() const { return m_field; }
    QWidget* okButton() const { return m_ok; }
    const std::optional<QString>& result() const { return m_result; }

Q_SIGNALS:
    void answered();

private:
    void confirm();

    KitTextField* m_field;
    QWidget* m_ok;
    std::optional<QString> m_result;
};

// "添加关键事件": title, description, impact and year. The year field shows 0 at first, but a
// year counts only once typed: each change that reads as a number stores it, anything else keeps
// the last stored one. "确定" needs a title, a description and a stored whole year.
class KeyEventDialog : public DialogPanel {
    Q_OBJECT
public:
    explicit KeyEventDialog(QWidget* parent = nullptr);
    KitTextField* titleField() const { return m_title; }
    KitTextField* descriptionField() const { return m_description; }
    KitTextField* impactField() const { return m_impact; }
    KitTextField* yearField() const { return m_year; }
    QWidget* okButton() const { return m_ok; }
    const QString& storedYear() const { return m_storedYear; }
    const std::optional<VirtualHumanKeyEvent>& result() const { return m_result; }

Q_SIGNALS:
    void answered();

private:
    void confirm();

    KitTextField* m_title;
    KitTextField* m_description;
    KitTextField* m_impact;
    KitTextField* m_year;
    QWidget* m_ok;
    QString m_storedYear;
    std::optional<VirtualHumanKeyEvent> m_result;
};

// "添加新属性": a name and a value, both needed, taken as typed.
class ExtraAttributeDialog : public DialogPanel {
    Q_OBJECT
public:
    explicit ExtraAttributeDialog(QWidget* parent = nullptr);
    KitTextField* nameField() const { return m_name; }
    KitTextField* valueField() const { return m_value; }
    QWidget* okButton() const { return m_ok; }
    // {name, value}
    const std::optional<std::pair<QString, QString>>& result() const { return m_result; }

Q_SIGNALS:
    void answered();

private:
    void confirm();

    KitTextField* m_name;
    KitTextField* m_value;
    QWidget* m_ok;
    std::optional<std::pair<QString, QString>> m_result;
};

// Each shows its dialog over the window of `context` and completes with the answer once it has closed.
[[nodiscard]] QCoro::Task<std::optional<QString>> askAttributeItem(const QWidget* context, const QString& label);
[[nodiscard]] QCoro::Task<std::optional<VirtualHumanKeyEvent>> askKeyEvent(const QWidget* context);
[[nodiscard]] QCoro::Task<std::optional<std::pair<QString, QString>>> askExtraAttribute(const QWidget* context);

} // namespace ltt::virtual_humans
