/*
 * Turns the commands of a Transaction into Steps and runs them on the one document that
 * EditorState owns. apply() builds and runs the steps one by one, rolls them back if one fails,
 * and passes the completed ones to UndoHistory; undo() and redo() run a stored entry's steps again
 * through replay(). Both ways end in finish(), which carries tracked selections over the change,
 * stores the new selection and emits the signals. m_applying bars a second change while steps run,
 * and it is lowered before a signal goes out, so a slot sees finished state.
 */
#include "editor/core/editor_state.h"

#include "editor/core/editor_log.h"
#include "editor/core/step.h"
#include "editor/core/undo_history.h"

namespace ltt::editor {

namespace {

// Writes one data member into a node's content the way stored data reads: a readable "delta"
// becomes the text, any other "delta" value stands as a plain attribute in the text's place.
void writeMember(NodeContent& content, const std::string& key, const Json& value)
{
    if (key != "delta") {
        content.attributes[key] = value;
        return;
    }
    // The first readable delta turns the node into one with text. deltaKey keeps the place "delta"
    // has among the members: with {a, delta, b} holding a plain value there, deltaKey becomes 1
    // and the attributes shrink to {a, b}. When the node already has a text, its place stays as it
    // was.
    if (auto delta = Delta::fromJson(value)) {
        if (!content.delta) {
            auto it = content.attributes.find(key);
            content.deltaKey = it == content.attributes.end() ? int(content.attributes.size())
                                                              : int(std::distance(content.attributes.begin(), it));
            content.attributes.erase(key);
        }
        content.delta = std::move(*delta);
        return;
    }
    // The text gives way to a plain value, which must stand where the text stood so that key order
    // survives. With {a, b} and deltaKey 1 the result is {a, delta, b}.
    if (content.delta) {
        Json reordered = Json::object();
        int index = 0;
        bool wrote = false;
        for (auto it = content.attributes.begin(); it != content.attributes.end(); ++it, ++index) {
            if (index == content.deltaKey) {
                reordered[key] = value;
                wrote = true;
            }
            reordered[it.key()] = it.value();
        }
        // A deltaKey equal to the number of attributes is not met in the loop: the text stood
        // last, so its replacement goes to the end.
        if (!wrote)
            reordered[key] = value;
        content.attributes = std::move(reordered);
        content.delta.reset();
        return;
    }
    content.attributes[key] = value;
}

} // namespace

EditorState::EditorState(Document document, QObject* parent)
    : QObject(parent), m_document(std::move(document)), m_history(std::make_unique<UndoHistory>())
{
    // Stays set for as long as this state owns the document; the destructor clears it again.
    m_document.data()->live = true;
    // Transactions look nodes up by id from the first key press on: the index is built now,
    // not in the middle of an edit.
    m_document.index();
}

EditorState::~EditorState()
{
    m_document.data()->live = false;
}

// Checks one command against the document as it stands now and fills `step` with what both
// directions need. The document itself is not changed here. It must run right before the step
// does, because indexes, old contents and the inverse of a text change are read from the present
// tree. `error` must not be null, since each refusal writes to it.
bool EditorState::makeStep(Transaction::Command& command, Step& step, QString* error)
{
    auto fail = [&](const QString& message) {
        *error = message;
        return false;
    };
    using Kind = Transaction::Command::Kind;
    switch (command.kind) {
    case Kind::insertNodes: {
        if (command.path.isEmpty())
            return fail(QStringLiteral("nodes cannot be inserted at the root"));
        Node* parent = m_document.nodeAtPath(command.path.parent());
        if (!parent)
            return fail(QStringLiteral("no node at %1 to insert into").arg(command.path.parent().toString()));
        // An index equal to the child count is allowed and appends: with three children, 0 to 3
        // fit and 4 does not.
        if (command.path.last() < 0 || command.path.last() > parent->childCount())
            return fail(QStringLiteral("%1 is beyond the children of its parent").arg(command.path.toString()));
        step.kind = Step::Kind::insertNodes;
        step.target = parent->id();
        step.index = command.path.last();
        // The nodes move out of the command into the step, so an insert command can be turned into
        // a step only once. The ids are noted beside them, before the pointers move on.
        for (NodePtr& node : command.nodes) {
            if (!node)
                return fail(QStringLiteral("a node to insert is missing"));
            step.ids.push_back(node->id());
            step.held.push_back(std::move(node));
        }
        command.nodes.clear();
        return true;
    }
    case Kind::deleteNode:
    case Kind::deleteAt: {
        Node* parent = nullptr;
        int index = 0;
        int count = 1;
        if (command.kind == Kind::deleteNode) {
            Node* node = m_document.nodeById(command.node);
            if (!node)
                return fail(QStringLiteral("the node to delete is not in the document"));
            parent = node->parent();
            index = node->index();
        } else {
            parent = command.path.isEmpty() ? nullptr : m_document.nodeAtPath(command.path.parent());
            index = command.path.last();
            count = command.count;
            // The whole range has to lie inside the parent: with five children, index 3 and count
            // 2 fit, count 3 does not.
            if (!parent || index < 0 || count < 0 || index + count > parent->childCount())
                return fail(QStringLiteral("no nodes at %1 to delete").arg(command.path.toString()));
        }
        // Reached with no parent when the node is the root, or when an empty path was given with
        // deleteNode's counterpart turned away above.
        if (!parent)
            return fail(QStringLiteral("the root cannot be deleted"));
        step.kind = Step::Kind::removeNodes;
        step.target = parent->id();
        step.index = index;
        // Only ids are noted here, in child order; the nodes are still in the tree until the step
        // runs.
        for (int i = 0; i < count; ++i)
            step.ids.push_back(parent->child(index + i)->id());
        return true;
    }
    case Kind::move: {
        Node* node = m_document.nodeById(command.node);
        if (!node)
            return fail(QStringLiteral("the node to move is not in the document"));
        if (!node->parent())
            return fail(QStringLiteral("the root cannot be moved"));
        if (command.path.isEmpty())
            return fail(QStringLiteral("nodes cannot be moved to the root"));
        // Apart from not being empty, the destination is not checked here. An error from
        // StepRunner::forward refuses the transaction just as one from this method does.
        step.kind = Step::Kind::moveNode;
        step.target = node->id();
        step.toPath = command.path;
        return true;
    }
    case Kind::update: {
        Node* node = m_document.nodeById(command.node);
        if (!node)
            return fail(QStringLiteral("the node to update is not in the document"));
        step.target = node->id();
        // A "delta" member can change the text and the key order as well, so the step keeps the
        // whole content before and after. It starts from the present content, so members the
        // command does not name stay.
        if (command.attributes.contains("delta")) {
            step.kind = Step::Kind::replaceContent;
            step.before = StepRunner::contentOf(*node);
            step.after = step.before;
            for (auto it = command.attributes.begin(); it != command.attributes.end(); ++it)
                writeMember(step.after, it.key(), it.value());
            return true;
        }
        step.kind = Step::Kind::setAttributes;
        for (auto it = command.attributes.begin(); it != command.attributes.end(); ++it) {
            AttributeWrite write;
            write.key = it.key();
            // `before` is filled only for a key the node has, which keeps a new key apart from one
            // that held null.
            if (node->hasAttribute(it.key()))
                write.before = node->attribute(it.key());
            write.after = it.value();
            step.writes.push_back(std::move(write));
        }
        return true;
    }
    case Kind::format: {
        Node* node = m_document.nodeById(command.node);
        if (!node)
            return fail(QStringLiteral("the node to format is not in the document"));
        if (!node->parent())
            return fail(QStringLiteral("the root cannot be formatted"));
        step.kind = Step::Kind::replaceContent;
        step.target = node->id();
        step.before = StepRunner::contentOf(*node);
        // Unlike an update, a format starts from empty content: old attributes that the command
        // does not bring are gone afterwards.
        step.after.type = command.type;
        const bool replacesText = command.attributes.contains("delta");
        if (!replacesText) {
            step.after.delta = step.before.delta;
            // The text keeps its place among the members as far as the new attributes reach: a
            // text that stood at 3 moves to 1 when the command brings a single attribute.
            step.after.deltaKey = step.before.delta ? std::min(step.before.deltaKey, int(command.attributes.size())) : 0;
        }
        for (auto it = command.attributes.begin(); it != command.attributes.end(); ++it)
            writeMember(step.after, it.key(), it.value());
        return true;
    }
    case Kind::text: {
        Node* node = m_document.nodeById(command.node);
        if (!node)
            return fail(QStringLiteral("the node to edit is not in the document"));
        const Delta* delta = node->delta();
        if (!delta)
            return fail(QStringLiteral("a \"%1\" node has no text to edit").arg(node->type()));
        step.kind = Step::Kind::editText;
        step.target = node->id();
        // The change is clamped to the text first, because the splice and the inverse have to
        // describe the same, fitting range. The inverse is taken now, while the text about to be
        // deleted can still be read.
        step.change = command.change.clampedTo(delta->length());
        step.splice = delta->spliceFor(step.change);
        step.inverse = step.change.inverted(*delta);
        return true;
    }
    }
    return fail(QStringLiteral("unknown change"));
}

// On success the transaction is left without commands. On failure the steps already run are taken
// back in reverse order, the selection and history stay untouched and no signal is emitted.
ApplyResult EditorState::apply(Transaction&& transaction)
{
    auto refuse = [](const QString& message) {
        qCWarning(lcEditorCore) << "transaction refused:" << message;
        return ApplyResult::failure(message);
    };
    if (m_applying)
        return refuse(QStringLiteral("another transaction is being applied"));
    if (transaction.m_document != &m_document)
        return refuse(QStringLiteral("the transaction was made for another document"));
    // Paths and offsets in the commands were worked out for one version of the document and may
    // point elsewhere in a later one.
    if (transaction.m_version != m_document.version())
        return refuse(QStringLiteral("the document changed after the transaction was made"));

    TransactionEvent event;
    event.origin = ChangeOrigin::apply;
    event.selectionBefore = m_selection;
    std::vector<Step> steps;
    steps.reserve(transaction.m_commands.size());
    bool changed = false;
    {
        m_applying = true;
        StepRunner runner(m_document, event.map, event.change);
        for (Transaction::Command& command : transaction.m_commands) {
            Step step;
            QString error;
            // A step joins `steps` only after it has run, so the failing one is not in the list
            // and the rollback covers exactly those before it. Each command is turned into a step
            // after its forerunners ran, which lets it use nodes they inserted.
            if (!makeStep(command, step, &error) || !runner.forward(step, &error)) {
                // The rollback needs somewhere to write its map and changes, but nobody is told of
                // them, so throwaway objects are used and the event is dropped.
                PositionMap unusedMap;
                DocumentChange unusedChange;
                StepRunner undoer(m_document, unusedMap, unusedChange);
                for (auto it = steps.rbegin(); it != steps.rend(); ++it)
                    undoer.backward(*it, nullptr);
                m_applying = false;
                return refuse(error);
            }
            // An update is a change even when it brings nothing new: the host saves it.
            changed = changed || !step.isNoop() || command.kind == Transaction::Command::Kind::update;
            steps.push_back(std::move(step));
        }
        m_applying = false;
    }
    transaction.m_commands.clear();

    // A selection set by the transaction wins over the present one carried through the map. Either
    // is then settled into the changed document, and may come out as none.
    std::optional<Selection> after;
    if (transaction.m_selectionAfter)
        after = *transaction.m_selectionAfter;
    else if (m_selection)
        after = event.map.map(*m_selection);
    if (after)
        after = m_document.validSelection(*after);

    event.documentChanged = changed;
    event.recordedInHistory = changed && transaction.m_recordInHistory;
    if (changed) {
        // Steps without effect are left out of the history. An update counts as a change even
        // then, so `kept` can be empty while `changed` is true.
        std::vector<Step> kept;
        for (Step& step : steps) {
            if (!step.isNoop())
                kept.push_back(std::move(step));
        }
        // m_selection is still the selection from before the change here. Recording has to come
        // before finish(), which overwrites it, or undo would restore the wrong one.
        if (transaction.m_recordInHistory)
            m_history->record(std::move(kept), m_selection, after, transaction.m_grouping);
        else
            m_history->stash(std::move(kept));
    }
    // The history is already up to date when the signals go out, so a slot of transactionApplied
    // can read canUndo(). historyChanged comes last.
    finish(event, after, SelectionReason::transaction, transaction.m_selectionExtraInfo);
    if (changed)
        Q_EMIT historyChanged();
    return ApplyResult::success();
}

// The common end of apply() and replay(); `event.map` must already cover all steps. The new state
// is stored before the first signal, so slots that ask for selection() get the new one.
void EditorState::finish(TransactionEvent& event, const std::optional<Selection>& after, SelectionReason reason,
                         const Json& extraInfo)
{
    for (auto it = m_tracked.begin(); it != m_tracked.end();) {
        // A tracked selection that no longer fits anywhere is dropped, and its handle then yields
        // nothing.
        if (auto mapped = m_document.validSelection(event.map.map(*it))) {
            *it = *mapped;
            ++it;
        } else {
            it = m_tracked.erase(it);
        }
    }
    event.selectionAfter = after;
    event.documentVersion = m_document.version();
    // Compared before the members are overwritten. A new reason or new extra info alone also
    // counts, so selectionChanged can come although the positions are equal.
    const bool selectionMoved = after != m_selection || reason != m_selectionReason || extraInfo != m_selectionExtraInfo;
    setSelectionQuietly(after, reason, extraInfo);
    Q_EMIT transactionApplied(event);
    if (selectionMoved)
        Q_EMIT selectionChanged();
}

bool EditorState::canUndo() const
{
    return m_history->canUndo();
}

bool EditorState::canRedo() const
{
    return m_history->canRedo();
}

int EditorState::undoDepth() const
{
    return m_history->undoDepth();
}

int EditorState::redoDepth() const
{
    return m_history->redoDepth();
}

ApplyResult EditorState::undo()
{
    return replay(true);
}

ApplyResult EditorState::redo()
{
    return replay(false);
}

// Takes the entry out of its stack, runs its steps (backward from the last for undo, forward from
// the first for redo) and puts it on the other stack if all of them ran.
ApplyResult EditorState::replay(bool undo)
{
    if (m_applying)
        return ApplyResult::failure(QStringLiteral("another transaction is being applied"));
    std::unique_ptr<HistoryEntry> entry = undo ? m_history->takeUndo() : m_history->takeRedo();
    if (!entry)
        return ApplyResult::failure(undo ? QStringLiteral("nothing to undo") : QStringLiteral("nothing to redo"));
    TransactionEvent event;
    event.origin = undo ? ChangeOrigin::undo : ChangeOrigin::redo;
    event.documentChanged = true;
    event.selectionBefore = m_selection;
    QString error;
    const int count = int(entry->steps.size());
    int done = 0;
    {
        m_applying = true;
        StepRunner runner(m_document, event.map, event.change);
        for (; done < count; ++done) {
            // With three steps, undo visits 2, 1, 0 and redo visits 0, 1, 2.
            Step& step = entry->steps[size_t(undo ? count - 1 - done : done)];
            if (!(undo ? runner.backward(step, &error) : runner.forward(step, &error)))
                break;
        }
        if (done < count) {
            // Put back what already ran, so the document is as it was before this attempt.
            PositionMap unusedMap;
            DocumentChange unusedChange;
            StepRunner restorer(m_document, unusedMap, unusedChange);
            // Retraces the finished steps, the latest first and in the opposite direction. If an
            // undo of three steps stopped after two, steps 2 and 1 had run; this loop runs 1 and
            // then 2 forward.
            for (int i = done - 1; i >= 0; --i) {
                Step& step = entry->steps[size_t(undo ? count - 1 - i : i)];
                undo ? restorer.forward(step, nullptr) : restorer.backward(step, nullptr);
            }
        }
        m_applying = false;
    }
    if (done < count) {
        // Something outside the history changed what this step needs: the history no longer
        // fits the document and is dropped; the document itself is whole.
        qCWarning(lcEditorCore) << (undo ? "undo" : "redo") << "refused:" << error << "- the history is cleared";
        m_history->clear();
        Q_EMIT historyChanged();
        return ApplyResult::failure(error);
    }
    // Copied before the entry is moved to the other stack. The remembered selection is used
    // instead of mapping the present one; event.map still serves the tracked selections.
    std::optional<Selection> after = undo ? entry->selectionBefore : entry->selectionAfter;
    if (undo)
        m_history->pushRedo(std::move(*entry));
    else
        m_history->pushUndo(std::move(*entry));
    if (after)
        after = m_document.validSelection(*after);
    finish(event, after, undo ? SelectionReason::undo : SelectionReason::redo, Json());
    Q_EMIT historyChanged();
    return ApplyResult::success();
}

void EditorState::clearHistory()
{
    m_history->clear();
    Q_EMIT historyChanged();
}

void EditorState::setHistoryGroupingInterval(int milliseconds)
{
    m_history->setGroupingInterval(milliseconds);
}

void EditorState::setHistoryClock(std::function<qint64()> clock)
{
    m_history->setClock(std::move(clock));
}

void EditorState::updateSelection(const std::optional<Selection>& selection, SelectionReason reason, const Json& extraInfo)
{
    // The comparison below uses the settled selection, so a request that settles to the present
    // one, with the same reason and extra info, emits nothing.
    std::optional<Selection> settled = selection ? m_document.validSelection(*selection) : std::nullopt;
    if (settled == m_selection && reason == m_selectionReason && extraInfo == m_selectionExtraInfo)
        return;
    setSelectionQuietly(settled, reason, extraInfo);
    Q_EMIT selectionChanged();
}

// Emits nothing, because finish() has to send transactionApplied between storing the selection and
// announcing it.
void EditorState::setSelectionQuietly(const std::optional<Selection>& selection, SelectionReason reason,
                                      const Json& extraInfo)
{
    m_selection = selection;
    m_selectionReason = reason;
    m_selectionExtraInfo = extraInfo;
}

void EditorState::setSelectionType(SelectionType type)
{
    if (type == m_selectionType)
        return;
    m_selectionType = type;
    Q_EMIT selectionChanged();
}

// The selection is kept as given and is settled into the document only by the next finish().
// Handles count up from 1, so an untracked one is not handed out again.
int EditorState::trackSelection(const Selection& selection)
{
    const int handle = m_nextTrackHandle++;
    m_tracked.insert(handle, selection);
    return handle;
}

// Gives none for an unknown or untracked handle, and for a selection that a change has dropped.
std::optional<Selection> EditorState::trackedSelection(int handle) const
{
    auto it = m_tracked.find(handle);
    if (it == m_tracked.end())
        return std::nullopt;
    return *it;
}

void EditorState::untrackSelection(int handle)
{
    m_tracked.remove(handle);
}

void EditorState::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    Q_EMIT editableChanged(editable);
}

// Raises are counted so that several holders can overlap: only the step from 0 to 1 is announced,
// and after two raises it takes two lowers to release the focus.
void EditorState::raiseKeepFocus()
{
    if (++m_keepFocus == 1)
        Q_EMIT keepFocusChanged(true);
}

void EditorState::lowerKeepFocus()
{
    // A surplus call is ignored. If the count went to -1, the next raise would reach 0 instead of
    // 1 and announce nothing.
    if (m_keepFocus == 0)
        return;
    if (--m_keepFocus == 0)
        Q_EMIT keepFocusChanged(false);
}

} // namespace ltt::editor

#include "moc_editor_state.cpp"
