#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

class QAbstractScrollArea;

namespace ltt::editor {

class EditorState;
class EditorWidget;

// The scrolling of one editor, made by the host over its editor state and, when the editor sits
// in a scroll area of the host's (a form that scrolls as a whole), over that area. Without an
// area the editor scrolls itself. dispose() releases every listener; the controller may outlive
// the editor and the area.
class EditorScrollController : public QObject {
    Q_OBJECT

public:
    explicit EditorScrollController(EditorState& state, QAbstractScrollArea* scrollArea = nullptr,
                                    QObject* parent = nullptr);
    ~EditorScrollController() override;

    [[nodiscard]] QAbstractScrollArea* scrollArea() const { return m_scrollArea; }
    [[nodiscard]] EditorWidget* editor() const { return m_editor; }
    [[nodiscard]] bool isDisposed() const { return m_disposed; }

    // Jumps so the top-level block with this index shows at the top.
    void jumpToBlock(int index);
    // Scrolls the least needed to show a rectangle of the document.
    void ensureVisible(const QRectF& documentRect, qreal margin = 24);
    [[nodiscard]] qreal offset() const;
    void setOffset(qreal offset);
    // The part of the document on screen, in document coordinates.
    [[nodiscard]] QRectF visibleRect() const;

    void dispose();

Q_SIGNALS:
    void scrolled();

private:
    friend class EditorWidget;
    void attach(EditorWidget* editor);
    void detach(EditorWidget* editor);

    EditorState& m_state;
    QPointer<QAbstractScrollArea> m_scrollArea;
    QPointer<EditorWidget> m_editor;
    QMetaObject::Connection m_scrollConnection;
    bool m_disposed = false;
};

} // namespace ltt::editor
