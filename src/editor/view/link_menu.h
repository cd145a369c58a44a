#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace ltt::editor {

class EditorWidget;

// The link menu for the selected text: a field with the current "href", applied with Enter or
// Done; Remove takes the link off. The selection is the one the menu opened on.
class LinkMenu : public QWidget {
    Q_OBJECT

public:
    LinkMenu(EditorWidget& editor, QWidget* parent);

    [[nodiscard]] bool isLinked() const { return m_linked; }
    [[nodiscard]] QLineEdit* field() const { return m_field; }
    void focusField();
    // Writes the field's address on the selection (an empty field removes the link).
    void apply();
    void removeLink();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void write(const QString& href);

    EditorWidget& m_editor;
    QLineEdit* m_field;
    QPushButton* m_done;
    QPushButton* m_remove;
    bool m_linked = false;
};

} // namespace ltt::editor
