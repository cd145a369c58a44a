#pragma once

#include "editor/view/editor_style.h"
#include "editor/view/text_area.h"

#include <QHash>
#include <QMarginsF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace ltt::editor {

class BlockContext;
class BlockView;
class EditorWidget;
class Node;

// What the block selection container of a block draws, and in which colours (an invalid colour
// takes the editor style's).
struct BlockSelectionStyle {
    bool caret = true;
    bool range = true;
    bool block = true;
    QColor cursorColor;
    QColor selectionColor;
};

// The block action wrapper's state for one block: while keepShown is set the actions stay on
// screen although the pointer left the block (a menu opened from them is still open).
class BlockActionState {
public:
    [[nodiscard]] bool keepShown() const { return m_keepShown; }
    void setKeepShown(bool keepShown);
    std::function<void(bool keepShown)> onKeepShownChanged;

private:
    bool m_keepShown = false;
};

struct BlockActionContext {
    const Node* node = nullptr;
    EditorWidget* editor = nullptr;
};

// Builds the widget shown beside a hovered block (add button, option menu, …). The editor owns
// the widget and deletes it when the pointer moves to another block.
using BlockActionBuilder =
    std::function<QWidget*(const BlockActionContext& context, BlockActionState& state, QWidget* parent)>;

// Per-builder settings of the blocks it makes.
struct BlockConfiguration {
    // Space around the block (its children included); the heading uses 12 above and 4 below.
    std::function<QMarginsF(const Node& node)> padding;
    // Shown while the block's text is empty; an empty answer shows nothing.
    std::function<QString(const Node& node)> placeholderText;
    std::optional<EditorTextStyle> placeholderStyle;
    // The block's own text style (a heading's size by its level), laid over the normal style.
    std::function<EditorTextStyle(const Node& node)> textStyle;
    qreal childIndent = BlockMetrics::kChildIndent;
    BlockSelectionStyle selection;

    [[nodiscard]] QMarginsF paddingFor(const Node& node) const;
    [[nodiscard]] QString placeholderFor(const Node& node) const;
    [[nodiscard]] EditorTextStyle textStyleFor(const Node& node) const;
};

// Makes the view of one block type. `canBuild` is the node test: a node that fails it is drawn
// by the fallback view (a callout whose "icon" is not a text, …).
class BlockBuilder {
public:
    virtual ~BlockBuilder();

    [[nodiscard]] virtual bool canBuild(const Node& node) const;
    [[nodiscard]] virtual std::unique_ptr<BlockView> build(const Node& node, BlockContext& context) const = 0;
    // A separate builder with the same settings, to configure without touching a shared one;
    // null for a builder that cannot be copied.
    [[nodiscard]] virtual std::shared_ptr<BlockBuilder> copy() const { return nullptr; }

    BlockConfiguration configuration;
    // The hover actions of the block; none shows nothing. Blocks inside table cells never show them.
    BlockActionBuilder actionBuilder;
    std::function<bool(const Node& node)> showActions;
    // Replaces the node test without a subclass.
    std::function<bool(const Node& node)> nodeTest;
};
using BlockBuilderPtr = std::shared_ptr<BlockBuilder>;

// A builder from a function, for application blocks that need no class of their own.
class FunctionBlockBuilder : public BlockBuilder {
public:
    using Build = std::function<std::unique_ptr<BlockView>(const Node& node, BlockContext& context,
                                                           const BlockBuilder& builder)>;
    explicit FunctionBlockBuilder(Build build) : m_build(std::move(build)) {}
    [[nodiscard]] std::unique_ptr<BlockView> build(const Node& node, BlockContext& context) const override;
    [[nodiscard]] std::shared_ptr<BlockBuilder> copy() const override { return std::make_shared<FunctionBlockBuilder>(*this); }

private:
    Build m_build;
};

// The map type → builder an editor draws with. standard() holds the component's builders; an
// application copies it and replaces or adds entries, or starts from an empty map of its own.
class BlockBuilderRegistry {
public:
    BlockBuilderRegistry() = default;
    [[nodiscard]] static BlockBuilderRegistry standard();

    void set(const QString& type, BlockBuilderPtr builder);
    void remove(const QString& type);
    [[nodiscard]] BlockBuilderPtr get(const QString& type) const { return m_builders.value(type); }
    [[nodiscard]] bool contains(const QString& type) const { return m_builders.contains(type); }
    [[nodiscard]] QStringList types() const { return m_builders.keys(); }

    // The builder for a node: its type's, when that one's node test passes; else the fallback.
    [[nodiscard]] const BlockBuilder& builderFor(const Node& node) const;
    void setFallback(BlockBuilderPtr builder) { m_fallback = std::move(builder); }
    [[nodiscard]] const BlockBuilder& fallback() const;

private:
    QHash<QString, BlockBuilderPtr> m_builders;
    BlockBuilderPtr m_fallback;
};

} // namespace ltt::editor
