#pragma once

// The controls the editor's toolbars are made of: the icon button, the divider, the AI chip of
// the fixed toolbar, the export menu, and the floating toolbar's two AI items.

#include "editor/convert/document_export.h"
#include "editor/view/floating_toolbar.h"
#include "kit/buttons.h"
#include "kit/pressable_widget.h"

#include <QColor>
#include <QRectF>
#include <QPointer>
#include <QString>

#include <functional>

class QPainter;

class QVariantAnimation;

namespace ltt {
class AppPopover;
}

namespace ltt::editor {

class EditorState;

struct ToolbarControlMetrics {
    static constexpr int kButton = 28;
    static constexpr int kButtonSpace = 4;
    static constexpr int kEditorIcon = 20;
    static constexpr int kGlyph = 16;
    static constexpr int kRadius = 4;
    static constexpr int kDividerHeight = 20;
    static constexpr int kDividerMargin = 3;
    static constexpr int kChipRadius = 6;
    static constexpr int kChipBadge = 18;
    static constexpr int kChipIcon = 14;
    static constexpr int kChipLabel = 13;
    static constexpr int kExportEntryHeight = 48;
    static constexpr int kExportMenuOffset = 28;
    static constexpr int kChipFadeMs = 150;
};

// The toolbar colours by the theme's brightness.
struct ToolbarPalette {
    QColor background;
    QColor divider;
    QColor disabled;
    QColor overflowBorder;
    [[nodiscard]] static ToolbarPalette current();
};

// An icon button of the fixed toolbar: an asset or one of the component's icons, drawn in the
// disabled colour while disabled, the primary colour while active, else the icon colour. A
// disabled button takes no taps.
class ToolbarIconButton : public AppIconButton {
    Q_OBJECT
public:
    struct Icon {
        QString asset;           // tinted SVG asset
        QString editorIconName;  // used instead when not empty
    };
    ToolbarIconButton(Icon icon, bool active, bool enabled, QColor disabledColor, std::function<void()> onTap,
                      const QString& tooltip, QWidget* parent = nullptr);
    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] bool isTapEnabled() const { return m_enabled; }
    // A new state of the same button (its tap stays as built: whether it is enabled is fixed).
    void setLook(bool active, QColor disabledColor);
    [[nodiscard]] QColor iconColor() const;

protected:
    bool acceptsTaps() const override { return m_enabled; }
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    bool m_active;
    bool m_enabled;
    QColor m_disabled;
};

// A vertical line 1 × 20 with 3 px beside it and 4 px above and below.
class ToolbarDivider : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarDivider(QColor color, QWidget* parent = nullptr);
    void setColor(QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// The AI entries' round blue-to-purple badge with the icon in white.
void paintAIBadge(QPainter& painter, const QRectF& badge, const QString& iconAsset, double iconSize, double devicePixelRatio);

// A gradient badge with a white icon, then the label; a faint fill while hovered, a hand pointer.
class ToolbarAIChip : public PressableWidget {
    Q_OBJECT
public:
    ToolbarAIChip(QString label, QString icon, std::function<void()> onTap, QWidget* parent = nullptr);
    [[nodiscard]] QString label() const { return m_label; }
    [[nodiscard]] QSize sizeHint() const override;

    // How far the hover fill has faded in (0 to 1).
    [[nodiscard]] double hoverProgress() const { return m_hover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hoverChanged() override;
    void onTap() override;

private:
    QString m_label;
    QString m_icon;
    std::function<void()> m_onTap;
    QVariantAnimation* m_fade;
    double m_hover = 0;
};

// The export icon and its menu of "导出 PDF" (2) and "导出 Word" (3); a choice exports a
// snapshot of the state's document under the title.
class ExportMenuButton : public AppIconButton {
    Q_OBJECT
public:
    ExportMenuButton(EditorState& state, QString title, QWidget* parent = nullptr);
    // What the exports take from the run (tests put stand-ins in).
    void setExportServices(convert::ExportServices services) { m_services = std::move(services); }
    [[nodiscard]] AppPopover* menu() const { return m_menu; }
    void choose(int value);

Q_SIGNALS:
    void exportFinished(ltt::convert::ExportOutcome outcome);

private:
    QCoro::Task<void> runExport(int value);

    QPointer<EditorState> m_state;
    QString m_title;
    convert::ExportServices m_services;
    AppPopover* m_menu = nullptr;
};

// What the floating toolbar's AI items do on a tap; by default the fixed toolbar's entries.
struct AIToolbarActions {
    std::function<void(EditorWidget& editor)> rewrite;
    std::function<void(EditorWidget& editor)> image;
};
[[nodiscard]] AIToolbarActions& aiToolbarActions();

// "ai_assistant" and "ai_image_generator", group 1, shown for every selection.
[[nodiscard]] ToolbarItemPtr aiRewriteToolbarItem();
[[nodiscard]] ToolbarItemPtr aiImageToolbarItem();

} // namespace ltt::editor
