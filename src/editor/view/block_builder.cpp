/*
 * Answers what a view needs to know about a block: which builder draws it, and with what padding,
 * placeholder and text style. The settings are optional functions with a default behind each, and
 * the registry hands out the fallback builder when a type has no usable entry.
 */
#include "editor/view/block_builder.h"

#include "editor/core/node.h"
#include "editor/view/block_view.h"

namespace ltt::editor {

void BlockActionState::setKeepShown(bool keepShown)
{
    // An unchanged value returns early, so the callback runs only on a real change.
    if (m_keepShown == keepShown)
        return;
    m_keepShown = keepShown;
    if (onKeepShownChanged)
        onKeepShownChanged(keepShown);
}

QMarginsF BlockConfiguration::paddingFor(const Node& node) const
{
    return padding ? padding(node) : QMarginsF(0, 5, 0, 5);
}

QString BlockConfiguration::placeholderFor(const Node& node) const
{
    return placeholderText ? placeholderText(node) : QString();
}

EditorTextStyle BlockConfiguration::textStyleFor(const Node& node) const
{
    return textStyle ? textStyle(node) : EditorTextStyle();
}

BlockBuilder::~BlockBuilder() = default;

bool BlockBuilder::canBuild(const Node& node) const
{
    return nodeTest ? nodeTest(node) : true;
}

std::unique_ptr<BlockView> FunctionBlockBuilder::build(const Node& node, BlockContext& context) const
{
    return m_build(node, context, *this);
}

void BlockBuilderRegistry::set(const QString& type, BlockBuilderPtr builder)
{
    // A null builder removes the entry instead of storing a null pointer under the type.
    if (builder)
        m_builders.insert(type, std::move(builder));
    else
        m_builders.remove(type);
}

void BlockBuilderRegistry::remove(const QString& type)
{
    m_builders.remove(type);
}

const BlockBuilder& BlockBuilderRegistry::builderFor(const Node& node) const
{
    if (const auto it = m_builders.constFind(node.type()); it != m_builders.constEnd() && *it && (*it)->canBuild(node))
        return **it;
    return fallback();
}

} // namespace ltt::editor
