/*
 * Builds the memory row of a profile: an upload card and a document grid that work on one shared
 * holder. The section creates the holder, hands it to both children, starts the first load and
 * closes it on destruction. The card opens the upload dialog from its button or from a drop, waits
 * for it without blocking, and after a successful upload adds a refresh event; the new list then
 * reaches the grid through the holder, so the two widgets never call each other.
 */
#include "virtual_humans/ui/memory_section.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "shell/provided_holders.h"
#include "virtual_humans/ui/memory_document_grid.h"
#include "virtual_humans/ui/memory_metrics.h"
#include "virtual_humans/ui/memory_upload_dialog.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace ltt::virtual_humans {

namespace {

using MM = MemoryMetrics;

const QString kUploadIcon = QStringLiteral("assets/icons/memory/upload_cloud.svg");
const QString kDropIcon = QStringLiteral("assets/icons/memory/upload_done.svg");

} // namespace

// All or nothing: two documents dragged together with a folder, a web link or a file that no
// longer exists yield an empty list, not the two documents.
std::vector<MemoryFile> droppedMemoryFiles(const QMimeData* mime)
{
    std::vector<MemoryFile> files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
            return {};
        files.push_back(MemoryFile::fromPath(url.toLocalFile()));
    }
    return files;
}

// --- MemoryUploadCard ----------------------------------------------------------------------------

MemoryUploadCard::MemoryUploadCard(QString virtualHumanId, std::weak_ptr<MemoryBloc> bloc, QWidget* parent)
    : QWidget(parent), m_virtualHumanId(std::move(virtualHumanId)), m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("memoryUploadCard"));
    setAcceptDrops(true);
    setMaximumWidth(MM::kUploadMaxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addStretch(1);
    m_icon = new SvgIcon(kUploadIcon, 72, appColors().primary, IconBlendMode::srcIn, this);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    AppTextOptions lead;
    lead.fontSize = 16;
    lead.fontWeight = 500;
    lead.textAlign = Qt::AlignCenter;
    lead.maxLines = 2;
    column->addWidget(new AppText(QStringLiteral("上传虚拟人的记忆帮助 TA 创作"), lead, this));
    AppTextOptions note;
    note.fontSize = 12;
    note.textAlign = Qt::AlignCenter;
    note.color = applicationTheme().hintColor;
    column->addWidget(new AppText(QStringLiteral("支持 PDF、Word、TXT、CSV 等格式"), note, this));
    column->addSpacing(10);
    AppButtonOptions look;
    look.text = QStringLiteral("上传文件或文本");
    look.icon = new SvgIcon(QStringLiteral("assets/icons/memory/upload.svg"), 16, std::nullopt, IconBlendMode::srcIn);
    m_button = new AppButton(ButtonSize::medium, ButtonType::primary, look, this);
    m_button->setObjectName(QStringLiteral("memoryUploadButton"));
    m_button->setOnTap([this] { openDialog({}); });
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The icon was given its colour at construction and must get the new one; paintEvent() reads
    // its colours afresh, so a repaint covers the frame.
    onThemeChanged(this, [this] {
        m_icon->setColor(appColors().primary);
        update();
    });
}

QString MemoryUploadCard::iconAsset() const
{
    return m_icon->icon();
}

void MemoryUploadCard::setDropHovered(bool hovered)
{
    m_dropHovered = hovered;
    m_icon->setIcon(hovered ? kDropIcon : kUploadIcon);
    update();
}

void MemoryUploadCard::dragEnterEvent(QDragEnterEvent* event)
{
    // Without an accepted enter event Qt delivers no drop here, so a refused drag neither
    // highlights the card nor reaches dropEvent().
    if (droppedMemoryFiles(event->mimeData()).empty())
        return;
    event->acceptProposedAction();
    setDropHovered(true);
}

void MemoryUploadCard::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropHovered(false);
}

void MemoryUploadCard::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight has to be cleared here, before any
    // early return.
    setDropHovered(false);
    // Checked again, as a file may have vanished from disk since the drag entered.
    std::vector<MemoryFile> files = droppedMemoryFiles(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    openDialog(std::move(files));
}

// Callers drop the task and it runs on by itself. The file list is taken by value so that it lives
// in the coroutine and not in the caller's frame.
QCoro::Task<> MemoryUploadCard::openDialog(std::vector<MemoryFile> files)
{
    QPointer<MemoryUploadCard> self(this);
    const bool uploaded = co_await showMemoryUploadDialog(this, m_virtualHumanId, std::move(files));
    // The card may have been destroyed while the dialog was open; no member may be touched before
    // this test.
    if (!self)
        co_return;
    if (uploaded)
        if (const std::shared_ptr<MemoryBloc> bloc = m_bloc.lock())
            bloc->add(memory_event::Refresh {});
    Q_EMIT dialogClosed(uploaded);
}

void MemoryUploadCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    // The pen is centred on the outline, so with the 2 px drag frame half of it, 1 px, lies
    // outside the box; the inset keeps that inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(m_dropHovered ? withAlpha(memoryDropFrameColor(), 0.06) : withAlpha(c.primary, isDarkTheme() ? 0.06 : 0.03));
    QPen pen(m_dropHovered ? memoryDropFrameColor() : c.border, m_dropHovered ? 2 : 1);
    if (!m_dropHovered)
        pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.drawRoundedRect(box, MM::kCardRadius, MM::kCardRadius);
}

// --- VirtualHumanMemorySection -------------------------------------------------------------------

VirtualHumanMemorySection::VirtualHumanMemorySection(QString virtualHumanId, QWidget* parent)
    : QWidget(parent), m_bloc(std::make_shared<MemoryBloc>(virtualHumanId))
{
    setObjectName(QStringLiteral("VirtualHumanMemorySection"));
    HolderProvider::on(this)->provide(m_bloc);
    setFixedHeight(MM::kRowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(MM::kRowGap);
    m_card = new MemoryUploadCard(virtualHumanId, m_bloc, this);
    m_grid = new MemoryDocumentGrid(m_bloc, this);
    // The stretches share the width 2 to 3 until the card meets its cap: of 1200 px it would get
    // 480, but it stops at 400 and the grid takes 800.
    row->addWidget(m_card, MM::kUploadStretch);
    row->addWidget(m_grid, MM::kGridStretch);
    // Comes after the grid is built, because the grid subscribes in its constructor and should see
    // the states of this first load.
    m_bloc->add(memory_event::InitialLoad {virtualHumanId});
}

VirtualHumanMemorySection::~VirtualHumanMemorySection()
{
    // Closed explicitly, since the grid shares ownership and is destroyed only later, by the
    // QWidget base; dropping the section's own reference would not end the holder here.
    m_bloc->close();
}

} // namespace ltt::virtual_humans

#include "moc_memory_section.cpp"
