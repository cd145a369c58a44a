/*
 * Builds the dialog that takes picked files or pasted text and sends them up for one virtual
 * human. User actions change a few members (the tab, the selection, the uploading flag), and
 * rebuild() then derives the visible widgets from them, so a new piece of state belongs there as
 * well. uploadMemory() is a coroutine that can outlive the dialog; it therefore works on copies
 * and checks its guarded pointer after waiting. showMemoryUploadDialog() opens the dialog, notes
 * its upload signals and answers once the panel has closed.
 */
#include "virtual_humans/ui/memory_upload_dialog.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "virtual_humans/ui/memory_document_grid.h"
#include "virtual_humans/ui/memory_metrics.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace ltt::virtual_humans {

namespace {

using MM = MemoryMetrics;

// Puts "*." before each extension, so the list has to hold them without a dot: "txt" and "md"
// would give "记忆文件 (*.txt *.md)", the form in which QFileDialog expects a named filter.
QString memoryPickerFilter()
{
    QStringList patterns;
    for (const QString& extension : memoryFileExtensions())
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("记忆文件 (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// The bordered box around the tabs and their content.
class MemoryTabBox : public QWidget {
public:
    explicit MemoryTabBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appColors().border, 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset centres the 1 px pen on the outermost pixels, so the line stays
        // sharp and is not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

QWidget* memoryRule(QWidget* parent)
{
    auto* rule = new QWidget(parent);
    rule->setFixedHeight(1);
    // A plain child widget paints no background of its own; auto-fill makes Qt fill it with the
    // palette's Window colour, which is the role set below.
    rule->setAutoFillBackground(true);
    QPalette pal = rule->palette();
    pal.setColor(QPalette::Window, appColors().divider);
    rule->setPalette(pal);
    return rule;
}

} // namespace

// The picker is a function-local static, made on the first call and returned by reference, so
// assigning to the result replaces it for all later callers in the process.
MemoryFilePicker& memoryFilePicker()
{
    static MemoryFilePicker picker = [](QWidget* parent) {
        return QFileDialog::getOpenFileNames(parent, QStringLiteral("选择文件"), QString(), memoryPickerFilter());
    };
    return picker;
}

// Creates all widgets up front and leaves their state to the closing rebuild() call. That call
// dereferences the tab heads, both page stacks, the header and the two footer buttons, most of
// which have no initial value, so it has to stay last.
MemoryUploadDialog::MemoryUploadDialog(QString virtualHumanId, QWidget* parent)
    : MemoryDialogFrame(parent), m_virtualHumanId(std::move(virtualHumanId))
{
    setObjectName(QStringLiteral("memoryUploadDialog"));
    setFixedWidth(MM::kUploadDialogWidth);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 20, 20);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->addWidget(makeTitle(QStringLiteral("上传记忆")), 1);
    header->addWidget(makeCloseButton());
    column->addLayout(header);

    auto* box = new MemoryTabBox(this);
    auto* boxColumn = new QVBoxLayout(box);
    // One pixel on each side keeps the children off the border that MemoryTabBox paints underneath
    // them.
    boxColumn->setContentsMargins(1, 1, 1, 1);
    boxColumn->setSpacing(0);
    auto* heads = new QHBoxLayout;
    heads->setContentsMargins(12, 4, 12, 0);
    heads->setSpacing(8);
    // The order follows the Tab enum: the index is cast to Tab in the tap handler, and rebuild()
    // compares it with m_tab to mark the active head.
    const std::pair<QString, QString> tabs[2] = {{QStringLiteral("assets/icons/memory/upload.svg"), QStringLiteral("上传文件")},
                                                 {QStringLiteral("assets/icons/memory/paste.svg"), QStringLiteral("粘贴文本")}};
    for (int i = 0; i < 2; ++i) {
        auto* head = new QWidget(box);
        auto* headColumn = new QVBoxLayout(head);
        headColumn->setContentsMargins(0, 0, 0, 0);
        headColumn->setSpacing(0);
        AppButtonOptions o;
        o.text = tabs[i].second;
        o.icon = new SvgIcon(tabs[i].first, 16, std::nullopt, IconBlendMode::srcIn);
        o.height = 40;
        auto* button = new AppButton(ButtonSize::medium, ButtonType::none, o, head);
        button->setObjectName(i == 0 ? QStringLiteral("memoryFilesTab") : QStringLiteral("memoryTextTab"));
        button->setOnTap([this, i] { setTab(Tab(i)); });
        headColumn->addWidget(button);
        auto* mark = new QWidget(head);
        // rebuild() looks the mark up by this name and uses it without a null check, so both
        // places have to change together.
        mark->setObjectName(QStringLiteral("memoryTabMark"));
        mark->setFixedHeight(2);
        mark->setAutoFillBackground(true);
        headColumn->addWidget(mark);
        heads->addWidget(head);
        m_tabHeads[i] = head;
    }
    heads->addStretch(1);
    boxColumn->addLayout(heads);
    boxColumn->addWidget(memoryRule(box));

    m_pages = new QStackedWidget(box);
    // A fixed height keeps the dialog the same size when the tab changes or the pick page gives
    // way to the list.
    m_pages->setFixedHeight(MM::kTabContentHeight);
    // The files tab: the pick button alone, or the selection with its header.
    m_filePages = new QStackedWidget;
    auto* pickPage = new QWidget;
    auto* pickColumn = new QVBoxLayout(pickPage);
    pickColumn->addStretch(1);
    pickColumn->addWidget(new SvgIcon(QStringLiteral("assets/icons/memory/upload_cloud.svg"), 64, c.primary, IconBlendMode::srcIn, pickPage), 0,
                          Qt::AlignHCenter);
    pickColumn->addSpacing(16);
    AppButtonOptions pickLook;
    pickLook.text = QStringLiteral("选择文件");
    pickLook.icon = new SvgIcon(QStringLiteral("assets/icons/16x/add.svg"), 16, std::nullopt, IconBlendMode::srcIn);
    auto* pick = new AppButton(ButtonSize::medium, ButtonType::primary, pickLook, pickPage);
    pick->setObjectName(QStringLiteral("memoryPickFiles"));
    pick->setOnTap([this] { pickMemoryFiles(this); });
    m_pick = pick;
    pickColumn->addWidget(pick, 0, Qt::AlignHCenter);
    pickColumn->addStretch(1);
    // Page 0 of the files tab; the list page added later becomes page 1. rebuild() selects them by
    // these numbers.
    m_filePages->addWidget(pickPage);

    auto* listPage = new QWidget;
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(16, 10, 12, 8);
    listColumn->setSpacing(4);
    auto* listHeader = new QHBoxLayout;
    AppTextOptions headerLook;
    headerLook.fontSize = 14;
    headerLook.fontWeight = 500;
    m_header = new AppText(QString(), headerLook, listPage);
    listHeader->addWidget(m_header, 1);
    AppButtonOptions addLook;
    addLook.text = QStringLiteral("继续添加");
    addLook.icon = new SvgIcon(QStringLiteral("assets/icons/16x/add.svg"), 14, c.primary, IconBlendMode::srcIn);
    addLook.textColor = c.primary;
    addLook.height = 32;
    auto* addMore = new AppButton(ButtonSize::small, ButtonType::none, addLook, listPage);
    addMore->setObjectName(QStringLiteral("memoryAddMoreFiles"));
    addMore->setOnTap([this] { pickMemoryFiles(this); });
    setClickCursor(addMore);
    m_addMore = addMore;
    listHeader->addWidget(addMore);
    listColumn->addLayout(listHeader);
    AppTextOptions note;
    note.fontSize = 12;
    note.color = applicationTheme().hintColor;
    listColumn->addWidget(new AppText(QStringLiteral("单个文件大小不能超过15MB"), note, listPage));
    listColumn->addWidget(memoryRule(listPage));
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 4, 0, 4);
    m_rowsLayout->setSpacing(2);
    auto* rowsFrame = new ScrollFrame(m_rows);
    fillScrollFrameBackground(rowsFrame, [] { return appColors().surface; });
    listColumn->addWidget(rowsFrame, 1);
    m_filePages->addWidget(listPage);
    // The files stack goes in before the text edit because the page index is the Tab value:
    // filesTab is 0 and textTab is 1.
    m_pages->addWidget(m_filePages);

    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("memoryPastedText"));
    m_text->setPlaceholderText(QStringLiteral("在此粘贴文本..."));
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(uiFont(14));
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; padding: 8px; }").arg(c.text.name()));
    // Each edit reruns rebuild() so that the upload button follows the text. The footer buttons
    // that rebuild() uses do not exist yet, so nothing may change the text between this connection
    // and their creation.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { rebuild(); });
    m_pages->addWidget(m_text);
    boxColumn->addWidget(m_pages);
    column->addWidget(box);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"), [this] { closeModalPanel(this); }, this);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. The raw pointer turns into a QPointer parameter, which the coroutine keeps in its
    // own frame.
    m_upload = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("上传"), [this] { uploadMemory(this); }, this);
    m_upload->setObjectName(QStringLiteral("memoryUpload"));
    footer->addWidget(m_cancel);
    footer->addWidget(m_upload);
    column->addLayout(footer);
    rebuild();
}

QString MemoryUploadDialog::selectionHeader() const
{
    return m_selection ? QStringLiteral("已选择 %1 个文件").arg(m_selection->size()) : QString();
}

// Judges the visible tab alone: picked files do not enable the button while the text tab is empty.
// Text made up of whitespace counts as empty, matching the trimming in uploadMemory().
bool MemoryUploadDialog::canUpload() const
{
    if (m_uploading)
        return false;
    if (m_tab == filesTab)
        return m_selection && !m_selection->empty();
    return !m_text->toPlainText().trimmed().isEmpty();
}

// During a running upload this changes what is shown but not what is sent, since uploadMemory()
// reads the tab once, before its first wait.
void MemoryUploadDialog::setTab(Tab tab)
{
    m_tab = tab;
    rebuild();
}

void MemoryUploadDialog::addFiles(const std::vector<MemoryFile>& picked)
{
    MergedMemoryFiles merged = mergeMemoryFiles(m_selection, picked);
    // Replaces the selection as a whole with the merged one. The refused names sit in a separate
    // member, so they are still intact for the toasts after this move.
    m_selection = std::move(merged.selection);
    for (const QString& name : merged.tooLarge)
        showErrorToast(this, name + QStringLiteral(" 超过15MB限制，已自动过滤"));
    rebuild();
}

// An index outside the list is ignored. The indexes of the remaining files shift down, which is
// why the rows are rebuilt with fresh ones afterwards.
void MemoryUploadDialog::removeFile(int index)
{
    if (!m_selection || index < 0 || index >= int(m_selection->size()))
        return;
    m_selection->erase(m_selection->begin() + index);
    // An emptied selection turns into nullopt because rebuild() tests for presence alone; an empty
    // vector would show the list page with a count of 0 instead of the pick page.
    if (m_selection->empty())
        m_selection.reset();
    rebuild();
}

void MemoryUploadDialog::dropUploadedFile(const MemoryFile& file)
{
    if (m_selection) {
        // Matches by path, not by position, since the selection can change while an upload is
        // waiting. The argument refers to uploadMemory()'s own copy of the list, so erasing here
        // does not invalidate it for the signal below.
        std::erase_if(*m_selection, [&](const MemoryFile& picked) { return picked.path == file.path; });
        if (m_selection->empty())
            m_selection.reset();
    }
    rebuild();
    Q_EMIT fileUploaded(file.name);
}

void MemoryUploadDialog::setUploading(bool uploading)
{
    m_uploading = uploading;
    rebuild();
}

// Brings the widgets in line with the members and may be called at any time after construction.
// Without a selection the old rows stay on the hidden list page until the next selection replaces
// them.
void MemoryUploadDialog::rebuild()
{
    const AppColors& c = appColors();
    for (int i = 0; i < 2; ++i) {
        QWidget* mark = m_tabHeads[i]->findChild<QWidget*>(QStringLiteral("memoryTabMark"));
        QPalette pal = mark->palette();
        pal.setColor(QPalette::Window, i == int(m_tab) ? c.primary : QColor(Qt::transparent));
        mark->setPalette(pal);
        setInheritedForeground(m_tabHeads[i], i == int(m_tab) ? std::optional<QColor>(c.primary) : std::nullopt);
        m_tabHeads[i]->update();
    }
    m_pages->setCurrentIndex(int(m_tab));
    m_filePages->setCurrentIndex(m_selection ? 1 : 0);
    if (m_selection) {
        m_header->setText(selectionHeader());
        // takeAt() hands over the layout item but not its widget, so the two are released
        // separately. The trailing stretch comes out here too, as an item without a widget.
        while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
            // Deferred deletion matters: removeFile() gets here from the tap of a row's own remove
            // button, which would otherwise be destroyed while its handler is still running.
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        for (int i = 0; i < int(m_selection->size()); ++i) {
            const MemoryFile& f = (*m_selection)[std::size_t(i)];
            auto* row = new QWidget(m_rows);
            row->setObjectName(QStringLiteral("memoryFileRow"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(4, 4, 4, 4);
            line->setSpacing(10);
            line->addWidget(new SvgIcon(memoryFileIcon(f.name), 24, std::nullopt, IconBlendMode::none, row));
            AppTextOptions nameLook;
            nameLook.overflow = TextOverflow::ellipsis;
            line->addWidget(new AppText(f.name, nameLook, row), 1);
            AppTextOptions sizeLook;
            sizeLook.fontSize = 12;
            sizeLook.color = applicationTheme().hintColor;
            line->addWidget(new AppText(memoryFileSizeText(f.size), sizeLook, row));
            AppIconButtonOptions removeLook;
            removeLook.hoverColor = c.hover;
            removeLook.iconSize = 14;
            // The captured index stays right because the methods that change the selection call
            // rebuild(), which makes new rows.
            auto* remove = new AppIconButton(24, QStringLiteral("assets/icons/16x/close.svg"), [this, i] { removeFile(i); }, removeLook, row);
            remove->setObjectName(QStringLiteral("memoryRemoveFile"));
            line->addWidget(remove);
            m_rowsLayout->addWidget(row);
        }
        m_rowsLayout->addStretch(1);
    }
    m_cancel->setEnabled(!m_uploading);
    m_upload->setLoading(m_uploading);
    m_upload->setText(m_uploading ? QStringLiteral("上传中...") : QStringLiteral("上传"));
    // canUpload() is false during an upload, so the second condition keeps the loading button from
    // looking disabled. A further tap does no harm, as uploadMemory() returns when the flag is
    // set.
    m_upload->setEnabled(canUpload() || m_uploading);
}

// Does nothing for a null dialog or an empty picker, as calling an empty std::function would
// throw. A cancelled pick leaves the selection untouched.
void pickMemoryFiles(MemoryUploadDialog* dialog)
{
    if (!dialog || !memoryFilePicker())
        return;
    const QStringList paths = memoryFilePicker()(dialog);
    if (paths.isEmpty())
        return;
    std::vector<MemoryFile> picked;
    for (const QString& path : paths)
        picked.push_back(MemoryFile::fromPath(path));
    dialog->addFiles(picked);
}

// Sets the uploading flag before the first wait, so a second call cannot start alongside. The
// outcome is held in two variables: a message in `raised` wins, otherwise `succeeded` decides, and
// an empty text or selection ends as a plain failure.
QCoro::Task<> uploadMemory(QPointer<MemoryUploadDialog> dialog)
{
    if (!dialog || dialog->m_uploading)
        co_return;
    dialog->setUploading(true);
    // The id and the window are fetched now because the dialog may be gone after a wait, while
    // later files still need the id and the closing toast needs a window.
    const QString virtualHumanId = dialog->m_virtualHumanId;
    QPointer<QWidget> window = dialog->window();
    bool succeeded = false;
    std::optional<QString> raised;
    if (dialog->m_tab == MemoryUploadDialog::textTab) {
        const QString text = dialog->m_text->toPlainText().trimmed();
        // This exit skips the common ending, so it has to clear the flag and emit uploadFinished()
        // itself; otherwise the dialog would stay in its loading state.
        if (!memoryTextFits(text)) {
            showErrorToast(dialog, QStringLiteral("文本内容超过15MB限制"));
            dialog->setUploading(false);
            Q_EMIT dialog->uploadFinished();
            co_return;
        }
        if (!text.isEmpty()) {
            const Result<bool> result = co_await uploadMemoryTextFile(text, virtualHumanId);
            if (!result.ok())
                raised = result.error().message;
            else
                succeeded = *result;
        }
    } else if (dialog->m_selection && !dialog->m_selection->empty()) {
        // Iterates over a copy, since dropUploadedFile() removes entries from the dialog's own
        // list during the loop, and the dialog itself may disappear.
        const std::vector<MemoryFile> files = *dialog->m_selection;
        // Starts as true and is cleared by the first failure. With three files of which the second
        // fails, the first has left the selection, the third is not tried, and a retry sends the
        // remaining two.
        succeeded = true;
        for (const MemoryFile& file : files) {
            if (!co_await uploadMemoryFile(file.path, virtualHumanId)) {
                succeeded = false;
                break;
            }
            // If the dialog is gone, the remaining files still go up; just the update of its
            // selection is skipped.
            if (dialog)
                dialog->dropUploadedFile(file);
        }
    }
    if (raised) {
        showErrorToast(window, QStringLiteral("上传失败: ") + *raised);
    } else if (succeeded) {
        if (dialog) {
            // Emitted before closing, so that showMemoryUploadDialog() has its flag set when the
            // closed panel wakes it. For pasted text this is the one signal that sets it.
            Q_EMIT dialog->uploaded();
            closeModalPanel(dialog);
        }
        showSuccessToast(window, QStringLiteral("上传成功"));
    } else {
        showErrorToast(window, QStringLiteral("上传失败"));
    }
    if (dialog) {
        dialog->setUploading(false);
        Q_EMIT dialog->uploadFinished();
    }
}

QCoro::Task<bool> showMemoryUploadDialog(const QWidget* context, QString virtualHumanId, std::vector<MemoryFile> files)
{
    auto* dialog = new MemoryUploadDialog(std::move(virtualHumanId));
    // The flag is shared between this coroutine and the two connections, so neither side has to
    // outlive the other.
    auto done = std::make_shared<bool>(false);
    QObject::connect(dialog, &MemoryUploadDialog::uploaded, dialog, [done] { *done = true; });
    // The list behind the dialog shows the files of a partial upload too.
    QObject::connect(dialog, &MemoryUploadDialog::fileUploaded, dialog, [done] { *done = true; });
    QPointer<ModalPanel> panel = openModalPanel(dialog, context);
    // Dropped files are merged once the dialog is on the window, so a too-large one's toast has
    // a window to show on.
    if (!files.empty())
        dialog->addFiles(files);
    // Waiting is right only for a panel that is still open: the closed signal of one that has
    // already closed would not come again.
    if (panel && !panel->isClosed())
        co_await qCoro(panel.data(), &ModalPanel::closed);
    co_return *done;
}

} // namespace ltt::virtual_humans

#include "moc_memory_upload_dialog.cpp"
