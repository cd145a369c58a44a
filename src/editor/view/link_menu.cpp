/*
 * Builds and runs a small popup row that edits the "href" of the selected text. The constructor
 * reads the current address from the editor state into the field; Enter, Done and Remove all end
 * in one write path, which formats the selection and then closes the toolbar and the popups.
 * Colours are taken from the editor style once, at construction, and those of the frame reach the
 * paint code as dynamic properties.
 */
#include "editor/view/link_menu.h"

#include "editor/core/block_types.h"
#include "editor/core/document.h"
#include "editor/view/block_editing.h"
#include "editor/view/editor_hooks.h"
#include "editor/view/editor_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace ltt::editor {

LinkMenu::LinkMenu(EditorWidget& editor, QWidget* parent) : QWidget(parent), m_editor(editor)
{
    // Clicks on the menu's own background stop here instead of reaching the parent widget.
    setAttribute(Qt::WA_NoMousePropagation);
    const EditorStyle& style = editor.editorStyle();
    const QColor text = style.text.normal.color.value_or(Qt::black);
    const QColor background = style.isDark ? QColor(0x2D, 0x31, 0x37) : QColor(0xFF, 0xFF, 0xFF);
    QColor border = text;
    border.setAlphaF(0.2);

    // The current link: every run of the selection carries the same "href".
    const auto href = editing::selectionAttributeText(editor.state(), attrs::kHref);
    // An absent or empty address counts as no link: the field starts blank and Remove stays
    // hidden.
    m_linked = href && !href->isEmpty();
    const QString current = m_linked ? *href : QString();

    m_field = new QLineEdit(current, this);
    m_field->setPlaceholderText(editorText(QStringLiteral("linkAddressHint")));
    m_field->setMinimumWidth(240);
    m_field->setFrame(false);
    // HexArgb keeps the alpha of the border; the default format of name() would drop it.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: 1px solid %2;"
                                          " border-radius: 4px; padding: 4px 6px; font-size: 13px; }")
                               .arg(text.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    m_done = new QPushButton(editorText(QStringLiteral("linkDone")), this);
    m_remove = new QPushButton(editorText(QStringLiteral("removeLink")), this);
    const QString buttonStyle = QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px;"
                                               " padding: 5px 10px; font-size: 13px; }"
                                               "QPushButton:hover { background: %3; }");
    QColor hover = text;
    hover.setAlphaF(0.08);
    m_done->setStyleSheet(buttonStyle.arg(style.cursorColor.name(QColor::HexArgb), QStringLiteral("#ffffff"),
                                          style.cursorColor.darker(110).name(QColor::HexArgb)));
    m_remove->setStyleSheet(buttonStyle.arg(QStringLiteral("transparent"), text.name(QColor::HexArgb),
                                            hover.name(QColor::HexArgb)));
    m_remove->setVisible(m_linked);
    // The buttons take no focus, so the text field keeps it while they are clicked.
    for (QPushButton* b : {m_done, m_remove}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_done);
    layout->addWidget(m_remove);
    setProperty("background", background);
    setProperty("border", border);
    connect(m_field, &QLineEdit::returnPressed, this, &LinkMenu::apply);
    connect(m_done, &QPushButton::clicked, this, &LinkMenu::apply);
    connect(m_remove, &QPushButton::clicked, this, &LinkMenu::removeLink);
}

void LinkMenu::focusField()
{
    m_field->setFocus(Qt::PopupFocusReason);
    // With the whole address selected, the first typed character replaces it.
    m_field->selectAll();
}

void LinkMenu::write(const QString& href)
{
    // Removal is expressed as a null "href", not as an empty string.
    Json format = Json::object();
    if (href.isEmpty())
        format[attrs::kHref] = nullptr;
    else
        format[attrs::kHref] = toStd(href);
    editing::formatSelection(m_editor.state(), format);
    // The link is written: the bar would only stand over the text the user goes on reading.
    m_editor.dismissFloatingToolbar();
    m_editor.closePopups();
}

void LinkMenu::apply()
{
    // An address of blanks only is trimmed to nothing and so removes the link.
    write(m_field->text().trimmed());
}

void LinkMenu::removeLink()
{
    write(QString());
}

// QLineEdit leaves Escape unhandled, so it arrives here from the field and closes the menu without
// writing.
void LinkMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_editor.closePopups();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LinkMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(property("border").value<QColor>(), 1));
    p.setBrush(property("background").value<QColor>());
    // The half-pixel inset centres the 1-pixel pen on the pixels, which keeps the straight edges
    // sharp and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace ltt::editor

#include "moc_link_menu.cpp"
