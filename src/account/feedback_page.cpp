/*
 * Shows the user's feedback as a table with a header, rows and an empty state, and opens the
 * dialogs for adding and deleting. The constructor builds the fixed parts, shows the still empty
 * table and starts the first load. m_rows holds the last list that was loaded, and showRows()
 * makes the row widgets anew from it. Sending or deleting does not edit the rows locally: both
 * lead back to loadList(), so the table follows what the service returns.
 */
#include "account/feedback_page.h"

#include "account/account_metrics.h"
#include "account/feedback_cubit.h"
#include "account/feedback_form.h"
#include "core/logging.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/table_row_frame.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ltt::account {

namespace {

// The danger red of delete actions.
QColor deleteColor()
{
    return QColor(0xF5, 0x3F, 0x3F);
}

// A cell of a row: its content placed by the column's alignment after the column's inset.
QWidget* cell(QWidget* content, const FeedbackColumn& column, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(int(column.paddingLeft), 0, 0, 0);
    layout->setSpacing(0);
    // The box owns the content, so deleting a row also deletes its cells.
    content->setParent(box);
    layout->addWidget(content, column.alignment & Qt::AlignHCenter ? 0 : 1, column.alignment);
    return box;
}

AppText* cellText(const QString& text, const FeedbackColumn& column, bool header)
{
    // Only the horizontal part of the column's alignment is kept; vertically the text is always
    // centred.
    auto* label = new AppText(text, textLook(header ? 13 : 14, header ? 600 : 400, (column.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter));
    if (!header)
        label->setToolTip(text);
    return label;
}

// Pairs contents[i] with columns[i], so `contents` needs at least as many entries as there are
// columns. Header and body rows share the same margins and flex values, which keeps their columns
// in line.
QWidget* tableRow(const std::vector<FeedbackColumn>& columns, const std::vector<QWidget*>& contents, bool header, QWidget* parent)
{
    auto* row = new TableRowFrame(header, header ? FeedbackMetrics::kHeaderHeight : FeedbackMetrics::kRowHeight, parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < columns.size(); ++i)
        layout->addWidget(cell(contents[i], columns[i], row), columns[i].flex);
    return row;
}

// The confirmation before a delete: title, text and the two buttons of the page's keys.
class DeleteDialog : public QWidget {
public:
    explicit DeleteDialog(std::function<void()> onConfirm)
    {
        setObjectName(QStringLiteral("FeedbackDeleteDialog"));
        setFixedWidth(400);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 22, 24, 20);
        column->setSpacing(0);
        column->addWidget(new AppText(translate(QStringLiteral("feedback.list.deleteDialog.title")), textLook(16, 600), this));
        column->addSpacing(12);
        column->addWidget(new AppText(translate(QStringLiteral("feedback.list.deleteDialog.content")),
                                      textLook(14, 400, Qt::AlignLeft | Qt::AlignVCenter, 3), this));
        column->addSpacing(24);
        auto* actions = new QHBoxLayout;
        actions->setSpacing(12);
        actions->addStretch(1);
        auto* cancel = new AppButton(ButtonSize::small, ButtonType::outline, translate(QStringLiteral("feedback.list.deleteDialog.cancel")),
                                     [this] { closeModalPanel(this); });
        cancel->setObjectName(QStringLiteral("deleteCancel"));
        actions->addWidget(cancel);
        auto* ok = new AppButton(ButtonSize::small, ButtonType::danger, translate(QStringLiteral("feedback.list.deleteDialog.ok")),
                                 [this, onConfirm = std::move(onConfirm)] {
                                     // The panel is closed before the callback runs. `onConfirm`
                                     // lives in this closure, which belongs to the dialog's
                                     // button, so the dialog must still exist when
                                     // closeModalPanel() returns. Cancel closes the panel without
                                     // calling it.
                                     closeModalPanel(this);
                                     onConfirm();
                                 });
        ok->setObjectName(QStringLiteral("deleteOk"));
        actions->addWidget(ok);
        column->addLayout(actions);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(appColors().surface);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

// Without a cubit the page makes its own, so openForm() always has one to pass on.
FeedbackPage::FeedbackPage(std::shared_ptr<FeedbackCubit> cubit, FeedbackService service, QWidget* parent)
    : QWidget(parent), m_cubit(cubit ? std::move(cubit) : std::make_shared<FeedbackCubit>()), m_service(service)
{
    setObjectName(QStringLiteral("FeedbackPage"));
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment centreLeft = Qt::AlignLeft | Qt::AlignVCenter;
    // The order matters: showRows() picks columns by position and lists the cells of a row in this
    // same order. With a flex of 1 each, the five columns get equal shares of the width.
    m_columns = {
        {translate(QStringLiteral("feedback.list.headers.index")), 1, centre, 0},
        {translate(QStringLiteral("feedback.list.headers.title")), 1, centreLeft, FeedbackMetrics::kCellInset},
        {translate(QStringLiteral("feedback.list.headers.content")), 1, centreLeft, FeedbackMetrics::kCellInset},
        {translate(QStringLiteral("feedback.list.headers.time")), 1, centre, 0},
        {translate(QStringLiteral("feedback.list.headers.action")), 1, centre, 0},
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* title = new AppText(translate(QStringLiteral("menuAppHeader.feedback")), textLook(20, 600), this);
    header->addWidget(title, 1);
    AppButton::Options newLook;
    newLook.text = translate(QStringLiteral("feedback.new"));
    newLook.icon = new SvgIcon(QStringLiteral("assets/icons/16x/add.svg"), 14, QColor(Qt::white), IconBlendMode::srcIn);
    m_newButton = new AppButton(ButtonSize::small, ButtonType::primary, newLook, this);
    m_newButton->setObjectName(QStringLiteral("feedbackNew"));
    m_newButton->setOnTap([this] { openForm(); });
    header->addWidget(m_newButton);
    column->addLayout(header);

    auto* table = new QWidget(this);
    table->setObjectName(QStringLiteral("feedbackTable"));
    auto* tableColumn = new QVBoxLayout(table);
    // The margin of 1 leaves the outline free, which the page itself paints around this widget.
    tableColumn->setContentsMargins(1, 1, 1, 1);
    tableColumn->setSpacing(0);
    std::vector<QWidget*> headers;
    for (const FeedbackColumn& c : m_columns)
        headers.push_back(cellText(c.title, c, true));
    tableColumn->addWidget(tableRow(m_columns, headers, true, table));

    m_body = new QStackedWidget(table);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // This stretch stays last and pushes the rows to the top; showRows() inserts in front of it.
    m_listLayout->addStretch(1);
    m_scroll = makeTransparentScrollArea(m_body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_list);
    applyListScrollBehaviour(m_scroll);
    // Has to come after setWidget(), which turns the automatic background fill on.
    m_list->setAutoFillBackground(false);
    // The first page of the stack, index 0, is the list; the empty state added below is index 1.
    // showRows() and showsEmptyState() rely on these numbers.
    m_body->addWidget(m_scroll);

    auto* empty = new QWidget(m_body);
    empty->setObjectName(QStringLiteral("feedbackEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new SvgIcon(QString::fromLatin1(kEmptyStateImage), 160, std::nullopt, IconBlendMode::none, empty), 0,
                           Qt::AlignHCenter);
    emptyColumn->addSpacing(12);
    auto* emptyText = new AppText(kEmptyStateText, textLook(14, 400, Qt::AlignCenter, 1, std::nullopt, TextOverflow::clip), empty);
    emptyText->setObjectName(QStringLiteral("feedbackEmptyText"));
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(2);
    m_body->addWidget(empty);
    tableColumn->addWidget(m_body, 1);
    column->addWidget(table, 1);

    const auto restyle = [title, emptyText] {
        title->setColor(appColors().text);
        emptyText->setColor(appColors().secondaryText);
    };
    onThemeChanged(this, [this, restyle] {
        restyle();
        update();
    });
    restyle();

    // m_rows is still empty here, so the empty state is shown until the first load brings entries.
    showRows();
    loadList();
}

bool FeedbackPage::showsEmptyState() const
{
    return m_body->currentIndex() == 1;
}

// Null for an index outside the rows. A returned pointer is good only until the next showRows(),
// which replaces the widgets.
QWidget* FeedbackPage::rowWidget(int index) const
{
    return index >= 0 && index < int(m_rowWidgets.size()) ? m_rowWidgets[std::size_t(index)] : nullptr;
}

// Counts the load and emits listLoaded() whether it succeeded or not, so a listener must not take
// the signal as a sign of new rows. After a failure the earlier rows stay on screen.
QCoro::Task<void> FeedbackPage::loadList()
{
    QPointer<FeedbackPage> self(this);
    const Result<std::vector<FeedbackRow>> rows = co_await m_service.fetchFeedbacks();
    // The page may have been closed while the request was running.
    if (!self)
        co_return;
    ++m_loadsFinished;
    if (!rows.ok()) {
        logDebug(QStringLiteral("[Feedback] the list could not be loaded: %1").arg(rows.error().message));
    } else {
        m_rows = rows.value();
        showRows();
    }
    Q_EMIT listLoaded();
}

void FeedbackPage::showRows()
{
    // The old rows are deleted later, not at once, but the vector is emptied right away so that
    // rowWidget() no longer returns them.
    for (QWidget* row : m_rowWidgets)
        row->deleteLater();
    m_rowWidgets.clear();
    // Rows are made for the entries there are; the list of a user stays short.
    for (const FeedbackRow& row : m_rows) {
        FlatTextButton::Options look;
        look.minimumSize = QSize(0, 0);
        look.fontSize = 13;
        look.textColor = deleteColor();
        look.padding = QMargins(10, 4, 10, 4);
        // The closure holds a copy of the row, since a reload replaces m_rows while the button may
        // still exist.
        auto* remove = new FlatTextButton(translate(QStringLiteral("feedback.list.btnDelete")), [this, row] { askToDelete(row); }, look);
        remove->setObjectName(QStringLiteral("feedbackDelete"));
        auto* time = cellText(row.createdAt, m_columns[3], false);
        std::vector<QWidget*> contents {cellText(row.index, m_columns[0], false), cellText(row.title, m_columns[1], false),
                                        cellText(row.content, m_columns[2], false), time, remove};
        QWidget* line = tableRow(m_columns, contents, false, m_list);
        line->setObjectName(QStringLiteral("feedbackRow"));
        // The index counts the new rows only: the first goes to 0, the second to 1. They thus land
        // in order, ahead of old rows still waiting for deletion and of the closing stretch.
        m_listLayout->insertWidget(int(m_rowWidgets.size()), line);
        m_rowWidgets.push_back(line);
    }
    m_body->setCurrentIndex(m_rows.empty() ? 1 : 0);
}

// Each opening makes a new form on the same cubit, which is how an unsent draft comes back. The
// list is loaded again only after a successful send, when the form emits sent().
QWidget* FeedbackPage::openForm()
{
    auto* form = new FeedbackForm(m_cubit, m_service);
    connect(form, &FeedbackForm::sent, this, [this] { loadList(); });
    openModalPanel(form, this);
    return form;
}

void FeedbackPage::askToDelete(const FeedbackRow& row)
{
    QPointer<FeedbackPage> self(this);
    // The callback keeps only the id and a guarded pointer, so confirming after the page has gone
    // does nothing.
    openModalPanel(new DeleteDialog([self, id = row.id] {
                       if (self)
                           self->deleteRow(id);
                   }),
                   this);
}

// `id` is a value because the coroutine outlives the callback that started it.
QCoro::Task<void> FeedbackPage::deleteRow(QString id)
{
    QPointer<FeedbackPage> self(this);
    const Status deleted = co_await m_service.deleteFeedback(id);
    if (!self)
        co_return;
    if (!deleted.ok())
        logDebug(QStringLiteral("[Feedback] delete of %1 failed: %2").arg(id, deleted.error().message));
    // Runs after a failed delete too, so the table shows what the service still has in either
    // case.
    loadList();
}

void FeedbackPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    p.fillRect(rect(), c.windowBackground);
    // The table is found by the object name set in the constructor, so the two strings must stay
    // equal. Its outline is painted here, beneath the table's own children.
    if (QWidget* table = findChild<QWidget*>(QStringLiteral("feedbackTable"))) {
        // Half a pixel of inset puts the 1 pixel line on whole pixels and keeps it sharp.
        const QRectF box = QRectF(table->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(c.divider, 1));
        p.setBrush(c.surface);
        p.drawRoundedRect(box, 10, 10);
    }
}

} // namespace ltt::account

#include "moc_feedback_page.cpp"
