/*
 * Lets the user browse memory documents in one column and the segments of the viewed one in
 * another, ticking segments or whole documents. User actions change m_selection or m_viewed, or
 * ask the bloc for data, and then call rebuild(), which the bloc's state changes also call.
 * rebuild() picks the page and refreshes both columns from the bloc's state plus m_selection, so
 * the checkboxes mirror the selection and hold no truth of their own. Segments are fetched on
 * demand with a timed wait. confirm() turns the picked ids into texts and hands them over after
 * the panel closes.
 */
#include "creation/input/ui/memory_fragment_picker.h"

#include "creation/input/ui/creation_section_box.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/layout_items.h"
#include "kit/modal_panel.h"
#include "kit/pressable_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "virtual_humans/memory_bloc.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::creation {

using virtual_humans::MemoryDocumentPtr;
using virtual_humans::MemorySegments;
using virtual_humans::MemoryState;

// Returns a reference to a function-local static, so a caller can assign to it. The value is read
// when a wait starts; changing it leaves a timer that is already running as it was.
int& memorySegmentWaitMs()
{
    static int wait = 300;
    return wait;
}

namespace {

// The dialog is 680 wide with margins of 20 on both sides, which leaves 640. This column takes 300
// and the gap 12, so the segments column gets the remaining 328.
constexpr int kDocumentsColumnWidth = 300;

// The colour is passed as a function and not as a value, so that it can be looked up again from
// appColors() instead of being frozen at construction. Only the segment rows pass a line count, 3;
// the other texts keep to one.
AppText* pickerText(const QString& text, std::function<QColor()> role, double size, int weight, QWidget* parent, int lines = 1)
{
    return topics::topicText(text, std::move(role), size, weight, parent, lines);
}

// A row that runs its action on a tap and is tinted while it is the viewed one.
class PickerRow : public TapTile {
public:
    PickerRow(std::function<void()> onTap, bool highlighted, QWidget* parent)
        : TapTile(std::move(onTap), parent), m_highlighted(highlighted)
    {
    }
    // refreshDocuments() calls this for each row on each rebuild, so the early return spares the
    // rows whose mark did not change a repaint.
    void setHighlighted(bool highlighted)
    {
        if (highlighted == m_highlighted)
            return;
        m_highlighted = highlighted;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The highlight is tested before the hover, so the viewed row keeps its tint while the
        // pointer is over it.
        QPainter painter(this);
        if (m_highlighted)
            painter.fillRect(rect(), withAlpha(appColors().primary, 0.10));
        else if (isHovered())
            painter.fillRect(rect(), appColors().hover);
    }

private:
    bool m_highlighted;
};

// A plain widget one pixel high, coloured through its palette. The palette is set only inside the
// followTheme callback, so the divider colour is read there and not stored here.
QWidget* horizontalRule(QWidget* parent)
{
    auto* rule = new QWidget(parent);
    rule->setFixedHeight(1);
    topics::followTheme(rule, [rule] {
        rule->setAutoFillBackground(true);
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, appColors().divider);
        rule->setPalette(palette);
    });
    return rule;
}

// Equal stretches above and below keep the child in the vertical middle. The layout reparents the
// child to the holder, so the holder owns it whatever parent it was created with.
QWidget* centred(QWidget* child, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->addStretch(1);
    column->addWidget(child, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return holder;
}

// The result is borrowed from the state, so use it at once and do not store it across a state
// change. Null entries are skipped, and nullptr means the id is not among the loaded documents.
const virtual_humans::MemoryDocument* findDocument(const MemoryState& state, const QString& id)
{
    for (const MemoryDocumentPtr& document : state.documents)
        if (document && document->id == id)
            return document.get();
    return nullptr;
}

// nullptr means the state has no entry for the document, which differs from an entry with an empty
// list. refreshSegments() relies on the difference to decide about the spinner, while
// ensureDocumentSegments() fetches in both cases.
const MemorySegments* loadedSegments(const MemoryState& state, const QString& id)
{
    const auto it = state.docSegments.find(id);
    return it == state.docSegments.end() ? nullptr : &it->second;
}

// Keeps the order of the segments and leaves out null entries, so the result can be shorter than
// the input.
OrderedIds segmentIds(const MemorySegments& segments)
{
    OrderedIds ids;
    for (const auto& segment : segments)
        if (segment)
            ids.push_back(segment->id);
    return ids;
}

} // namespace

// Builds the widgets first and subscribes last, because rebuild() uses the stack, the scroll area,
// the layouts and the count label without checking them for null.
MemoryFragmentPicker::MemoryFragmentPicker(std::shared_ptr<virtual_humans::MemoryBloc> bloc, GroupedSelection initialSelection,
                                           std::function<void(const GroupedSelection&)> onConfirm, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_onConfirm(std::move(onConfirm))
{
    // Only the ids are taken over. The texts of the initial selection are left behind, since
    // confirm() works them out again from the loaded segments.
    m_selection.selectedIds = initialSelection.selectedIds;
    if (!m_selection.selectedIds.empty())
        m_viewed = m_selection.selectedIds.front().first;
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(false);

    // The order in which the pages are added is a contract: rebuild() sets index 0 for loading, 1
    // for empty and 2 for the columns, and shown() maps the same numbers back.
    m_stack = new QStackedLayout(this);
    m_loadingPage = centred(new Spinner(28, 3, std::nullopt), this);
    m_emptyPage = centred(pickerText(QStringLiteral("暂无记忆文档"), [] { return appColors().secondaryText; }, 14, 400, this), this);
    m_mainPage = new QWidget(this);
    m_stack->addWidget(m_loadingPage);
    m_stack->addWidget(m_emptyPage);
    m_stack->addWidget(m_mainPage);

    auto* column = new QVBoxLayout(m_mainPage);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(pickerText(QStringLiteral("选择记忆"), [] { return appColors().text; }, 16, 700, m_mainPage));
    header->addStretch(1);
    header->addWidget(new AppIconButton(28, QStringLiteral("assets/icons/16x/close.svg"), [this] { cancel(); }, {}, m_mainPage));
    column->addLayout(header);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    auto* documentsBox = new OutlinedBox(outlinedLook(8), m_mainPage);
    documentsBox->setFixedWidth(kDocumentsColumnWidth);
    auto* documentsColumn = new QVBoxLayout(documentsBox);
    documentsColumn->setContentsMargins(0, 0, 0, 0);
    documentsColumn->setSpacing(0);
    auto* documentsHeader = new QHBoxLayout;
    documentsHeader->setContentsMargins(12, 10, 12, 10);
    documentsHeader->addWidget(pickerText(QStringLiteral("记忆文档"), [] { return appColors().text; }, 14, 700, documentsBox));
    documentsHeader->addStretch(1);
    m_documentsHeaderCount = pickerText(QString(), [] { return appColors().secondaryText; }, 12, 400, documentsBox);
    documentsHeader->addWidget(m_documentsHeaderCount);
    documentsColumn->addLayout(documentsHeader);
    documentsColumn->addWidget(horizontalRule(documentsBox));
    m_documentsScroll = new QScrollArea(documentsBox);
    m_documentsScroll->setFrameShape(QFrame::NoFrame);
    m_documentsScroll->setWidgetResizable(true);
    m_documentsScroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    m_documentsLayout = new QVBoxLayout(list);
    m_documentsLayout->setContentsMargins(0, 0, 0, 0);
    m_documentsLayout->setSpacing(0);
    // The stretch pushes the rows to the top and must stay the last item, because
    // refreshDocuments() inserts each new row just before it.
    m_documentsLayout->addStretch(1);
    m_documentsScroll->setWidget(list);
    documentsColumn->addWidget(m_documentsScroll, 1);
    // Sits below the scroll area and not inside it, so the ring does not become part of the row
    // layout or scroll away with the list.
    m_loadingMore = centred(new Spinner(18, 2, std::nullopt), documentsBox);
    m_loadingMore->setFixedHeight(36);
    documentsColumn->addWidget(m_loadingMore);
    columns->addWidget(documentsBox);
    connect(m_documentsScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadMoreMemoryOnScroll(); });

    auto* segmentsBox = new OutlinedBox(outlinedLook(8), m_mainPage);
    m_segmentsColumn = new QVBoxLayout(segmentsBox);
    m_segmentsColumn->setContentsMargins(0, 0, 0, 0);
    m_segmentsColumn->setSpacing(0);
    columns->addWidget(segmentsBox, 1);
    column->addLayout(columns, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"), [this] { cancel(); }, m_mainPage);
    m_confirm = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("确定"), [this] { confirm(); }, m_mainPage);
    actions->addWidget(m_cancel);
    actions->addWidget(m_confirm);
    column->addLayout(actions);

    // From here on a state change of the bloc redraws the picker. The direct call after it is
    // needed to show the state that already exists.
    m_bloc->subscribe(this, [this](const MemoryState&) { rebuild(); });
    rebuild();
}

MemoryFragmentPicker::~MemoryFragmentPicker() = default;

// The widget does not fill its own background, so the area outside the rounded corners stays
// unpainted and the panel's corners look round.
void MemoryFragmentPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColors().surface);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

MemoryFragmentPicker::Shown MemoryFragmentPicker::shown() const
{
    const int index = m_stack->currentIndex();
    return index == 0 ? Shown::loading : index == 1 ? Shown::empty : Shown::documents;
}

// The one place that brings the widgets in line with the state and the selection. The loading page
// appears only while there are no documents, so a reload with documents present keeps the columns
// on screen. Both columns are refreshed even when their page is hidden.
void MemoryFragmentPicker::rebuild()
{
    const MemoryState& state = m_bloc->state();
    if (state.isLoading && state.documents.empty())
        m_stack->setCurrentIndex(0);
    else if (state.documents.empty())
        m_stack->setCurrentIndex(1);
    else
        m_stack->setCurrentIndex(2);
    refreshDocuments();
    refreshSegments();
}

// The rows stay the widgets they are while the documents are the same ones (or more of them, as a
// further page adds): a tick or a state under the user's pointer changes their marks, not the list.
void MemoryFragmentPicker::refreshDocuments()
{
    const MemoryState& state = m_bloc->state();
    std::vector<const virtual_humans::MemoryDocument*> documents;
    for (const MemoryDocumentPtr& document : state.documents)
        if (document)
            documents.push_back(document.get());
    // The rows are kept when the old order is a prefix of the new one. With rows a, b and
    // documents a, b, c, only c is added; with documents b, a or just a, the whole list is built
    // again. The size test comes first so that documents[i] stays in range.
    bool kept = m_documentOrder.size() <= documents.size();
    for (std::size_t i = 0; kept && i < m_documentOrder.size(); ++i)
        kept = m_documentOrder[i] == documents[i]->id;
    QWidget* list = m_documentsScroll->widget();
    // Read before the rows are cleared, since emptying the list can move the scroll bar. It is put
    // back at the end if the list was rebuilt.
    const int scrolled = m_documentsScroll->verticalScrollBar()->value();
    if (!kept) {
        clearLayout(m_documentsLayout);
        // Inserting at count() - 1 needs a last item, so the emptied layout gets its stretch back
        // before rows are added.
        m_documentsLayout->addStretch(1);
        m_documentRows.clear();
        m_documentOrder.clear();
    }
    // Starts after the rows that were kept, or at 0 when the list was cleared, so one loop serves
    // both appending a page and building afresh.
    for (std::size_t i = m_documentOrder.size(); i < documents.size(); ++i) {
        // A copy, because the lambdas below live as long as the row and may outlast the document
        // object in the state.
        const QString id = documents[i]->id;
        DocumentRow parts;
        // Tapping the row only opens the document on the right; ticking it is left to the
        // checkbox. Segment rows differ: there both the row and its box toggle the tick.
        parts.row = new PickerRow([this, id] { viewDocument(id); }, false, list);
        auto* line = new QHBoxLayout(parts.row);
        line->setContentsMargins(12, 8, 12, 8);
        line->setSpacing(10);
        parts.box = new Checkbox(false, [this, id](bool ticked) { toggleDocument(id, ticked); }, parts.row);
        line->addWidget(parts.box);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        parts.title = pickerText(QString(), [this, id] { return m_viewed == id ? appColors().primary : appColors().text; }, 13, 600,
                                 parts.row);
        texts->addWidget(parts.title);
        parts.words = pickerText(QString(), [] { return appColors().secondaryText; }, 12, 400, parts.row);
        texts->addWidget(parts.words);
        line->addLayout(texts, 1);
        parts.count = pickerText(QString(), [] { return appColors().primary; }, 12, 600, parts.row);
        line->addWidget(parts.count);
        // With three rows and the stretch, count() is 4 and the new row goes in at index 3, after
        // the rows and before the stretch.
        m_documentsLayout->insertWidget(m_documentsLayout->count() - 1, parts.row);
        m_documentRows[id] = parts;
        m_documentOrder.push_back(id);
    }
    // Runs over old and new rows alike, since a tick, another viewed document or a changed title
    // can affect rows that were kept. at() finds each id because the rows were either kept from an
    // earlier pass or added just above.
    for (const virtual_humans::MemoryDocument* document : documents) {
        const QString& id = document->id;
        const DocumentRow& parts = m_documentRows.at(id);
        const bool viewed = m_viewed == id;
        static_cast<PickerRow*>(parts.row)->setHighlighted(viewed);
        parts.box->setValue(m_selection.hasDocument(id));
        parts.title->setText(document->displayName());
        // Set directly because the viewed document changes without a change of theme. The function
        // given at creation tests the same condition, so both lead to the same colour.
        parts.title->setColor(viewed ? appColors().primary : appColors().text);
        parts.words->setText(QString::number(document->wordCount) + QStringLiteral("字"));
        // A null result means nothing is chosen in this document, and the label is hidden. With
        // three chosen segments it reads "3段".
        const OrderedIds* chosen = m_selection.segmentsOf(id);
        parts.count->setText(chosen ? QString::number(chosen->size()) + QStringLiteral("段") : QString());
        parts.count->setVisible(chosen != nullptr);
    }
    static_cast<AppText*>(m_documentsHeaderCount)->setText(QString::number(state.documents.size()) + QStringLiteral("个文档"));
    m_loadingMore->setVisible(state.isLoadingMore);
    // setValue() clamps to the bar's current range, so the new list is sized first; otherwise the
    // old position could be cut down to the range of the emptied list.
    if (!kept) {
        list->adjustSize();
        m_documentsScroll->verticalScrollBar()->setValue(scrolled);
    }
}

// The column is built again only when what it shows changes (another document, its segments
// arriving or changing); a tick changes the marks of the rows in place, so the list stays where
// the user scrolled it.
void MemoryFragmentPicker::refreshSegments()
{
    const MemoryState& state = m_bloc->state();
    SegmentsShown shown;
    shown.documentId = m_viewed;
    const MemorySegments* segments = nullptr;
    if (m_viewed) {
        const virtual_humans::MemoryDocument* document = findDocument(state, *m_viewed);
        segments = loadedSegments(state, *m_viewed);
        // The viewed document may be missing from the loaded pages, for instance when it comes
        // from the initial selection. Its id then stands in as the title.
        shown.title = document ? document->displayName() : *m_viewed;
        // Loading covers the picker's own wait after a fetch, and the bloc's loading while it has
        // no entry for this document. m_segmentsLoading is one flag for the whole picker, not one
        // per document.
        shown.loading = m_segmentsLoading || (state.isLoading && !segments);
        if (segments)
            for (const auto& segment : *segments)
                if (segment)
                    shown.segments.emplace_back(segment->id, segment->content);
    }
    // m_segmentsShown is empty before the first call, so the column is built at least once. Ticks
    // are not part of SegmentsShown, so ticking never leads to a build.
    if (!m_segmentsShown || !(*m_segmentsShown == shown))
        buildSegments(shown);
    if (!m_viewed || shown.segments.empty())
        return;
    const QString id = *m_viewed;
    // Starting from true is sound because the empty list has already returned. With three segments
    // of which two are ticked it ends false, and the header shows the unchecked icon.
    bool allChosen = true;
    for (const auto& [segmentId, content] : shown.segments) {
        const bool ticked = m_selection.contains(id, segmentId);
        allChosen = allChosen && ticked;
        // The box can be missing although there are segments: while loading is set,
        // buildSegments() shows the spinner and creates no rows.
        if (Checkbox* box = segmentCheckbox(segmentId))
            box->setValue(ticked);
    }
    if (m_selectAllIcon)
        m_selectAllIcon->setIcon(allChosen ? QStringLiteral("assets/icons/16x/check_circle.svg")
                                           : QStringLiteral("assets/icons/memory/file_generic.svg"));
}

// Rebuilds the right column from the description alone and does not look at the selection while
// building. The boxes start unticked, and refreshSegments() sets their marks straight after this
// returns.
void MemoryFragmentPicker::buildSegments(const SegmentsShown& shown)
{
    m_segmentsShown = shown;
    clearLayout(m_segmentsColumn);
    // These pointers refer to widgets in the layout just cleared. They are reset before the early
    // returns below, so that the accessors and refreshSegments() see null or nothing instead of
    // old widgets.
    m_segmentBoxes.clear();
    m_selectAll = nullptr;
    m_selectAllIcon = nullptr;
    QWidget* box = m_segmentsColumn->parentWidget();
    if (!shown.documentId) {
        m_segmentsColumn->addWidget(centred(pickerText(QStringLiteral("请选择左侧文档查看记忆片段"),
                                                       [] { return appColors().secondaryText; }, 13, 400, box), box));
        return;
    }
    const QString id = *shown.documentId;

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(pickerText(shown.title, [] { return appColors().text; }, 14, 700, box));
    if (!shown.segments.empty())
        titles->addWidget(pickerText(QString::number(shown.segments.size()) + QStringLiteral("个片段"),
                                     [] { return appColors().secondaryText; }, 12, 400, box));
    header->addLayout(titles, 1);
    if (!shown.segments.empty()) {
        AppButtonOptions options;
        options.text = QStringLiteral("全选");
        // The pointer is kept so that refreshSegments() can swap the icon in place when the ticks
        // change, without building the header again.
        m_selectAllIcon = new SvgIcon(QStringLiteral("assets/icons/memory/file_generic.svg"), 16, std::nullopt, IconBlendMode::srcIn);
        options.icon = m_selectAllIcon;
        m_selectAll = new AppButton(ButtonSize::small, ButtonType::none, options, box);
        m_selectAll->setOnTap([this] { toggleAllSegments(); });
        header->addWidget(m_selectAll);
    }
    m_segmentsColumn->addLayout(header);
    m_segmentsColumn->addWidget(horizontalRule(box));
    // Tested before the empty case, so a document whose segments are still awaited shows the
    // spinner and not the message that there are none.
    if (shown.loading) {
        m_segmentsColumn->addWidget(centred(new Spinner(24, 2.5, std::nullopt), box), 1);
        return;
    }
    if (shown.segments.empty()) {
        m_segmentsColumn->addWidget(centred(pickerText(QStringLiteral("暂无记忆片段"), [] { return appColors().secondaryText; },
                                                       13, 400, box), box), 1);
        return;
    }
    auto* scroll = new QScrollArea(box);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    bool first = true;
    for (const auto& [segmentId, content] : shown.segments) {
        if (!first)
            rows->addWidget(horizontalRule(list));
        first = false;
        // The tap reads the selection when it happens, not when the row was built, so it flips the
        // current tick. The ids are copied into the lambda because shown is gone by then. As a
        // toggle does not change SegmentsShown, the row is not destroyed inside its own handler.
        auto* row = new PickerRow([this, id, segmentId = segmentId] { toggleSegment(id, segmentId, !m_selection.contains(id, segmentId)); },
                                  false, list);
        // The label is limited to three lines, so the tooltip carries the whole content.
        row->setToolTip(content);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(10);
        auto* check = new Checkbox(false, [this, id, segmentId = segmentId](bool value) { toggleSegment(id, segmentId, value); }, row);
        line->addWidget(check, 0, Qt::AlignTop);
        line->addWidget(pickerText(content, [] { return appColors().text; }, 13, 400, row, 3), 1);
        m_segmentBoxes[segmentId] = check;
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    m_segmentsColumn->addWidget(scroll, 1);
}

// The fetch comes before rebuild() so that m_segmentsLoading is already set and the column shows
// the spinner at once. If the segments are loaded, no wait starts and they appear directly.
void MemoryFragmentPicker::viewDocument(const QString& documentId)
{
    m_viewed = documentId;
    ensureDocumentSegments(documentId, {});
    rebuild();
}

// Runs then at once if the segments are there or a wait is already under way, and otherwise after
// a fetch and a fixed wait. Being called is no proof that the segments arrived, so then must look
// them up itself. During a wait no second fetch is sent, whichever document is asked for.
void MemoryFragmentPicker::ensureDocumentSegments(const QString& documentId, std::function<void()> then)
{
    if (m_segmentsLoading) {
        if (then)
            then();
        return;
    }
    const MemorySegments* segments = loadedSegments(m_bloc->state(), documentId);
    // An entry with an empty list counts as not loaded, so opening such a document again asks the
    // bloc once more.
    if (segments && !segments->empty()) {
        if (then)
            then();
        return;
    }
    // Set before the event is added, so a rebuild caused by the event already finds the wait in
    // progress.
    m_segmentsLoading = true;
    m_bloc->add(virtual_humans::memory_event::FetchSegments {documentId});
    QPointer<MemoryFragmentPicker> self(this);
    // The wait ends by time, 300 ms by default, and not by the arrival of the data. Segments that
    // come later are still shown through the bloc's subscription, but then is not run a second
    // time.
    QTimer::singleShot(memorySegmentWaitMs(), this, [self, then = std::move(then)] {
        if (!self)
            return;
        // Cleared before then runs, because the callback of toggleDocument() calls rebuild() and
        // would otherwise draw the spinner again.
        self->m_segmentsLoading = false;
        if (then)
            then();
        self->rebuild();
    });
}

// Unticking needs only the id and takes effect at once. Ticking needs the ids of the document's
// segments, so it goes through ensureDocumentSegments() and may be completed after the wait.
void MemoryFragmentPicker::toggleDocument(const QString& documentId, bool ticked)
{
    if (!ticked) {
        m_selection.removeDocument(documentId);
        rebuild();
        return;
    }
    ensureDocumentSegments(documentId, [this, documentId] {
        const MemorySegments* segments = loadedSegments(m_bloc->state(), documentId);
        // Without segments the selection stays as it was, and the next rebuild sets the checkbox
        // back to match it.
        if (!segments || segments->empty())
            return;
        m_selection.setSegments(documentId, segmentIds(*segments));
        // A ticked document also becomes the viewed one, so the user sees which segments were
        // chosen.
        m_viewed = documentId;
        rebuild();
    });
    // While a wait is running this resets the box to the unchanged selection until the segments
    // are there. If the callback has already run, it merely repeats the refresh.
    rebuild();
}

void MemoryFragmentPicker::toggleSegment(const QString& documentId, const QString& segmentId, bool ticked)
{
    m_selection.toggleSegment(documentId, segmentId, ticked);
    rebuild();
}

// Works on the loaded segments of the viewed document. With two of three chosen, the first press
// chooses all three and the next one removes the document from the selection.
void MemoryFragmentPicker::toggleAllSegments()
{
    if (!m_viewed)
        return;
    const MemorySegments* segments = loadedSegments(m_bloc->state(), *m_viewed);
    const OrderedIds all = segments ? segmentIds(*segments) : OrderedIds {};
    // all_of is true for an empty range, so without the emptiness test a document with no segments
    // would count as fully chosen.
    const bool allChosen = !all.empty() && std::all_of(all.begin(), all.end(), [&](const QString& s) {
        return m_selection.contains(*m_viewed, s);
    });
    if (allChosen)
        m_selection.removeDocument(*m_viewed);
    else
        m_selection.setSegments(*m_viewed, all);
    rebuild();
}

// Works on a copy of the selection and fills in its texts from the bloc's state. A segment that is
// not loaded yields nullopt in the lookup, so its text cannot be supplied from here.
void MemoryFragmentPicker::confirm()
{
    GroupedSelection result = m_selection;
    const MemoryState& state = m_bloc->state();
    result.selectedTexts = selectionTexts(result, [&state](const QString& documentId, const QString& segmentId) -> std::optional<QString> {
        if (const MemorySegments* segments = loadedSegments(state, documentId))
            for (const auto& segment : *segments)
                if (segment && segment->id == segmentId)
                    return segment->content;
        return std::nullopt;
    });
    // Copied to a local because closing the panel may destroy this picker. After closeModalPanel()
    // only the locals result and onConfirm are used, not members.
    const auto onConfirm = m_onConfirm;
    closeModalPanel(this);
    if (onConfirm)
        onConfirm(result);
}

// Closes without calling onConfirm, so the edits to m_selection go no further.
void MemoryFragmentPicker::cancel()
{
    closeModalPanel(this);
}

// Asks for the next page once the bar is within kPagingReach of its end: with a maximum of 900,
// from 800 on. A maximum of 0 means there is nothing to scroll, and no page is requested then.
void MemoryFragmentPicker::loadMoreMemoryOnScroll()
{
    const QScrollBar* bar = m_documentsScroll->verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= bar->maximum() - kPagingReach && m_bloc->state().hasMore)
        m_bloc->add(virtual_humans::memory_event::FetchNextPage {});
}

Checkbox* MemoryFragmentPicker::documentCheckbox(const QString& documentId) const
{
    const auto it = m_documentRows.find(documentId);
    return it == m_documentRows.end() ? nullptr : it->second.box;
}

QWidget* MemoryFragmentPicker::documentRow(const QString& documentId) const
{
    const auto it = m_documentRows.find(documentId);
    return it == m_documentRows.end() ? nullptr : it->second.row;
}

// The label's text is cleared when nothing is chosen, so an unknown document and one without
// chosen segments both give an empty string.
QString MemoryFragmentPicker::documentCountText(const QString& documentId) const
{
    const auto it = m_documentRows.find(documentId);
    return it == m_documentRows.end() ? QString() : it->second.count->text();
}

// Covers only the rows now built for the viewed document; the result is null for other segments
// and while the spinner is shown. Do not keep the pointer, as the next build replaces the boxes.
Checkbox* MemoryFragmentPicker::segmentCheckbox(const QString& segmentId) const
{
    const auto it = m_segmentBoxes.find(segmentId);
    return it == m_segmentBoxes.end() ? nullptr : it->second;
}

} // namespace ltt::creation

#include "moc_memory_fragment_picker.cpp"
