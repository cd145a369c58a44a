/*
 * The modal dialogs and actions behind a memory document card: reading a document's segments,
 * renaming it and deleting it. The preview draws itself from the shared MemoryBloc state and asks
 * the bloc for segments it lacks. Renaming runs from renameMemoryDocument() into the dialog's
 * save(), out through its callback to sendMemoryName(), and back as a bool that decides whether
 * the dialog closes. The coroutines can outlive the card or the dialog, so both are held in
 * QPointers and tested again after a wait before they are used.
 */
#include "virtual_humans/ui/memory_dialogs.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "models/errors.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/input_length_limit.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/painting.h"
#include "kit/rich_text.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "virtual_humans/memory_upload.h"
#include "virtual_humans/ui/memory_document_grid.h"
#include "virtual_humans/ui/memory_metrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ltt::virtual_humans {

namespace {

using MM = MemoryMetrics;

const QString kEditResourcePath = QStringLiteral("/api/v1/edit-resource");

Json editResourceBody(const QString& id, const QString& fileName)
{
    return Json {{"id", toStd(id)}, {"file_name", toStd(fileName)}};
}

// QLabel has no line height property of its own, so the 150 % spacing and the justified edges have
// to travel inside the rich text.
RichText segmentText(const QString& content)
{
    return RichText().text(content).inBlock({.lineHeightPercent = 150, .justify = true, .margins = true});
}

} // namespace

// --- MemoryDialogFrame ---------------------------------------------------------------------------

MemoryDialogFrame::MemoryDialogFrame(QWidget* parent) : QWidget(parent)
{
    // A repaint is enough for the frame to follow the theme, because paintEvent() reads the
    // colours afresh each time instead of keeping them.
    onThemeChanged(this, [this] { update(); });
}

AppText* MemoryDialogFrame::makeTitle(const QString& text)
{
    AppTextOptions o;
    o.fontSize = 20;
    o.fontWeight = 700;
    // The title may carry a document name of any length; it is cut with an ellipsis so that it
    // leaves room for the close button.
    o.overflow = TextOverflow::ellipsis;
    return new AppText(text, o, this);
}

QWidget* MemoryDialogFrame::makeCloseButton()
{
    AppIconButtonOptions o;
    o.hoverColor = appColors().hover;
    o.iconSize = 16;
    auto* close = new AppIconButton(28, QStringLiteral("assets/icons/16x/close.svg"), [this] { closeModalPanel(this); }, o, this);
    close->setObjectName(QStringLiteral("memoryDialogClose"));
    setClickCursor(close);
    return close;
}

void MemoryDialogFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BoxDecoration box;
    box.fill = appColors().surface;
    box.radius = 12;
    box.borderColor = appColors().border;
    box.borderWidth = 1;
    // The half-pixel inset puts a 1 px stroke centred on the outline onto whole pixels: for a
    // width of 400 the sides lie at x = 0.5 and x = 399.5, so the border stays sharp and inside
    // the widget.
    paintBoxDecoration(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), box);
}

// --- MemorySegmentPreviewDialog ------------------------------------------------------------------

MemorySegmentPreviewDialog::MemorySegmentPreviewDialog(std::shared_ptr<MemoryBloc> bloc, QString documentId,
                                                       QString documentName, QWidget* parent)
    : MemoryDialogFrame(parent), m_bloc(std::move(bloc)), m_documentId(std::move(documentId))
{
    setObjectName(QStringLiteral("memorySegmentPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 20, 24);
    column->setSpacing(16);
    auto* header = new QHBoxLayout;
    m_title = makeTitle(documentName + QStringLiteral(" 记忆片段预览"));
    header->addWidget(m_title, 1);
    header->addWidget(makeCloseButton(), 0, Qt::AlignTop);
    column->addLayout(header);

    // Pages are addressed by the order in which they are added: 0 is the spinner, 1 the scrolling
    // list, 2 the empty text. render(), shownSegments() and showsEmptyText() rely on these
    // numbers, so a new page belongs at the end.
    m_body = new QStackedWidget(this);
    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new Spinner(28, 2), 0, Qt::AlignCenter);
    m_body->addWidget(spinnerPage);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(12);
    auto* frame = new ScrollFrame(m_list);
    fillScrollFrameBackground(frame, [] { return appColors().surface; });
    m_body->addWidget(frame);
    AppTextOptions grey;
    grey.color = applicationTheme().hintColor;
    grey.textAlign = Qt::AlignCenter;
    auto* empty = new AppText(QStringLiteral("暂无内容"), grey);
    empty->setObjectName(QStringLiteral("memorySegmentsEmpty"));
    m_body->addWidget(empty);
    column->addWidget(m_body, 1);

    // Subscribing comes last because render() needs the stack and the list layout to exist. The
    // direct call afterwards draws the present state and asks for missing segments without waiting
    // for the bloc to emit.
    m_bloc->subscribe(this, [this](const MemoryState&) { render(); });
    render();
}

QSize MemorySegmentPreviewDialog::sizeHint() const
{
    return {MM::kPreviewWidth, MM::kPreviewHeight};
}

QString MemorySegmentPreviewDialog::title() const
{
    return m_title->text();
}

QStringList MemorySegmentPreviewDialog::shownSegments() const
{
    QStringList out;
    // m_shown keeps the last list even while the spinner or the empty text is in front, so the
    // visible page decides whether those segments count as shown.
    if (m_body->currentIndex() == 1)
        for (const MemorySegmentPtr& s : m_shown)
            out << s->content;
    return out;
}

bool MemorySegmentPreviewDialog::showsEmptyText() const
{
    return m_body->currentIndex() == 2;
}

// Picks the page from the bloc's state, in this order: loading, nothing to show, list. It runs on
// each emission, including ones that have nothing to do with this document, so it must be cheap to
// repeat.
void MemorySegmentPreviewDialog::render()
{
    const MemoryState& s = m_bloc->state();
    const auto entry = s.docSegments.find(m_documentId);
    if (entry == s.docSegments.end() && !m_bloc->isClosed()) {
        // Asked for once per build without an entry; the answer's emission builds again.
        if (!m_askedForSegments) {
            m_askedForSegments = true;
            m_bloc->add(memory_event::FetchSegments {m_documentId});
        }
    }
    // Loading wins over segments already held: the spinner covers them, and the boxes stay built
    // behind it for when loading ends.
    if (s.isLoading) {
        m_body->setCurrentIndex(0);
        return;
    }
    // A document without an entry and one whose entry is an empty list look the same to the user.
    // Past this point the entry exists and has at least one segment.
    if (entry == s.docSegments.end() || entry->second.empty()) {
        m_body->setCurrentIndex(2);
        return;
    }
    // Boxes are rebuilt only when the list differs from the one drawn last, so an unrelated
    // emission leaves the user's text selection alone. m_shown starts empty, so the first list
    // that gets here always counts as different.
    if (entry->second != m_shown) {
        for (QLabel* box : m_boxes)
            box->deleteLater();
        // The old labels live until the event loop deletes them; dropping the pointers now keeps a
        // later pass from touching them again.
        m_boxes.clear();
        m_shown = entry->second;
        const AppColors& c = appColors();
        for (const MemorySegmentPtr& segment : m_shown) {
            auto* box = new QLabel(m_list);
            setRichText(box, segmentText(segment->content));
            box->setWordWrap(true);
            box->setTextInteractionFlags(Qt::TextSelectableByMouse);
            box->setFont(uiFont(14));
            box->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %2; border-radius: 8px; padding: 12px; }")
                                   .arg(c.text.name(), c.border.name()));
            m_listLayout->addWidget(box);
            m_boxes.push_back(box);
        }
        m_listLayout->addStretch(1);
    }
    m_body->setCurrentIndex(1);
}

// --- MemoryRenameDialog ----------------------------------------------------------------------------

MemoryRenameDialog::MemoryRenameDialog(const QString& base, const QString& extension, SaveName onSave, QWidget* parent)
    : MemoryDialogFrame(parent), m_extension(extension), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("memoryRenameDialog"));
    setFixedWidth(MM::kRenameWidth);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/memory/pencil.svg"), 20, c.primary, IconBlendMode::srcIn, this));
    AppTextOptions bold;
    bold.fontSize = 18;
    bold.fontWeight = 700;
    titleRow->addWidget(new AppText(QStringLiteral("编辑名称"), bold, this), 1);
    column->addLayout(titleRow);

    AppTextOptions label;
    label.fontSize = 13;
    label.color = c.secondaryText;
    column->addWidget(new AppText(QStringLiteral("文档名称"), label, this));
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    KitTextFieldOptions o;
    o.decoration.hintText = QStringLiteral("请输入文档名称");
    o.decoration.border = InputBorder::outline;
    o.decoration.minimumHeight = 40;
    o.initialText = base;
    o.autofocus = true;
    // QCoro tasks start at once and run on after the returned Task is dropped, so Enter and the
    // save button can start save() without awaiting it.
    o.onSubmit = [this] { (void)save(); };
    m_field = new KitTextField(o, this);
    // A stored name longer than the limit stays whole (the message says it is too long); only
    // typing past the limit is refused.
    InputLengthLimit::install(m_field->lineEdit(), MM::kNameLimit);
    fieldRow->addWidget(m_field, 1);
    if (!extension.isEmpty()) {
        AppTextOptions ext;
        ext.color = c.secondaryText;
        ext.textAlign = Qt::AlignCenter;
        auto* box = new AppText(extension, ext, this);
        box->setObjectName(QStringLiteral("memoryNameExtension"));
        // A plain widget paints its palette's Window colour only with auto-fill on; without this
        // the grey set below would not appear.
        box->setAutoFillBackground(true);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, c.hover);
        box->setPalette(pal);
        // Matches the field's minimum height of 40, so that the two read as one control.
        box->setFixedHeight(40);
        box->setMinimumWidth(56);
        fieldRow->addWidget(box);
    }
    column->addLayout(fieldRow);

    auto* under = new QHBoxLayout;
    AppTextOptions errorLook;
    errorLook.fontSize = 12;
    errorLook.color = QColor(0xF5, 0x3F, 0x3F);
    m_error = new AppText(QString(), errorLook, this);
    m_error->setObjectName(QStringLiteral("memoryNameError"));
    AppTextOptions counterLook;
    counterLook.fontSize = 12;
    counterLook.color = applicationTheme().hintColor;
    counterLook.textAlign = Qt::AlignRight | Qt::AlignVCenter;
    m_counter = new AppText(QString(), counterLook, this);
    under->addWidget(m_error, 1);
    under->addWidget(m_counter);
    column->addLayout(under);

    auto* info = new QWidget(this);
    info->setObjectName(QStringLiteral("memoryRenameInfo"));
    info->setAutoFillBackground(true);
    QPalette infoPalette = info->palette();
    infoPalette.setColor(QPalette::Window, withAlpha(c.primary, 0.08));
    info->setPalette(infoPalette);
    auto* infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(12, 10, 12, 10);
    infoRow->setSpacing(8);
    infoRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/cloud/info.svg"), 16, c.primary, IconBlendMode::srcIn, info));
    AppTextOptions infoLook;
    infoLook.fontSize = 13;
    infoLook.color = c.secondaryText;
    infoRow->addWidget(new AppText(QStringLiteral("修改名称不会影响文档内容，仅更改显示名称"), infoLook, info), 1);
    column->addWidget(info);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"), [this] { closeModalPanel(this); }, this);
    m_save = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("保存"), [this] { (void)save(); }, this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Connected once the field already holds its initial text, so opening the dialog does not run
    // validate() and no message greets the user. The counter therefore has to be filled by hand on
    // the next line.
    connect(m_field, &KitTextField::textChanged, this, [this] { validate(); });
    m_counter->setText(QStringLiteral("%1/%2").arg(m_field->text().size()).arg(MM::kNameLimit));
}

QString MemoryRenameDialog::errorText() const
{
    return m_error->text();
}

// Emptiness is judged on the trimmed text, but the length and the counter include outer spaces,
// whereas save() measures the trimmed name. With a limit of 100, 99 letters and 3 spaces count as
// 102 here and as 99 there. Sizes are UTF-16 units, so most emoji count as two or more.
void MemoryRenameDialog::validate()
{
    const QString text = m_field->text();
    m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(MM::kNameLimit));
    if (text.trimmed().isEmpty())
        m_error->setText(QStringLiteral("名称不能为空"));
    else if (text.size() <= MM::kNameLimit)
        m_error->setText(QString());
    else
        m_error->setText(QStringLiteral("名称不能超过100个字符"));
    // The field's error look follows the message, so a new rule above only has to set a text.
    m_field->setError(!m_error->text().isEmpty());
}

// m_saving is what stops a second request, whether it comes from Enter or from the button; the
// disabled controls show the same state. Each call with true needs its call with false if the
// dialog stays open.
void MemoryRenameDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setLoading(saving);
    m_cancel->setEnabled(!saving);
    m_field->setEnabled(!saving);
}

// Checks the name again before sending, since validate() reports problems without blocking the
// button. A refused name or a failed request leaves the dialog open with the typed text, ready for
// another try.
QCoro::Task<> MemoryRenameDialog::save()
{
    if (m_saving)
        co_return;
    const QString name = m_field->text().trimmed();
    if (name.isEmpty()) {
        m_error->setText(QStringLiteral("名称不能为空"));
        co_return;
    }
    if (name.size() > MM::kNameLimit) {
        // The 100 is written out in this text and in the one in validate(), so both must change
        // together with MM::kNameLimit.
        m_error->setText(QStringLiteral("名称不能超过100个字符"));
        co_return;
    }
    // Without a callback there is nothing to send, and saving merely closes the dialog.
    if (!m_onSave) {
        closeModalPanel(this);
        co_return;
    }
    QPointer<MemoryRenameDialog> self(this);
    setSaving(true);
    QCoro::Task<bool> sending = m_onSave(name);
    const bool saved = co_await std::move(sending);
    // The dialog can be destroyed while the request is under way. From here on members may be used
    // only if self still points to it.
    if (!self)
        co_return;
    setSaving(false);
    if (saved)
        closeModalPanel(this);
}

// --- the card's actions ----------------------------------------------------------------------------

void showMemorySegmentPreview(MemoryDocumentCard* card)
{
    // Does nothing without a card or without its bloc. The dialog receives its own shared pointer,
    // which keeps the bloc alive while the preview is open, even if the card goes.
    const std::shared_ptr<MemoryBloc> bloc = card ? card->bloc() : nullptr;
    if (!bloc)
        return;
    openModalPanel(new MemorySegmentPreviewDialog(bloc, card->document()->id, card->document()->displayName()), card);
}

namespace {

// Sends the new name; the answer says whether it was taken. The card may go meanwhile (a reload
// of the list): the toasts then go to the window.
QCoro::Task<bool> sendMemoryName(QPointer<MemoryDocumentCard> card, QPointer<QWidget> window, QString resourceId, QString fileName)
{
    const ApiClient client = apiClient();
    QCoro::Task<Result<ApiResponse>> sent = client.post(kEditResourcePath, editResourceBody(resourceId, fileName));
    const Result<ApiResponse> result = co_await std::move(sent);
    // Chosen after the wait, not before, because only now is it known whether the card survived.
    // Both may be gone, in which case the result is reported by the return value alone.
    const QWidget* toastContext = card ? static_cast<QWidget*>(card.data()) : window.data();
    if (!result.ok()) {
        logError(QStringLiteral("[MemoryDocumentCard] 修改记忆文档名称失败"), result.error().message);
        // Transport failures are worded through AppException, while other errors show their
        // message as it came. The log line above gets the raw message in both cases.
        const QString shown = result.error().isTransportFailure() ? AppException(result.error().message).textForm() : result.error().message;
        if (toastContext)
            showErrorToast(toastContext, QStringLiteral("修改失败: ") + shown);
        co_return false;
    }
    if (toastContext)
        showSuccessToast(toastContext, QStringLiteral("名称修改成功"));
    // The new name reaches the cards through a reload of the list. The bloc is reached through the
    // card, so a card that has gone asks for none; the rename still counts as successful.
    if (card)
        if (const std::shared_ptr<MemoryBloc> bloc = card->bloc())
            bloc->add(memory_event::Refresh {});
    co_return true;
}

} // namespace

QCoro::Task<> renameMemoryDocument(QPointer<MemoryDocumentCard> card)
{
    if (!card)
        co_return;
    // Everything the request needs is copied out of the card before the dialog opens. Renaming
    // goes by resourceId(), unlike the preview and deletion, which use the document's id.
    const MemoryDocumentPtr document = card->document();
    const MemoryNameParts parts = splitMemoryName(document->displayName());
    const QString resourceId = document->resourceId();
    QPointer<QWidget> window = card->window();
    // The lambda only passes copies on; sendMemoryName() takes its parameters by value, so they
    // live in its own frame even if the dialog and this lambda are destroyed during the request.
    // The parts are joined with nothing between them: "plan" with the extension ".pdf" is sent as
    // "plan.pdf".
    auto* dialog = new MemoryRenameDialog(parts.base, parts.extension, [card, window, resourceId, extension = parts.extension](QString name) {
        return sendMemoryName(card, window, resourceId, name + extension);
    });
    co_await showModalPanel(dialog, card);
    // Emitted after saving and after cancelling alike, so the card learns in either case that the
    // action is over.
    if (card)
        Q_EMIT card->actionFinished();
}

QCoro::Task<> confirmDeleteMemoryDocument(QPointer<MemoryDocumentCard> card)
{
    if (!card)
        co_return;
    QCoro::Task<bool> asked = askDangerConfirm(card, QStringLiteral("删除确认"), QStringLiteral("确定要删除这个记忆文档吗？"),
                                               QStringLiteral("取消"), QStringLiteral("删除"));
    const bool confirmed = co_await std::move(asked);
    // The card may have vanished while the question was open, so it is tested again. A refusal, a
    // lost card and a missing bloc all end here without deleting anything.
    const std::shared_ptr<MemoryBloc> bloc = card ? card->bloc() : nullptr;
    if (!confirmed || !bloc) {
        if (card)
            Q_EMIT card->actionFinished();
        co_return;
    }
    // A deleted document takes its card with it: the toast goes to the window.
    QPointer<QWidget> window = card->window();
    // Deletion reports through a callback, with an empty optional meaning success. actionFinished
    // is emitted there and not at the end of the coroutine, which returns before an answer that
    // comes later.
    bloc->deleteDocument(card->document()->id, [card, window](const std::optional<QString>& failure) {
        if (failure)
            showErrorToast(window, QStringLiteral("删除失败: ") + *failure);
        else
            showSuccessToast(window, QStringLiteral("删除成功"));
        if (card)
            Q_EMIT card->actionFinished();
    });
}

} // namespace ltt::virtual_humans

#include "moc_memory_dialogs.cpp"
