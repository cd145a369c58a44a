#pragma once

// The small floating menu of the translate and switch-style items: the target language or the
// tone of a rewrite. It is an entry of the window's overlay beside the item that opened it and
// closes on a choice or on a press anywhere outside it (an application-wide event filter,
// installed 100 ms after opening so the opening press does not close it).

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QTimer;
class QWidget;

namespace ltt::editor::ai {

struct AIOption {
    QString label; // shown, and what the node receives
    QString style; // a tag for the console lines only
    QString icon;  // an icon before the label, none when empty
};

[[nodiscard]] const std::vector<AIOption>& languageOptions();
[[nodiscard]] const std::vector<AIOption>& styleOptions();
// "选择风格" for the style list, "请选择" for any other.
[[nodiscard]] QString submenuTitle(const std::vector<AIOption>& options);
// The panel's top-left corner in the overlay for an anchor there: below the anchor for a short
// list, above it for a long one, its right edge 2 px inside the anchor's.
[[nodiscard]] QPoint submenuPanelPosition(const QRect& anchorInOverlay, std::size_t optionCount);

class AIOptionPanel;

class AIOptionSubmenu : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString& label)>;

    // Shows the submenu for the item `anchor` of `block` and returns at once; null when the
    // anchor or its window cannot be found. The submenu lives as a child of the block.
    static AIOptionSubmenu* open(QWidget* block, Callback callback, std::vector<AIOption> options, QWidget* anchor);
    // The same menu without a title, right under the anchor's left edge (the result actions'
    // content menu).
    static AIOptionSubmenu* openBelow(QWidget* block, Callback callback, std::vector<AIOption> options, QWidget* anchor);

    [[nodiscard]] bool isMenuClosed() const { return m_closed; }
    [[nodiscard]] bool isListening() const { return m_listening; }
    [[nodiscard]] AIOptionPanel* panel() const;
    void select(const QString& label);
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AIOptionSubmenu(QWidget* block, Callback callback, std::vector<AIOption> options);
    static AIOptionSubmenu* show(QWidget* block, Callback callback, std::vector<AIOption> options, QWidget* anchor,
                                 bool below);
    void startListening();
    void stopListening();

    QPointer<QWidget> m_block;
    Callback m_callback;
    std::vector<AIOption> m_options;
    QPointer<QWidget> m_entry;
    QTimer* m_listenTimer = nullptr;
    bool m_closed = false;
    bool m_listening = false;
};

// The panel: a header with the title and one row per option.
class AIOptionPanel : public QWidget {
    Q_OBJECT
public:
    AIOptionPanel(QString title, std::vector<AIOption> options, std::function<void(const QString&)> onSelect,
                  QWidget* parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] const std::vector<AIOption>& options() const { return m_options; }
    // The panel's own box inside the widget (the rest is its shadow).
    [[nodiscard]] QRect panelRect() const;
    [[nodiscard]] QRect rowRect(std::size_t index) const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    [[nodiscard]] int rowAt(const QPoint& point) const;
    [[nodiscard]] int headerHeight() const;

    QString m_title;
    std::vector<AIOption> m_options;
    std::function<void(const QString&)> m_onSelect;
    int m_hovered = -1;
    int m_pressed = -1;
    double m_progress = 1.0;
};

} // namespace ltt::editor::ai
