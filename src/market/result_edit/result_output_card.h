#pragma once

// The card in which instant creation shows a finished result: the long-text output in a frame
// that glows orange while the pointer is over it, with the hint "双击编辑"; a double click (or
// the hint) turns the card into the edit dialog in place. A creation that holds a re-edited text
// always shows the dialog.

#include "market/result_edit/long_text_output.h"

#include <QWidget>

class QVariantAnimation;
class QVBoxLayout;

namespace ltt::market {

class ResultEditDialog;

class ResultOutputCard : public QWidget {
    Q_OBJECT
public:
    ResultOutputCard(ResultInputs inputs, ResultViewServices services, QWidget* parent = nullptr);

    bool isEditing() const { return m_editing; }
    bool isHovered() const { return m_hovered; }
    double pulse() const { return m_pulse; }
    int contentHeight() const { return m_contentHeight; }
    LongTextOutput* output() const { return m_output; }
    ResultEditDialog* editDialog() const { return m_dialog; }
    QWidget* editHint() const { return m_hint; }

    // The creation as reloaded after a save or restore: the card follows whether it holds a
    // re-edit.
    void setCreation(std::optional<creation::QdwIMAiRagCreation> creation);
    void startEditing();
    // Ignored while editing, and when it equals the last height.
    void onOutputHeightChanged(int height);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool showsDialog() const;
    void rebuild();
    void placeHint();
    void setHovered(bool hovered);

    ResultInputs m_inputs;
    ResultViewServices m_services;
    bool m_editing = false;
    bool m_hovered = false;
    double m_pulse = 0.5;
    int m_contentHeight = 0;
    QVariantAnimation* m_pulseAnimation;
    QVBoxLayout* m_column;
    LongTextOutput* m_output = nullptr;
    ResultEditDialog* m_dialog = nullptr;
    QWidget* m_hint = nullptr;
};

} // namespace ltt::market
