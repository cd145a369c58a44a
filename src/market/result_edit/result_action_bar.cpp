/*
 * Builds the row of actions under a result and runs them, the slow ones as coroutines. The
 * constructor ties each button to a method: creating, copying and exporting work from m_text and
 * m_creation, while feedback, cost and titles come from m_record. The bar can be destroyed while a
 * coroutine waits, so each one that touches it afterwards holds a QPointer and checks it first.
 * refreshLook() turns m_showMarkdown and m_likeState into icons and selection, and has to run
 * after either changes.
 */
#include "market/result_edit/result_action_bar.h"

#include "core/logging.h"
#include "creation/instant/creation_document.h"
#include "editor/convert/document_export.h"
#include "kit/buttons.h"
#include "kit/popover.h"
#include "kit/scroll_frame.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "market/result_edit/result_actions.h"
#include "market/result_edit/result_view_metrics.h"
#include "workspace/editor_document_json.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace ltt::market {

namespace {

using M = ResultViewMetrics;

const QString kCreateIcon = QStringLiteral("assets/icons/24x/sidebar-article04.svg");
const QString kCopyIcon = QStringLiteral("assets/icons/24x/copy.svg");
const QString kRawIcon = QStringLiteral("assets/icons/16x/text.svg");
const QString kMarkdownIcon = QStringLiteral("assets/icons/24x/markdown.svg");
const QString kExportIcon = QStringLiteral("assets/icons/toolbar/export.svg");
const QString kLikeIcon = QStringLiteral("assets/icons/24x/good_ouline_24px.svg");
const QString kDislikeIcon = QStringLiteral("assets/icons/24x/bad_ouline_24px.svg");

// The theme's colours are read once, when the button is made.
AppIconButton* barButton(const QString& icon, const QString& tooltip, std::function<void()> onTap, QWidget* parent)
{
    AppIconButtonOptions options;
    options.iconSize = M::kBarIcon;
    options.tooltip = tooltip;
    options.iconColor = appColors().text;
    options.hoverIconColor = applicationTheme().primaryColor;
    options.hoverColor = appColors().hover;
    auto* button = new AppIconButton(M::kBarButton, icon, std::move(onTap), options, parent);
    button->setToolTip(tooltip);
    return button;
}

} // namespace

AppIconButton* resultExportButton(std::function<void(int choice)> onChoice, AppPopover** menu, QWidget* parent)
{
    auto* button = barButton(kExportIcon, QString::fromUtf8("导出"), {}, parent);
    button->setObjectName(QStringLiteral("resultExport"));
    AppPopover::Options options;
    options.direction = PopoverDirection::bottomWithLeftAligned;
    options.constraints = {120, 240, 0, 600};
    // The menu builder and each row keep their own share of the callback, so a row can call it
    // without relying on this function's locals.
    auto shared = std::make_shared<std::function<void(int)>>(std::move(onChoice));
    auto* popover = new AppPopover(button, [shared] {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        const std::pair<const char*, int> entries[] = {{"导出 PDF", 2}, {"导出 Word", 3}};
        for (const auto& [label, value] : entries) {
            HoverMenuRow::Options row;
            row.height = 36;
            row.radius = 8;
            // `value = value` copies the number into the row's callback; `entries` is local to the
            // builder and is gone by the time a row is pressed.
            layout->addWidget(new HoverMenuRow(QString::fromUtf8(label), [shared, value = value] { (*shared)(value); }, row,
                                               column));
        }
        return column;
    }, options, button);
    // Handed out because the rows only report the choice; closing the menu is up to the owner.
    if (menu)
        *menu = popover;
    return button;
}

ResultActionBar::ResultActionBar(creation::QdwIMAiCardCallRecord record, QString text,
                                 std::function<void()> onToggleMarkdown,
                                 std::optional<creation::QdwIMAiRagCreation> creation, QWidget* parent)
    : QWidget(parent), m_record(std::move(record)), m_text(std::move(text)),
      m_onToggleMarkdown(std::move(onToggleMarkdown)), m_creation(std::move(creation))
{
    setObjectName(QStringLiteral("resultActionBar"));
    // The stored choice shows: a history record that was liked opens liked.
    m_likeState = int(m_record.like);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(M::kBarGap);

    // The returned task is dropped here and in the handlers below. A QCoro task starts at once and
    // runs to its end without its Task object, so the action still completes.
    auto* create = barButton(kCreateIcon, QString::fromUtf8("创建新爆文"), [this] { createArticleFromResult(); }, this);
    create->setObjectName(QStringLiteral("resultCreateArticle"));
    row->addWidget(create);
    auto* copy = barButton(kCopyIcon, QString::fromUtf8("复制"), [this] { copyResult(); }, this);
    copy->setObjectName(QStringLiteral("resultCopy"));
    row->addWidget(copy);
    m_toggle = barButton(kRawIcon, QString::fromUtf8("显示原文"), [this] { toggleDisplay(); }, this);
    m_toggle->setObjectName(QStringLiteral("resultToggle"));
    row->addWidget(m_toggle);
    row->addWidget(resultExportButton(
        [this](int choice) {
            // m_exportMenu is filled through the pointer passed below, during this same call. The
            // callback reads the member only when a row is pressed, by which time it is set.
            if (m_exportMenu)
                m_exportMenu->dismiss();
            exportResult(choice);
        },
        &m_exportMenu, this));

    // The feedback and the cost keep to the right and scroll sideways when the row is narrow.
    auto* tail = new QWidget(this);
    auto* tailRow = new QHBoxLayout(tail);
    tailRow->setContentsMargins(0, 0, 0, 0);
    tailRow->setSpacing(M::kBarGap);
    // With room to spare the resizable scroll area widens the tail and this stretch pushes its
    // contents to the right; in a narrow row the tail keeps its minimum width and scrolls.
    tailRow->addStretch(1);
    // The active state is worked out at the moment of the press, so it follows the last feedback
    // that was accepted.
    m_like = barButton(kLikeIcon, QString::fromUtf8("赞~"), [this] { likeResult(m_likeState == 1); }, tail);
    m_like->setObjectName(QStringLiteral("resultLike"));
    tailRow->addWidget(m_like);
    m_dislike = barButton(kDislikeIcon, QString::fromUtf8("弱爆了~"), [this] { dislikeResult(m_likeState == 2); }, tail);
    m_dislike->setObjectName(QStringLiteral("resultDislike"));
    tailRow->addWidget(m_dislike);
    m_cost = new QLabel(costNote(), tail);
    m_cost->setObjectName(QStringLiteral("resultCost"));
    m_cost->setTextFormat(Qt::PlainText);
    m_cost->setFont(uiFont(12));
    QPalette palette = m_cost->palette();
    palette.setColor(QPalette::WindowText, appColors().secondaryText);
    m_cost->setPalette(palette);
    // The tooltip explains how characters are counted, so it appears under the same condition as
    // the count in costNoteText().
    if (m_record.validGenerateChars > 0)
        m_cost->setToolTip(costNoteTooltip());
    tailRow->addWidget(m_cost);
    auto* scroller = makeTransparentScrollArea(this);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    scroller->setWidget(tail);
    // setWidget fills the widget's background; the row shows the card behind it.
    tail->setAutoFillBackground(false);
    scroller->setFixedHeight(M::kBarButton + 4);
    row->addWidget(scroller, 1);
    setFixedHeight(M::kBarButton + 8);
    // The buttons are made unselected by the code above; this call makes a stored like or dislike
    // visible.
    refreshLook();
}

QString ResultActionBar::costNote() const
{
    return costNoteText(m_record.validGenerateChars, m_record.finalDeductionPower);
}

void ResultActionBar::refreshLook()
{
    // The toggle shows what a press would switch to, not the current mode: while Markdown is
    // displayed it carries the raw icon and "显示原文".
    const QString tip = m_showMarkdown ? QString::fromUtf8("显示原文") : QString::fromUtf8("显示 Markdown");
    m_toggle->setIcon(m_showMarkdown ? kRawIcon : kMarkdownIcon);
    m_toggle->setToolTip(tip);
    // One number holds the feedback, so like and dislike can't both be selected: 1 selects the
    // first, 2 the second, 0 neither.
    m_like->setSelected(m_likeState == 1);
    m_dislike->setSelected(m_likeState == 2);
}

void ResultActionBar::toggleDisplay()
{
    // This flag drives only the button. The owner keeps its own and flips it in the callback, so
    // the two stay in step only while each press changes both.
    m_showMarkdown = !m_showMarkdown;
    refreshLook();
    if (m_onToggleMarkdown)
        m_onToggleMarkdown();
}

QCoro::Task<bool> ResultActionBar::createArticleFromResult()
{
    QPointer<ResultActionBar> self(this);
    const QString text = m_text;
    const std::optional<creation::QdwIMAiRagCreation> record = m_creation;
    // Captures text and record by value and never the bar, so the document can be made after the
    // bar is gone. The captures live in the function object, not in the coroutine's frame, so
    // whoever calls it must keep it until its task has ended.
    workspace::ArticleDocumentMaker make = [text, record]() -> QCoro::Task<QString> {
        const editor::Document document = co_await creation::aiResultToDocument(text, record);
        co_return workspace::EditorDocumentJson::encode(document);
    };
    // The answer is returned even if the bar died meanwhile; only the signal depends on it.
    const bool made = co_await createArticleAndOpen(this, std::move(make), m_record.theme);
    if (self)
        Q_EMIT self->actionFinished();
    co_return made;
}

QCoro::Task<void> ResultActionBar::copyResult()
{
    QPointer<ResultActionBar> self(this);
    QString copied;
    try {
        QCoro::Task<QString> making = resultTextForCopy(m_text, m_creation);
        copied = co_await std::move(making);
    } catch (const std::exception& error) {
        logError(QStringLiteral("[ResultActionBar] copy failed: ") + QString::fromUtf8(error.what()));
        copied.clear();
        if (self)
            Q_EMIT self->actionFinished();
        co_return;
    }
    // Doesn't ask whether the bar still exists: a copy that was started reaches the clipboard even
    // if the view was closed while the text was being made. Only the toast and the signal need the
    // bar.
    if (!putResultOnClipboard(copied)) {
        if (self)
            Q_EMIT self->actionFinished();
        co_return;
    }
    if (self) {
        showSuccessToast(self, QString::fromUtf8("复制成功"));
        Q_EMIT self->actionFinished();
    }
}

QCoro::Task<void> ResultActionBar::exportResult(int choice)
{
    // Any other value ends here without a toast or actionFinished.
    if (choice != 2 && choice != 3)
        co_return;
    QPointer<ResultActionBar> self(this);
    const convert::ExportFileType type = choice == 2 ? convert::ExportFileType::pdf : convert::ExportFileType::word;
    std::optional<editor::Document> document;
    try {
        QCoro::Task<editor::Document> making = creation::aiResultToDocument(m_text, m_creation);
        // A failure leaves `document` empty and is handled below, after the check that there is
        // still a bar to show a toast on.
        document = co_await std::move(making);
    } catch (const std::exception& error) {
        logError(QStringLiteral("[ResultActionBar] export failed: ") + QString::fromUtf8(error.what()));
    }
    // Has to come before window() and m_record are used, since the bar may have gone during the
    // conversion.
    if (!self)
        co_return;
    if (!document) {
        showErrorToast(self, convert::kExportFailed);
        Q_EMIT self->actionFinished();
        co_return;
    }
    // exportDocument shows its own outcome, a failure included; only what escapes it is ours.
    try {
        // `document` lives in this coroutine's frame, so it stays valid until the export has
        // ended.
        QCoro::Task<convert::ExportOutcome> exporting = convert::exportDocument(window(), *document, type, m_record.theme);
        (void)co_await std::move(exporting);
    } catch (const std::exception& error) {
        logError(QStringLiteral("[ResultActionBar] export failed: ") + QString::fromUtf8(error.what()));
        // Checked once more, because the export is another wait during which the bar can
        // disappear.
        if (self)
            showErrorToast(self, convert::kExportFailed);
    }
    if (self)
        Q_EMIT self->actionFinished();
}

QCoro::Task<bool> ResultActionBar::likeResult(bool isActive)
{
    co_return co_await sendFeedback(int(ResultFeedback::liked), isActive);
}

QCoro::Task<bool> ResultActionBar::dislikeResult(bool isActive)
{
    co_return co_await sendFeedback(int(ResultFeedback::disliked), isActive);
}

// `isActive` is the pressed button's state before the press. Pressing an active like sends 0,
// m_likeState becomes 0 and the answer is false. Pressing dislike on a liked result sends 2, which
// also deselects like, and answers true. If the request isn't accepted, the state stays and
// `isActive` comes back unchanged.
QCoro::Task<bool> ResultActionBar::sendFeedback(int button, bool isActive)
{
    QPointer<ResultActionBar> self(this);
    QCoro::Task<std::optional<int>> sending = tapFeedback(m_record.id, ResultFeedback(button), isActive);
    const std::optional<int> taken = co_await std::move(sending);
    if (!self)
        co_return isActive;
    // The look changes only after the back end has accepted the value, so there is nothing to roll
    // back on failure.
    if (taken) {
        m_likeState = *taken;
        refreshLook();
        Q_EMIT likeStateChanged(*taken);
    }
    Q_EMIT actionFinished();
    co_return taken ? !isActive : isActive;
}

} // namespace ltt::market

#include "moc_result_action_bar.cpp"
