/*
 * Makes documents with one to six random top-level blocks, and random changes to them, from one
 * seeded generator. A test builds a RandomEditing with a seed, takes a document from it, and
 * passes a transaction on that document to fill(), which reads nodes and positions from the
 * transaction's document and records changes on it. The small draws feed the larger ones:
 * attributes and text make a delta, deltas make nodes, nodes make a document. Since they share the
 * generator, the result depends on the seed and on the order of the calls made before.
 */
#pragma once

// Random documents and random transactions for the model's property tests.

#include "editor/core/block_types.h"
#include "editor/core/editor_state.h"

#include <random>

namespace ltt::editor::testing {

// One object stands for one sequence of draws. Two objects with the same seed agree only while the
// same calls are made on both in the same order.
class RandomEditing {
public:
    explicit RandomEditing(unsigned seed) : m_random(seed) {}

    // Two draws in one call's arguments come in the order the compiler picks, and so would give
    // another sequence of documents with each compiler: every draw below is named first.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // number() includes both ends, so chance(0) is never true, chance(100) always is, and
    // chance(30) holds for the draws 1 to 30.
    bool chance(int percent) { return number(1, 100) <= percent; }

    // Gives zero, one or two attributes. Both rounds may draw the same key; the later value then
    // replaces the earlier one, so two rounds can leave a single entry. The plain style keys get a
    // JSON null in about 15 of 100 draws instead of true.
    Json attributes()
    {
        static const char* const keys[] = {"bold", "italic", "underline", "strikethrough", "code", "href", "font_color"};
        Json attrs = Json::object();
        for (int i = number(0, 2); i > 0; --i) {
            const char* key = keys[number(0, 6)];
            if (std::string(key) == "href")
                attrs[key] = "https://example.com/" + std::to_string(number(0, 9));
            else if (std::string(key) == "font_color")
                attrs[key] = "0xff00000" + std::to_string(number(0, 9));
            else
                attrs[key] = chance(85) ? Json(true) : Json();
        }
        return attrs;
    }

    QString text()
    {
        // The two-character Chinese piece and the emoji, which takes two UTF-16 units in a
        // QString, make text lengths differ from the number of pieces. With zero rounds, the
        // result is an empty string.
        static const QString pieces[] = {QStringLiteral("a"), QStringLiteral("bc"), QStringLiteral(" "), QStringLiteral("中文"),
                                         QStringLiteral("😀"), QStringLiteral("\n"), QStringLiteral("xyz")};
        QString result;
        for (int i = number(0, 3); i > 0; --i)
            result += pieces[number(0, 6)];
        return result;
    }

    Delta delta()
    {
        // Built op by op, equal neighbours not joined, as stored documents may be.
        Json ops = Json::array();
        for (int i = number(0, 4); i > 0; --i) {
            Json op = Json::object();
            op["insert"] = toStd(text());
            if (chance(50))
                op["attributes"] = attributes().empty() ? Json{{"bold", true}} : attributes();
            ops.push_back(op);
        }
        // The result is dereferenced without a check, so each op built above must be one that
        // Delta::fromJson accepts. Zero rounds hand it an empty array.
        return *Delta::fromJson(ops);
    }

    // Children are drawn only below depth 2, which ends the recursion: a block made with node(0)
    // can have children and grandchildren, and one made with node(1) only children. The draws run
    // in a fixed order of type, attributes, children, then text; changing that order changes what
    // a seed produces.
    NodePtr node(int depth)
    {
        static const QString types[] = {blocks::kParagraph, blocks::kHeading,  blocks::kBulletedList, blocks::kNumberedList,
                                        blocks::kTodoList,  blocks::kQuote,    blocks::kDivider,      blocks::kImage,
                                        blocks::kCallout,   QStringLiteral("mystery")};
        const QString type = types[number(0, 9)];
        Json attrs = Json::object();
        // Of 100 blocks about 20 get "center", 20 get an explicit null and 60 have no align key at
        // all, so a null value and a missing key both occur.
        if (chance(40))
            attrs["align"] = chance(50) ? Json("center") : Json();
        if (type == blocks::kHeading)
            attrs["level"] = number(1, 6);
        if (type == blocks::kImage)
            attrs["url"] = "https://x/" + std::to_string(number(0, 99));
        std::vector<NodePtr> children;
        if (depth < 2 && chance(25)) {
            for (int i = number(1, 2); i > 0; --i)
                children.push_back(node(depth + 1));
        }
        // These two types are created without a delta. The others, the unknown type "mystery"
        // among them, get one, even if it holds no ops.
        if (type == blocks::kDivider || type == blocks::kImage)
            return Node::create(type, attrs, std::move(children));
        return Node::create(type, delta(), attrs, std::move(children));
    }

    Document document()
    {
        std::vector<NodePtr> blocks;
        for (int i = number(1, 6); i > 0; --i)
            blocks.push_back(node(0));
        return Document(Node::create(QStringLiteral("page"), Json::object(), std::move(blocks)));
    }

    // Picks evenly among the nodes visited, or among those with text if needText is set, and gives
    // nullptr if there are none. The pointer leads into the given document, so it must not be used
    // after that node is gone.
    const Node* anyNode(const Document& document, bool needText = false)
    {
        std::vector<const Node*> nodes;
        document.forEachNode([&](const Node& n) {
            if (!needText || n.hasText())
                nodes.push_back(&n);
        });
        if (nodes.empty())
            return nullptr;
        return nodes[size_t(number(0, int(nodes.size()) - 1))];
    }

    Position anyPosition(const Document& document)
    {
        const Node* node = anyNode(document);
        if (!node)
            return {};
        // The upper bound is the text length itself, so the position after the last character can
        // come up too. In a node with text length 3 the offset is 0 to 3.
        return {node->path(), number(0, node->textLength())};
    }

    // Adds one to three random changes; false when the document offers nothing to change.
    bool fill(Transaction& t)
    {
        const Document& document = t.document();
        const int count = number(1, 3);
        bool any = false;
        for (int i = 0; i < count; ++i) {
            // Later changes read paths and offsets of the original document, so only node-
            // addressed changes follow the first one.
            const int kind = i == 0 ? number(0, 11) : number(1, 3);
            const Node* node = anyNode(document);
            const Node* textNode = anyNode(document, true);
            // In this switch, break counts the change as made, while continue goes on with the
            // next round of the for loop and passes over the line that sets any.
            switch (kind) {
            case 0: {
                // The root is the parent in at least 70 of 100 draws, and also when there is no
                // node to choose. The index may equal the child count, which appends.
                const Node* parent = chance(70) || !node ? &document.root() : node;
                const int index = number(0, parent->childCount());
                std::vector<NodePtr> nodes;
                // The local variable node hides the method of that name here, hence this->.
                // Starting at depth 1 keeps inserted blocks to one level of children.
                for (int n = number(1, 2); n > 0; --n)
                    nodes.push_back(this->node(1));
                t.insertNodes(parent->path().child(index), std::move(nodes));
                break;
            }
            case 1:
                if (!node)
                    continue;
                t.updateNode(*node, Json{{"k" + std::to_string(number(0, 3)), chance(30) ? Json() : Json(number(0, 9))}});
                break;
            case 2:
                if (!textNode || t.size() > 0)
                    continue;
            {
                const int at = number(0, textNode->textLength());
                // The length is drawn without regard to the text left after the offset. At offset
                // 5 of a text of length 5 it can still be 4, so ranges that run past the end are
                // tried as well.
                const int length = number(0, 4);
                t.formatText(*textNode, at, length, attributes());
                break;
            }
            case 3:
                if (!node || t.size() > 0)
                    continue;
                t.deleteNode(*node);
                break;
            case 4:
                if (!textNode)
                    continue;
            {
                const int at = number(0, textNode->textLength());
                const QString inserted = text();
                t.insertText(*textNode, at, inserted, chance(30) ? attributes() : Json());
                break;
            }
            case 5:
                if (!textNode)
                    continue;
            {
                const int at = number(0, textNode->textLength());
                t.deleteText(*textNode, at, number(0, 5));
                break;
            }
            case 6:
                if (!node)
                    continue;
            {
                const auto type = chance(50) ? blocks::kQuote : blocks::kHeading;
                t.formatNode(*node, type, Json{{"level", number(1, 3)}});
                break;
            }
            case 7: {
                // The braces fix the order of these two draws from left to right, unlike the
                // arguments of a call. The first position may lie after the second, so backward
                // selections occur.
                const Selection range{anyPosition(document), anyPosition(document)};
                t.toggleAttribute(range, chance(50) ? "bold" : "italic");
                break;
            }
            case 8:
                t.deleteSelection(Selection{anyPosition(document), anyPosition(document)});
                break;
            case 9:
                if (!textNode)
                    continue;
            {
                const int at = number(0, textNode->textLength());
                const int length = number(0, 3);
                t.replaceText(*textNode, at, length, text());
                break;
            }
            case 10:
                if (!node)
                    continue;
                // Writing the "delta" attribute replaces the whole text of the node in one update,
                // and it is tried on nodes without text too.
                t.updateNode(*node, Json{{"delta", delta().toJson()}});
                break;
            case 11: {
                // Under the root or under another block outside the moved one's subtree; the
                // index counts the destination's children with the node already out.
                const Node* other = anyNode(document);
                if (!node)
                    continue;
                // A block can't go under itself or one of its own descendants; such a pick falls
                // back to the root.
                const bool inside = other && (other == node || node->path().isAncestorOf(other->path()));
                const Node* parent = chance(60) || !other || inside ? &document.root() : other;
                // If the block already is a child of the destination, one place falls away: with
                // three children the index is 0 to 2, not 0 to 3.
                const int children = parent->childCount() - (node->parent() == parent ? 1 : 0);
                std::vector<int> to = parent->path().indexes();
                const Path from = node->path();
                const int level = from.size() - 1;
                // Taking the block out moves its later siblings up by one, and the destination may
                // lie in one of them. Moving [1] under [3, 0] gives level 0, and as 3 is greater
                // than 1 the destination becomes [2, 0]. The ancestor test has to come first,
                // because the path has an entry at that level only when the destination lies below
                // the block's parent.
                if (from.parent().isAncestorOf(parent->path()) && to[size_t(level)] > from.last())
                    --to[size_t(level)];
                t.moveNode(*node, Path(std::move(to)).child(number(0, children)));
                break;
            }
            }
            // Reached when a case ran to its end, even if the drawn text was empty. True therefore
            // means that a change was asked for, not that the document will differ.
            any = true;
        }
        // Drawn whether or not a change was made, so a transaction can carry a selection although
        // fill() returns false. The position is taken from the original document.
        if (chance(50))
            t.setSelectionAfter(Selection::collapsed(anyPosition(document)));
        return any;
    }

private:
    // Each draw moves this generator on, so adding or removing one anywhere changes what later
    // calls give for the same seed.
    std::mt19937 m_random;
};

} // namespace ltt::editor::testing
