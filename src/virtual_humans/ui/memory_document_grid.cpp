/*
 * Shows a holder's documents as square cards in a scrolling grid that makes widgets only near the
 * rows in view. State changes reach render(), which picks the spinner, the empty text or the grid
 * and drops the cards of records that left; render(), resizing and scrolling all end in
 * relayout(), which sizes the content for the full list and places the cards. The map ties a
 * record to its card through a QPointer, so a card destroyed elsewhere reads as null and is made
 * again. The buttons on a card's hover layer hand that card to the preview, rename and delete
 * actions.
 */
#include "virtual_humans/ui/memory_document_grid.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/painting.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "virtual_humans/ui/memory_dialogs.h"
#include "virtual_humans/ui/memory_metrics.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ltt::virtual_humans {

namespace {

using MM = MemoryMetrics;

// The hover layer of a card: clear at the top, the card's colour at the bottom, so the actions
// stay readable over a long name.
class MemoryCardShade : public QWidget {
public:
    explicit MemoryCardShade(QWidget* parent) : QWidget(parent) {}

protected:
    // The stops are fractions of the height. In a layer 168 px high the fade starts at about 104
    // and is nearly opaque by 134, while the 30 px buttons, 12 above the bottom edge, span 126 to
    // 156.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient shade(0, 0, 0, height());
        const QColor card = appColors().card;
        shade.setColorAt(0, withAlpha(card, 0));
        shade.setColorAt(0.62, withAlpha(card, 0));
        shade.setColorAt(0.8, withAlpha(card, 0.92));
        shade.setColorAt(1, card);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), MM::kCardRadius, MM::kCardRadius);
        p.fillPath(path, shade);
    }
};

// The margin between the widget's edge and the painted box. A widget cannot paint outside its own
// rect, so the shadow needs this room; place() and paintEvent() must inset by the same amount or
// the contents drift off the box.
constexpr int kCardShadow = 6;

} // namespace

// "Report.v2.PDF" gives "pdf", and a document named just "docx" gets the Word icon. A name that
// ends in a point leaves an empty type and falls through to the generic icon.
QString memoryFileIcon(const QString& displayName)
{
    const qsizetype dot = displayName.lastIndexOf(QLatin1Char('.'));
    const QString type = (dot >= 0 ? displayName.mid(dot + 1) : displayName).toLower();
    if (type == QLatin1String("pdf"))
        return QStringLiteral("assets/icons/24x/file_pdf.svg");
    if (type == QLatin1String("doc") || type == QLatin1String("docx"))
        return QStringLiteral("assets/icons/24x/file_word.svg");
    if (type == QLatin1String("txt"))
        return QStringLiteral("assets/icons/24x/file_txt.svg");
    if (type == QLatin1String("xls") || type == QLatin1String("xlsx"))
        return QStringLiteral("assets/icons/memory/file_sheet.svg");
    if (type == QLatin1String("csv"))
        return QStringLiteral("assets/icons/24x/file_csv.svg");
    return QStringLiteral("assets/icons/memory/file_generic.svg");
}

// --- MemoryDocumentCard ------------------------------------------------------------------------

MemoryDocumentCard::MemoryDocumentCard(MemoryDocumentPtr document, std::weak_ptr<MemoryBloc> bloc, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("memoryDocumentCard"));
    setClickCursor(this);
    const QString name = m_document->displayName();
    m_icon = new SvgIcon(memoryFileIcon(name), MM::kCardIcon, std::nullopt, IconBlendMode::none, this);
    AppTextOptions nameLook;
    nameLook.fontSize = 14;
    nameLook.fontWeight = 500;
    nameLook.maxLines = 2;
    nameLook.overflow = TextOverflow::ellipsis;
    nameLook.textAlign = Qt::AlignCenter;
    m_name = new AppText(name, nameLook, this);
    // The label cuts the name after two lines, so the tooltip carries it in full.
    m_name->setToolTip(name);
    AppTextOptions dateLook;
    dateLook.fontSize = 12;
    dateLook.textAlign = Qt::AlignCenter;
    dateLook.color = applicationTheme().hintColor;
    m_date = new AppText(dateText(), dateLook, this);

    m_actions = new MemoryCardShade(this);
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 12);
    row->setSpacing(10);
    row->addStretch(1);
    // The buttons are children of the hover layer, so showing or hiding that one widget switches
    // all three.
    const auto action = [this, row](const QString& icon, const QString& tip, std::function<void()> onTap) {
        AppIconButtonOptions o;
        o.tooltip = tip;
        o.iconSize = MM::kActionIcon;
        o.color = withAlpha(appColors().card, 0.9);
        o.hoverColor = appColors().hover;
        o.hoverIconColor = appColors().primary;
        auto* button = new AppIconButton(MM::kActionButton, icon, std::move(onTap), o, m_actions);
        setClickCursor(button);
        row->addWidget(button, 0, Qt::AlignBottom);
        return button;
    };
    m_preview = action(QStringLiteral("assets/icons/16x/eye.svg"), QStringLiteral("预览文档"), [this] { showMemorySegmentPreview(this); });
    // The returned task is dropped and the coroutine runs on by itself. It receives the card as a
    // QPointer, because the card may be destroyed while the dialog is still open.
    m_rename = action(QStringLiteral("assets/icons/memory/pencil.svg"), QStringLiteral("编辑名称"), [this] { renameMemoryDocument(this); });
    m_delete = action(QStringLiteral("assets/icons/16x/delete.svg"), QStringLiteral("删除文档"),
                      [this] { confirmDeleteMemoryDocument(this); });
    row->addStretch(1);
    m_actions->hide();
    onThemeChanged(this, [this] { update(); });
}

QString MemoryDocumentCard::iconAsset() const
{
    return memoryFileIcon(m_document->displayName());
}

QString MemoryDocumentCard::dateText() const
{
    // createdAt counts seconds, not milliseconds, and the day shown is that of the local time
    // zone.
    return QDateTime::fromSecsSinceEpoch(m_document->createdAt).toString(QStringLiteral("yyyy-MM-dd"));
}

// Places the children by hand, from the top down. A 180 px card has a 168 px inner box from 6: the
// icon starts at 6 + 28 = 34, the name at 34 + 56 + 10 = 100 and the date at 146, ending at 164,
// inside the box.
void MemoryDocumentCard::place()
{
    const QRect inner = rect().adjusted(kCardShadow, kCardShadow, -kCardShadow, -kCardShadow);
    const int iconTop = inner.top() + std::max(12, inner.height() / 6);
    m_icon->setGeometry(inner.center().x() - MM::kCardIcon / 2, iconTop, MM::kCardIcon, MM::kCardIcon);
    const int nameTop = iconTop + MM::kCardIcon + 10;
    m_name->setGeometry(inner.left() + 10, nameTop, inner.width() - 20, 42);
    m_date->setGeometry(inner.left() + 10, nameTop + 46, inner.width() - 20, 18);
    m_actions->setGeometry(inner);
}

void MemoryDocumentCard::resizeEvent(QResizeEvent*)
{
    place();
}

void MemoryDocumentCard::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    m_actions->show();
    m_actions->raise();
    update();
}

void MemoryDocumentCard::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_actions->hide();
    update();
}

void MemoryDocumentCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double shadow = isDarkTheme() ? (m_hovered ? 0.45 : 0.3) : (m_hovered ? 0.14 : 0.06);
    BoxDecoration box = shadowBoxDecoration(appColors().card, withAlpha(Qt::black, shadow));
    box.radius = MM::kCardRadius;
    // The blur is 6 under the pointer and 4 otherwise, so it never exceeds the margin the box is
    // inset by.
    box.blur = m_hovered ? kCardShadow : kCardShadow - 2;
    box.borderColor = appColors().border;
    box.borderWidth = 1;
    paintBoxDecoration(p, QRectF(rect()).adjusted(kCardShadow, kCardShadow, -kCardShadow, -kCardShadow), box);
}

// --- MemoryDocumentGrid ------------------------------------------------------------------------

MemoryDocumentGrid::MemoryDocumentGrid(std::shared_ptr<MemoryBloc> bloc, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("memoryDocumentGrid"));
    m_content = new QWidget;
    auto* frame = new ScrollFrame(m_content, std::nullopt, this);
    fillScrollFrameBackground(frame, [] { return appColors().card; });
    m_area = qobject_cast<QScrollArea*>(frame->scrollArea());
    m_area->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // The content can change width while the grid does not, for instance when a scroll bar
    // appears, and the cell size depends on it.
    m_content->installEventFilter(this);
    // Scrolling shifts the range of rows that have cards, so a new value needs a relayout even
    // when no page is asked for.
    connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        loadMoreMemoryDocumentsOnScroll();
        relayout();
    });

    AppTextOptions grey;
    grey.fontSize = 14;
    grey.color = applicationTheme().hintColor;
    grey.textAlign = Qt::AlignCenter;
    m_empty = new AppText(QStringLiteral("暂无记忆文档"), grey, this);
    m_empty->setObjectName(QStringLiteral("memoryEmptyText"));
    m_loading = new Spinner(28, 2, std::nullopt, this);
    // A child of the content, unlike the other spinner, so that it scrolls along with the cells.
    m_moreSpinner = new Spinner(18, 2, std::nullopt, m_content);
    // Comes after the widgets above because render() touches them. The direct call below draws the
    // state the holder already has.
    m_bloc->subscribe(this, [this](const MemoryState&) { render(); });
    render();
}

int MemoryDocumentGrid::columnsFor(int width)
{
    // Integer division: 540 px gives 3 columns, 539 gives 2, and anything below 180 still gives 1.
    return std::max(1, width / MM::kCellWidth);
}

int MemoryDocumentGrid::cellCount() const
{
    const MemoryState& s = m_bloc->state();
    return int(s.documents.size()) + (s.hasMore ? 1 : 0);
}

std::vector<MemoryDocumentCard*> MemoryDocumentGrid::cards() const
{
    std::vector<MemoryDocumentCard*> out;
    // Cards of rows scrolled away stay in the map but hidden, hence the visibility test. It is
    // relative to the content, so it also holds while the grid itself is not on screen.
    for (const MemoryDocumentPtr& d : m_bloc->state().documents)
        if (auto it = m_cards.find(d); it != m_cards.end() && it->second && it->second->isVisibleTo(m_content))
            out.push_back(it->second);
    return out;
}

// Null also for a listed document whose row is out of view, since only the cards shown are
// searched.
MemoryDocumentCard* MemoryDocumentGrid::cardOf(const QString& documentId) const
{
    for (MemoryDocumentCard* card : cards())
        if (card->document()->id == documentId)
            return card;
    return nullptr;
}

QString MemoryDocumentGrid::shownMessage() const
{
    return m_empty->isVisible() ? m_empty->text() : QString();
}

void MemoryDocumentGrid::render()
{
    const MemoryState& s = m_bloc->state();
    const bool empty = s.documents.empty();
    m_loading->setVisible(empty && s.isLoading);
    m_empty->setVisible(empty && !s.isLoading);
    m_area->parentWidget()->setVisible(!empty);
    // Cards of records that left the list go with them.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        // Compares record pointers, not ids: a record that comes back as a new object loses its
        // old card and gets a fresh one.
        const bool listed = std::find(s.documents.begin(), s.documents.end(), it->first) != s.documents.end();
        if (!listed) {
            // Deferred deletion, because the state change may stem from an action of this very
            // card, whose code must be able to return first.
            if (it->second)
                it->second->deleteLater();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    relayout();
}

void MemoryDocumentGrid::resizeEvent(QResizeEvent*)
{
    m_empty->setGeometry(rect());
    m_loading->move(width() / 2 - m_loading->width() / 2, height() / 2 - m_loading->height() / 2);
    relayout();
}

bool MemoryDocumentGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

// Example: a grid and content 560 wide give 3 columns and cells of (560 - 16) / 3 = 181. With 20
// documents and more pages waiting there are 21 cells in 7 rows, so the content is 7 * 181 + 6 * 8
// = 1315 high.
void MemoryDocumentGrid::relayout()
{
    const MemoryState& s = m_bloc->state();
    // Counted from the grid's own width, so a scroll bar that narrows the content cannot change
    // the number of columns.
    m_columns = columnsFor(width());
    const int available = std::max(MM::kCellWidth / 2, m_content->width());
    // At least 1, which keeps the pitch below positive for the divisions by it.
    const int cell = std::max(1, (available - (m_columns - 1) * MM::kCellGap) / m_columns);
    const int cells = cellCount();
    // Rounds up: 7 cells in 3 columns take 3 rows.
    const int rows = (cells + m_columns - 1) / m_columns;
    const int height = rows > 0 ? rows * cell + (rows - 1) * MM::kCellGap : 0;
    // A new height can resize the content, which leads back here through eventFilter(); an
    // unchanged height sets off nothing.
    if (m_content->minimumHeight() != height)
        m_content->setMinimumHeight(height);

    // Only the rows in view, and one either side, get cards.
    const int top = m_area->verticalScrollBar()->value();
    // The lower bound lets the first rows get cards even before the viewport has a real height.
    const int viewHeight = std::max(m_area->viewport()->height(), MM::kCellWidth);
    const int pitch = cell + MM::kCellGap;
    // With a pitch of 189, a scroll value of 500 and a view 380 high, rows 2 to 4 are in view and
    // rows 1 to 5 get cards.
    const int firstRow = std::max(0, top / pitch - 1);
    const int lastRow = (top + viewHeight) / pitch + 1;
    // Walks the whole list, not just the rows in range, because cards that have left the range
    // must be hidden. They are kept for scrolling back.
    for (int i = 0; i < int(s.documents.size()); ++i) {
        const MemoryDocumentPtr& d = s.documents[std::size_t(i)];
        const int row = i / m_columns;
        auto it = m_cards.find(d);
        if (row < firstRow || row > lastRow) {
            if (it != m_cards.end() && it->second)
                it->second->hide();
            continue;
        }
        if (it == m_cards.end() || !it->second)
            it = m_cards.insert_or_assign(d, new MemoryDocumentCard(d, m_bloc, m_content)).first;
        it->second->setGeometry((i % m_columns) * pitch, row * pitch, cell, cell);
        // A child added to a parent that is already visible starts hidden, and a reused card may
        // have been hidden above.
        it->second->show();
    }
    if (s.hasMore && s.isLoadingMore) {
        // The document count is also the index of the first free cell: with 20 documents in 3
        // columns, column 2 of row 6.
        const int last = int(s.documents.size());
        const QRect slot((last % m_columns) * pitch, (last / m_columns) * pitch, cell, cell);
        m_moreSpinner->move(slot.center() - QPoint(m_moreSpinner->width() / 2, m_moreSpinner->height() / 2));
        m_moreSpinner->show();
    } else {
        m_moreSpinner->hide();
    }
}

void MemoryDocumentGrid::loadMoreMemoryDocumentsOnScroll()
{
    const QScrollBar* bar = m_area->verticalScrollBar();
    const MemoryState& s = m_bloc->state();
    // With a maximum of 1000, a page is asked for from 800 on. The loading flag stops further
    // scroll steps from asking for the same page again.
    if (bar->value() >= bar->maximum() - MM::kLoadMoreSlack && !s.isLoadingMore && s.hasMore)
        m_bloc->add(memory_event::FetchNextPage {});
}

} // namespace ltt::virtual_humans

#include "moc_memory_document_grid.cpp"
