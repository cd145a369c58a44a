/*
 * Lists the files on offer and the two slots to compare, filled by a tap on a row or by dragging
 * it. The panel holds the choice, while slots and rows look it up there and paint themselves, so a
 * change is made in the panel and followed by refresh() and reportSelection(). The owner answers
 * through setInputs(), which replaces the choice when the owner's own has changed. A drag runs
 * from a row through startRowDrag() to a slot's drop handler, its file packed as mime data with a
 * per-process token. build() creates the widgets and has to precede refresh(), which writes to
 * them.
 */
#include "tools/diff/ui/file_list_panel.h"

#include "kit/buttons.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "tools/diff/ui/comparison_palette.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace ltt::diff {

namespace {

using FP = ComparisonMetrics;

// The format makeDiffFileMimeData() writes and diffFileFromMimeData() looks for; a drag without it
// is turned away before anything is parsed.
const QString kMimeType = QStringLiteral("application/x-lantuotuo-diff-file");
const QString kLeftIcon = QStringLiteral("assets/icons/diff/side_left.svg");
const QString kRightIcon = QStringLiteral("assets/icons/diff/side_right.svg");

// Only this process knows it: a program that forges the type still cannot fill it in.
const QByteArray& processDragToken()
{
    // Made on first use and fixed until the process ends, so data kept from an earlier run does
    // not match.
    static const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return token;
}

// Files are told apart by name alone: entries that share a name get the same mark, whatever their
// content.
bool sameFile(const std::optional<DiffFileInfo>& slot, const DiffFileInfo& file)
{
    return slot && slot->name == file.name;
}

QColor sideColour(SlotSide side, const ComparisonPalette& palette)
{
    return side == SlotSide::left ? palette.leftSide : palette.rightSide;
}

QString sideText(SlotSide side)
{
    return side == SlotSide::left ? QStringLiteral("左") : QStringLiteral("右");
}

QString sideIcon(SlotSide side)
{
    return side == SlotSide::left ? kLeftIcon : kRightIcon;
}

// Up to `maxLines` lines of `text` wrapped at `width`, the last one elided when text is left.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before textStart() and textLength() are read, because it decides
        // where the line breaks.
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text and elides it, so text that fits
        // comes back whole. With maxLines 2, a name needing three lines gives its first line and
        // then the rest cut with an ellipsis.
        if (lines.size() == maxLines - 1) {
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// Draws the lines one below the other and answers the y under the last one, or the starting y for
// an empty list. Callers centre a block by multiplying the line count by the same font height, so
// the spacing here must stay equal to it.
int drawLines(QPainter& painter, const QStringList& lines, const QFont& font, const QColor& colour, QPoint topLeft, int width,
              Qt::Alignment align = Qt::AlignLeft)
{
    painter.setFont(font);
    painter.setPen(colour);
    const int lineHeight = QFontMetrics(font).height();
    int y = topLeft.y();
    for (const QString& line : lines) {
        painter.drawText(QRect(topLeft.x(), y, width, lineHeight), int(align | Qt::AlignVCenter), line);
        y += lineHeight;
    }
    return y;
}

void paintIcon(QPainter& painter, const QString& icon, const QRect& box, const QColor& colour)
{
    // The pixel ratio comes from the painter's device, so the icon is sharp both on a widget and
    // on the drag card's pixmap.
    painter.drawPixmap(box, renderSvgIcon(icon, box.size(), colour, IconBlendMode::srcIn, painter.device()->devicePixelRatioF()));
}

// A small rounded chip of text on a tint of its colour; answers its width.
int paintChip(QPainter& painter, const QString& text, const QColor& colour, QPoint topLeft, double fontSize, const QString& icon = {})
{
    const QFont font = uiFont(fontSize, 500);
    const QFontMetrics metrics(font);
    const int iconSize = icon.isEmpty() ? 0 : int(fontSize) + 2;
    // The 12 is 6 of padding at each end, and an icon adds its size and a gap of 3.
    // FileListRow::paintEvent() works out the same width in advance and must agree: font size 11
    // gives an icon of 13, and 13 + 3 is the 16 it adds.
    const int width = metrics.horizontalAdvance(text) + 12 + (iconSize ? iconSize + 3 : 0);
    const QRect box(topLeft, QSize(width, metrics.height() + 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(colour, 0.14));
    // A radius of half the height makes the ends round.
    painter.drawRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
    int x = box.left() + 6;
    if (iconSize) {
        paintIcon(painter, icon, QRect(x, box.center().y() - iconSize / 2, iconSize, iconSize), colour);
        x += iconSize + 3;
    }
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(x, box.top(), box.right() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    return width;
}

QLabel* plainLabel(const QString& text, double size, int weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Qt would otherwise guess the format, and a heading containing tags could be shown as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(uiFont(size, weight));
    return label;
}

// Colours a label through its palette; WindowText is the role a QLabel draws plain text with.
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

class Divider : public QWidget {
public:
    // The colour is fixed for the divider's life. A theme change reaches it because build() makes
    // new dividers.
    Divider(const QColor& colour, QWidget* parent) : QWidget(parent), m_colour(colour) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

// The rounded box of the header's tip and of the count chip.
class TintBox : public QWidget {
public:
    TintBox(QWidget* parent) : QWidget(parent) {}
    QColor fill;
    QColor border;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A border left unset is an invalid colour and means no outline.
        painter.setPen(border.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

// The full-width swap button; greyed while a slot is empty. Its look animates between the two.
class SwapButton : public KitButtonBase {
public:
    // Keeps its own pointer to the panel to read the theme at each paint: build() moves the button
    // into the scrolled body, so its parent is no longer the panel.
    SwapButton(FileListPanel* panel) : KitButtonBase(panel), m_panel(panel)
    {
        setObjectName(QStringLiteral("swapButton"));
        setFixedHeight(FP::kSwapHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ComparisonPalette& palette = comparisonPalette(m_panel->isDark());
        const bool enabled = isEnabled();
        const QColor accent = enabled ? palette.blue : palette.hint;
        painter.setPen(QPen(enabled ? withAlpha(accent, 0.5) : palette.cardBorder, 1));
        // Hovering deepens the tint of an enabled button; a disabled one looks the same under the
        // pointer.
        painter.setBrush(enabled ? withAlpha(accent, isHovered() ? 0.16 : 0.1) : withAlpha(palette.hint, 0.08));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        const QFont font = uiFont(14, 500);
        const QString text = QStringLiteral("交换文件");
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        // 24 is the icon's 18 and a gap of 6. In a button 260 wide, a text of 56 puts the icon at
        // 90 and the text at 114.
        const int left = (width() - textWidth - 24) / 2;
        paintIcon(painter, QStringLiteral("assets/icons/diff/swap.svg"), QRect(left, (height() - 18) / 2, 18, 18), accent);
        painter.setFont(font);
        painter.setPen(accent);
        painter.drawText(QRect(left + 24, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }

private:
    FileListPanel* m_panel;
};

// Gives the largest unit that has passed at least once, rounded down. 90 minutes are 5,400,000 ms:
// 0 whole days, 1 whole hour, so "1小时前". Less than a minute gives "0分钟前", as does an invalid time,
// for which msecsTo() answers 0.
QString formatFileAge(const QDateTime& time, const QDateTime& now)
{
    // A time ahead of the clock (a skewed server) reads as now rather than "-5分钟前".
    const qint64 ms = std::max<qint64>(0, time.msecsTo(now));
    if (const qint64 days = ms / 86'400'000; days > 0)
        return QString::number(days) + QStringLiteral("天前");
    if (const qint64 hours = ms / 3'600'000; hours > 0)
        return QString::number(hours) + QStringLiteral("小时前");
    return QString::number(ms / 60'000) + QStringLiteral("分钟前");
}

QString fileIconForLanguage(const QString& language)
{
    // Lowercased first, so "JSON" and "json" share an icon. An empty or unknown language falls
    // through to the general one.
    const QString key = language.toLower();
    if (key == QLatin1String("dart") || key == QLatin1String("python"))
        return QStringLiteral("assets/icons/diff/file_script.svg");
    if (key == QLatin1String("javascript") || key == QLatin1String("typescript"))
        return QStringLiteral("assets/icons/diff/file_code.svg");
    if (key == QLatin1String("json"))
        return QStringLiteral("assets/icons/diff/file_json.svg");
    if (key == QLatin1String("markdown") || key == QLatin1String("md"))
        return QStringLiteral("assets/icons/diff/file_markdown.svg");
    if (key == QLatin1String("html"))
        return QStringLiteral("assets/icons/diff/file_html.svg");
    if (key == QLatin1String("css"))
        return QStringLiteral("assets/icons/diff/file_css.svg");
    return QStringLiteral("assets/icons/diff/file_other.svg");
}

// Packs a file for a drag within this process. The returned object has no owner yet;
// startRowDrag() gives it to the QDrag, which takes it over.
QMimeData* makeDiffFileMimeData(const DiffFileInfo& file)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream stores no field names, so diffFileFromMimeData() has to read the same fields in
    // this same order.
    out << processDragToken() << file.name << file.content << file.language << file.lastModified;
    auto* data = new QMimeData();
    data->setData(kMimeType, bytes);
    return data;
}

// The reverse of makeDiffFileMimeData(). Null data, another format, a truncated stream and a
// foreign token all give nullopt, so the slots have a single test to make.
std::optional<DiffFileInfo> diffFileFromMimeData(const QMimeData* data)
{
    if (!data || !data->hasFormat(kMimeType))
        return std::nullopt;
    QDataStream in(data->data(kMimeType));
    QByteArray token;
    DiffFileInfo file;
    in >> token >> file.name >> file.content >> file.language >> file.lastModified;
    // One check after all five reads is enough, because a failed read leaves its mark in the
    // stream's status. The fields are not used before both tests have passed.
    if (in.status() != QDataStream::Ok || token != processDragToken())
        return std::nullopt;
    return file;
}

// --- panel -----------------------------------------------------------------------------------

FileListPanel::FileListPanel(FileListPanelInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_left(m_inputs.leftFile), m_right(m_inputs.rightFile)
{
    setObjectName(QStringLiteral("fileListPanel"));
    // The order is fixed: refresh() writes into labels, slots and buttons that build() creates.
    build();
    refresh();
}

// Takes the owner's new state without losing a choice the owner has not heard of yet. The slots
// are compared with the previous inputs, not with m_left and m_right: if a tap has just put A at
// the left and the owner still sends an empty slot as before, A stays.
void FileListPanel::setInputs(FileListPanelInputs inputs)
{
    const bool slotsChanged = inputs.leftFile != m_inputs.leftFile || inputs.rightFile != m_inputs.rightFile;
    // Both comparisons need the old inputs and so come before the move. New slots or a new
    // callback alone do not rebuild, which keeps the rows and the scroll position.
    const bool rebuild = inputs.files != m_inputs.files || inputs.dark != m_inputs.dark || inputs.heading != m_inputs.heading;
    m_inputs = std::move(inputs);
    if (slotsChanged) {
        m_left = m_inputs.leftFile;
        m_right = m_inputs.rightFile;
    }
    if (rebuild)
        build();
    refresh();
}

// Throws away all child widgets and makes them anew, since the icons, dividers and label colours
// are fixed when created. Pointers to rows or slots held from before dangle afterwards.
void FileListPanel::build()
{
    // A widget takes a new layout only once the old one is gone. Deleting the layout leaves its
    // widgets alive, so the loop below removes those; on the first build there is nothing to
    // delete.
    delete layout();
    // Direct children are enough, as each takes its own descendants with it; a recursive list
    // would name widgets already deleted. The list is a copy and is not disturbed by the
    // deletions.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    // The rows were deleted just above, so their pointers must not reach refresh().
    m_rows.clear();
    m_emptyState = nullptr;

    const ComparisonPalette& palette = comparisonPalette(m_inputs.dark);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = makeTransparentScrollArea(this);
    scroll->setWidgetResizable(true);
    // With a resizable body this ties the content to the panel's width, so long labels wrap
    // instead of scrolling sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* body = new QWidget();
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // Header: icon and heading, the status line under them, the count chip at the right.
    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    header->addWidget(new SvgIcon(QStringLiteral("assets/icons/diff/panel.svg"), 22, palette.blue, IconBlendMode::srcIn, body),
                      0, Qt::AlignTop);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto* heading = plainLabel(m_inputs.heading, 16, 600, body);
    setTextColour(heading, palette.text);
    titles->addWidget(heading);
    // The status line, the chip and the tip start empty; refresh() gives them their text.
    m_status = plainLabel(QString(), 12, 400, body);
    m_status->setObjectName(QStringLiteral("statusLine"));
    setTextColour(m_status, palette.secondaryText);
    titles->addWidget(m_status);
    header->addLayout(titles, 1);
    m_chip = plainLabel(QString(), 12, 600, body);
    m_chip->setObjectName(QStringLiteral("countChip"));
    m_chip->setWordWrap(false);
    m_chip->setAlignment(Qt::AlignCenter);
    m_chip->setFixedSize(40, 22);
    header->addWidget(m_chip, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* tipBox = new TintBox(body);
    tipBox->fill = withAlpha(palette.blue, 0.08);
    tipBox->border = withAlpha(palette.blue, 0.25);
    auto* tipRow = new QHBoxLayout(tipBox);
    tipRow->setContentsMargins(10, 8, 10, 8);
    tipRow->setSpacing(8);
    tipRow->addWidget(new SvgIcon(QStringLiteral("assets/icons/diff/tip.svg"), 16, palette.blue, IconBlendMode::srcIn, tipBox),
                      0, Qt::AlignTop);
    m_tip = plainLabel(QString(), 12, 400, tipBox);
    setTextColour(m_tip, palette.secondaryText);
    tipRow->addWidget(m_tip, 1);
    m_tipBox = tipBox;
    column->addWidget(tipBox);

    column->addWidget(new Divider(palette.divider, body));
    // Slots, rows and the swap button get the panel as a pointer and the body as parent: they
    // scroll with the body but take the choice and the theme from the panel.
    m_leftSlot = new FileListSlot(this, SlotSide::left);
    m_leftSlot->setParent(body);
    column->addWidget(m_leftSlot);
    m_swap = new SwapButton(this);
    m_swap->setParent(body);
    m_swap->setOnTap([this] { swapFiles(); });
    column->addWidget(m_swap);
    m_rightSlot = new FileListSlot(this, SlotSide::right);
    m_rightSlot->setParent(body);
    column->addWidget(m_rightSlot);
    column->addWidget(new Divider(palette.divider, body));

    // The placeholder and the rows exclude each other, so m_emptyState is set exactly when m_rows
    // is empty.
    if (m_inputs.files.isEmpty()) {
        auto* empty = new QWidget(body);
        empty->setObjectName(QStringLiteral("emptyFileList"));
        auto* emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(0, 24, 0, 24);
        emptyColumn->setSpacing(6);
        emptyColumn->addWidget(new SvgIcon(QStringLiteral("assets/icons/diff/empty_list.svg"), 40, palette.hint,
                                           IconBlendMode::srcIn, empty),
                               0, Qt::AlignHCenter);
        auto* title = plainLabel(QStringLiteral("暂无可对比文件"), 14, 500, empty);
        title->setAlignment(Qt::AlignCenter);
        setTextColour(title, palette.secondaryText);
        emptyColumn->addWidget(title);
        auto* line = plainLabel(QStringLiteral("请添加文件后进行对比"), 12, 400, empty);
        line->setAlignment(Qt::AlignCenter);
        setTextColour(line, palette.hint);
        emptyColumn->addWidget(line);
        m_emptyState = empty;
        column->addWidget(empty);
    } else {
        for (const DiffFileInfo& file : m_inputs.files) {
            auto* row = new FileListRow(this, file);
            row->setParent(body);
            m_rows << row;
            column->addWidget(row);
        }
    }
    // Takes up the spare height, so a short list stays at the top.
    column->addStretch(1);
    // Set last, when the body has its layout, as QScrollArea requires. The scroll area owns the
    // body from here on.
    scroll->setWidget(body);
}

// Brings the existing widgets in line with m_left and m_right without creating any, so it can
// follow each change of the choice.
void FileListPanel::refresh()
{
    const ComparisonPalette& palette = comparisonPalette(m_inputs.dark);
    m_status->setText(statusText());
    const auto tip = tipText();
    // With both slots filled there is no tip and the whole box goes, not just its text.
    m_tipBox->setVisible(tip.has_value());
    m_tip->setText(tip.value_or(QString()));
    m_chip->setText(chipText());
    // The radius is half of the chip's fixed height of 22, which gives it round ends.
    m_chip->setStyleSheet(QStringLiteral("QLabel{color:white;background:%1;border-radius:11px;}").arg(chipColor().name()));
    // swapFiles() makes no check of its own, so the button is where the rule that both slots must
    // be filled is kept for taps.
    const bool canSwap = m_left && m_right;
    m_swap->setEnabled(canSwap);
    m_swap->setToolTip(swapToolTip());
    m_swap->update();
    m_leftSlot->refresh();
    m_rightSlot->refresh();
    // Any row may have gained or lost its mark, so all are repainted.
    for (FileListRow* row : m_rows)
        row->update();
    Q_UNUSED(palette);
}

QString FileListPanel::statusText() const
{
    // Both slots are tested first, so each single test below means that one alone is filled.
    if (m_left && m_right)
        return QStringLiteral("已选择 2 个文件，可以开始对比");
    if (m_left)
        return QStringLiteral("已选择 1 个文件，请选择右侧文件");
    if (m_right)
        return QStringLiteral("已选择 1 个文件，请选择左侧文件");
    return QStringLiteral("请选择要对比的文件");
}

// The absent value tells refresh() to hide the tip box. The other cases follow the same order as
// statusText().
std::optional<QString> FileListPanel::tipText() const
{
    if (m_left && m_right)
        return std::nullopt;
    if (m_left)
        return QStringLiteral("选择右侧文件完成对比设置，或使用交换按钮调整文件位置");
    if (m_right)
        return QStringLiteral("选择左侧文件完成对比设置，或使用交换按钮调整文件位置");
    return QStringLiteral("拖拽文件到选择区域，或从下方列表中点击选择文件开始对比");
}

QColor FileListPanel::chipColor() const
{
    const ComparisonPalette& palette = comparisonPalette(m_inputs.dark);
    return selectedCount() == 2 ? palette.chipComplete : palette.chipPartial;
}

QString FileListPanel::swapToolTip() const
{
    return m_left && m_right ? QStringLiteral("互换左右文件") : QStringLiteral("请选择两个文件后可互换");
}

QWidget* FileListPanel::swapButton() const
{
    return m_swap;
}

std::optional<SlotSide> FileListPanel::markOf(const DiffFileInfo& file) const
{
    // The left slot is asked first, so a file held in both slots is marked as the left one.
    if (sameFile(m_left, file))
        return SlotSide::left;
    if (sameFile(m_right, file))
        return SlotSide::right;
    return std::nullopt;
}

// Fills the left slot first, then the right one; with both full a new file replaces the left. Taps
// on A, B and C in turn give A alone, then A and B, then C and B.
void FileListPanel::selectFile(const DiffFileInfo& file)
{
    // A file already chosen is ignored only while the other slot is filled as well. With one slot
    // filled, tapping its file again puts it in the other, so it is compared with itself.
    if (sameFile(m_left, file) && m_right)
        return;
    if (sameFile(m_right, file) && m_left)
        return;
    if (!m_left || m_right)
        m_left = file;
    else
        m_right = file;
    refresh();
    reportSelection();
}

void FileListPanel::dropFileOnSlot(SlotSide side, const DiffFileInfo& file)
{
    // Reset directly, without setDragOverSide(), because each way out of this method goes through
    // refresh(), which repaints both slots.
    m_dragOver.reset();
    // Moving a file over from the other full slot exchanges the two: with A and B chosen, B
    // dropped on the left gives B and A, not B twice. If the left slot is empty, nothing is
    // swapped and the file ends up on both sides.
    if (side == SlotSide::left && sameFile(m_right, file) && m_left) {
        swapFiles();
        return;
    }
    // The mirror case, for the left file dropped on the right slot.
    if (side == SlotSide::right && sameFile(m_left, file) && m_right) {
        swapFiles();
        return;
    }
    (side == SlotSide::left ? m_left : m_right) = file;
    refresh();
    reportSelection();
}

void FileListPanel::swapFiles()
{
    std::swap(m_left, m_right);
    refresh();
    reportSelection();
}

// Empties one slot and leaves the other where it is: clearing the left of A and B keeps B at the
// right, and the next tap fills the left.
void FileListPanel::clearSlot(SlotSide side)
{
    (side == SlotSide::left ? m_left : m_right).reset();
    refresh();
    reportSelection();
}

void FileListPanel::setDragOverSide(std::optional<SlotSide> side)
{
    // Move events repeat as the pointer travels; this spares a repaint of both slots while the
    // side stays the same.
    if (m_dragOver == side)
        return;
    m_dragOver = side;
    m_leftSlot->refresh();
    m_rightSlot->refresh();
}

// Tells the owner of the choice from the event loop. The owner may answer with setInputs() and so
// with build(), which would otherwise delete the row whose mouse handler is still running. Two
// changes before the loop runs give two reports, both with the final slots.
void FileListPanel::reportSelection()
{
    // After the current frame, with the slots as they are then; a panel gone by then reports nothing.
    QTimer::singleShot(0, this, [this] {
        // Looked up when the report goes out, so a callback replaced by setInputs() in the
        // meantime is the one called.
        if (m_inputs.onFilesSelected)
            m_inputs.onFilesSelected(m_left, m_right);
    });
}

void FileListPanel::startRowDrag(FileListRow* row)
{
    const ComparisonPalette& palette = comparisonPalette(m_inputs.dark);
    // A copy, because the row may be deleted before the drag is over.
    const DiffFileInfo file = row->file();
    // The raised card under the pointer: the file's icon and up to two lines of its name.
    const QFont font = uiFont(13, 500);
    // 24 is the padding of 12 at each side and 28 the icon of 20 with a gap of 8, which is why the
    // text is drawn from 40.
    const int textWidth = FP::kDragCardWidth - 24 - 28;
    const QStringList lines = wrappedLines(file.name, font, textWidth, 2);
    // At a line height of 18, two lines give 36 + 24 = 60, while one line gives 42 and is raised
    // to 48.
    const int height = std::max(48, int(lines.size()) * QFontMetrics(font).height() + 24);
    const double ratio = devicePixelRatioF();
    // The pixmap is allocated in device pixels; once the ratio is set on it, the painting below
    // works in logical units.
    QPixmap card(QSize(FP::kDragCardWidth, height) * ratio);
    card.setDevicePixelRatio(ratio);
    card.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the drag.
        QPainter painter(&card);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette.blue, 1));
        painter.setBrush(palette.card);
        painter.drawRoundedRect(QRectF(0.5, 0.5, FP::kDragCardWidth - 1, height - 1), 10, 10);
        paintIcon(painter, fileIconForLanguage(file.language), QRect(12, (height - 20) / 2, 20, 20), palette.blue);
        const int textTop = (height - int(lines.size()) * QFontMetrics(font).height()) / 2;
        drawLines(painter, lines, font, palette.text, QPoint(40, textTop), textWidth);
    }
    // exec() runs an event loop in which a rebuild can delete the row, so the pointer is checked
    // before the placeholder is taken back.
    QPointer<FileListRow> guard(row);
    row->setPlaceholder(true);
    auto* drag = new QDrag(this);
    // The QDrag takes ownership of the mime data.
    drag->setMimeData(makeDiffFileMimeData(file));
    drag->setPixmap(card);
    drag->setHotSpot(QPoint(FP::kDragCardWidth / 2, height / 2));
    // Returns when the drag has ended; a slot's drop handler has run by then.
    drag->exec(Qt::CopyAction);
    if (guard)
        guard->setPlaceholder(false);
    // Clears the highlight after a cancelled drag as well; after a drop it is already gone.
    setDragOverSide(std::nullopt);
}

void FileListPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ComparisonPalette& palette = comparisonPalette(m_inputs.dark);
    painter.fillRect(rect(), palette.background);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), palette.divider);
}

// --- slot ------------------------------------------------------------------------------------

FileListSlot::FileListSlot(FileListPanel* panel, SlotSide side) : m_panel(panel), m_side(side)
{
    setObjectName(side == SlotSide::left ? QStringLiteral("leftSlot") : QStringLiteral("rightSlot"));
    setFixedHeight(FP::kSlotHeight);
    // Without this Qt sends the slot no drag or drop events.
    setAcceptDrops(true);
    const ComparisonPalette& palette = comparisonPalette(panel->isDark());
    m_clear = TinyIconButton(QStringLiteral("assets/icons/diff/clear.svg"), [this] { m_panel->clearSlot(m_side); }, this);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    Q_UNUSED(palette);
}

// A slot stores no file: it looks its side up in the panel each time, so the two cannot disagree.
// The reference is to the panel's own value and changes with it.
const std::optional<DiffFileInfo>& FileListSlot::file() const
{
    return m_side == SlotSide::left ? m_panel->leftFile() : m_panel->rightFile();
}

void FileListSlot::refresh()
{
    m_clear->setVisible(file().has_value());
    update();
}

void FileListSlot::resizeEvent(QResizeEvent*)
{
    // The clear button is in no layout, so it is put 12 from the top and right edges whenever the
    // slot's width changes.
    m_clear->move(width() - 12 - m_clear->width(), 12);
}

// The texts paintEvent() draws, which has its own copy of the two hints; a change of wording has
// to be made in both places.
QStringList FileListSlot::shownTexts() const
{
    if (!file())
        return {QStringLiteral("拖拽文件到此处"), QStringLiteral("或从下方列表中选择")};
    return {sideText(m_side), file()->name, formatFileAge(file()->lastModified)};
}

QColor FileListSlot::borderColor() const
{
    const ComparisonPalette& palette = comparisonPalette(m_panel->isDark());
    // A drag over the slot outranks its content, so a filled slot shows the drop colour as well.
    if (m_panel->dragOverSide() == m_side)
        return palette.dropTarget;
    return file() ? palette.filledSlotBorder : palette.cardBorder;
}

int FileListSlot::borderWidth() const
{
    return m_panel->dragOverSide() == m_side ? 2 : 1;
}

void FileListSlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ComparisonPalette& palette = comparisonPalette(m_panel->isDark());
    // The pen is centred on its path, so half its width is kept clear: a border of 2 is inset by 1
    // and stays whole inside the widget.
    const double inset = borderWidth() / 2.0;
    // The dashes mark an empty slot with nothing dragged over it; otherwise the line is solid.
    painter.setPen(QPen(borderColor(), borderWidth(), file() || m_panel->dragOverSide() == m_side ? Qt::SolidLine : Qt::DashLine));
    QColor fill = palette.card;
    if (m_panel->dragOverSide() == m_side)
        fill = withAlpha(palette.dropTarget, 0.08);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 12, 12);

    const QColor accent = sideColour(m_side, palette);
    if (!file()) {
        paintIcon(painter, QStringLiteral("assets/icons/diff/drop.svg"), QRect(width() / 2 - 16, 36, 32, 32), palette.hint);
        painter.setFont(uiFont(14, 500));
        painter.setPen(palette.secondaryText);
        painter.drawText(QRect(0, 80, width(), 22), Qt::AlignCenter, QStringLiteral("拖拽文件到此处"));
        painter.setFont(uiFont(12));
        painter.setPen(palette.hint);
        painter.drawText(QRect(0, 104, width(), 20), Qt::AlignCenter, QStringLiteral("或从下方列表中选择"));
        return;
    }
    paintChip(painter, sideText(m_side), accent, QPoint(12, 12), 12, sideIcon(m_side));
    paintIcon(painter, fileIconForLanguage(file()->language), QRect(14, 46, 24, 24), accent);
    const QFont nameFont = uiFont(13, 600);
    // The margin of 14, the icon's 24 and a gap of 10 add up to the 48 where the name starts, and
    // the last 14 is the right margin. A slot 300 wide leaves 238.
    const int textWidth = width() - 14 - 24 - 10 - 14;
    drawLines(painter, wrappedLines(file()->name, nameFont, textWidth, 4), nameFont, palette.text, QPoint(48, 46), textWidth);
    painter.setFont(uiFont(11));
    painter.setPen(palette.secondaryText);
    painter.drawText(QRect(48, height() - 28, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, formatFileAge(file()->lastModified));
}

void FileListSlot::dragEnterEvent(QDragEnterEvent* event)
{
    // The data is unpacked in full just to decide, so a drag that could not be dropped is refused
    // on entry and the slot does not light up.
    if (!diffFileFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_panel->setDragOverSide(m_side);
}

void FileListSlot::dragMoveEvent(QDragMoveEvent* event)
{
    if (!diffFileFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Costs nothing while the side is unchanged, as setDragOverSide() returns early.
    m_panel->setDragOverSide(m_side);
}

void FileListSlot::dragLeaveEvent(QDragLeaveEvent*)
{
    m_panel->setDragOverSide(std::nullopt);
}

void FileListSlot::dropEvent(QDropEvent* event)
{
    // Unpacked afresh, since the earlier handlers keep nothing of the file.
    const auto dropped = diffFileFromMimeData(event->mimeData());
    if (!dropped) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Qt sends no leave event after a drop, so dropFileOnSlot() is what removes the highlight.
    m_panel->dropFileOnSlot(m_side, *dropped);
}

// --- row -------------------------------------------------------------------------------------

FileListRow::FileListRow(FileListPanel* panel, DiffFileInfo file) : m_panel(panel), m_file(std::move(file))
{
    setObjectName(QStringLiteral("fileRow"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize FileListRow::sizeHint() const
{
    if (m_placeholder)
        return {200, FP::kDragPlaceholderHeight};
    // Room for two lines of name whatever its length, so the rows are equally high. The 600 weight
    // is the one marked rows use, so a mark does not change the height. A line of 18 gives 36 + 22
    // + 16 = 74; a line of 12 gives 62 and is raised to 64.
    const int lineHeight = QFontMetrics(uiFont(13, 600)).height();
    return {200, std::max(64, 2 * lineHeight + 22 + 16)};
}

void FileListRow::setPlaceholder(bool placeholder)
{
    // The flag goes first, because sizeHint() reads it to choose the height.
    m_placeholder = placeholder;
    setFixedHeight(sizeHint().height());
    update();
}

QString FileListRow::trailingText() const
{
    if (const auto side = m_panel->markOf(m_file))
        return sideText(*side);
    return QStringLiteral("点击选择");
}

void FileListRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ComparisonPalette& palette = comparisonPalette(m_panel->isDark());
    // While its file is being dragged the row is just a filled box of the placeholder's height.
    if (m_placeholder) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.placeholder);
        painter.drawRoundedRect(rect(), 10, 10);
        return;
    }
    const auto mark = m_panel->markOf(m_file);
    const QColor accent = mark ? sideColour(*mark, palette) : palette.blue;
    painter.setPen(QPen(mark ? accent : palette.cardBorder, 1));
    painter.setBrush(mark ? withAlpha(accent, 0.08) : palette.card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QRect iconBox(10, (height() - FP::kRowIcon) / 2, FP::kRowIcon, FP::kRowIcon);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(mark ? accent : palette.blue, 0.12));
    painter.drawRoundedRect(iconBox, 8, 8);
    paintIcon(painter, fileIconForLanguage(m_file.language), iconBox.adjusted(7, 7, -7, -7), mark ? accent : palette.blue);

    const QString trailing = trailingText();
    const QFont chipFont = uiFont(11, 500);
    // Must match the width paintChip() arrives at: 12 of padding and, for a marked row, 16 for the
    // icon and its gap. It is needed before the chip is drawn because the name gets the space left
    // over.
    const int trailingWidth = QFontMetrics(chipFont).horizontalAdvance(trailing) + 12 + (mark ? 16 : 0);
    const int textLeft = iconBox.right() + 10;
    // 18 is the margin of 10 to the right of the chip and a gap of 8 before it.
    const int textWidth = width() - textLeft - trailingWidth - 18;
    const QFont nameFont = uiFont(13, mark ? 600 : 400);
    const QStringList lines = wrappedLines(m_file.name, nameFont, textWidth, 2);
    const int nameHeight = int(lines.size()) * QFontMetrics(nameFont).height();
    // Centres the name and the age chip as one block; 22 stands for the chip with the gap of 4
    // above it, the same figure sizeHint() allows.
    const int top = (height() - nameHeight - 22) / 2;
    drawLines(painter, lines, nameFont, palette.text, QPoint(textLeft, top), textWidth);
    paintChip(painter, formatFileAge(m_file.lastModified), palette.secondaryText, QPoint(textLeft, top + nameHeight + 4), 10);

    const QFontMetrics chipMetrics(chipFont);
    // The 4 is the height paintChip() adds to the font's, so the chip sits in the middle of the
    // row.
    const QPoint chipAt(width() - 10 - trailingWidth, (height() - chipMetrics.height() - 4) / 2);
    if (mark)
        paintChip(painter, trailing, accent, chipAt, 11, sideIcon(*mark));
    else
        paintChip(painter, trailing, palette.hint, chipAt, 11);
}

void FileListRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press alone does nothing yet: mouseMoveEvent() may turn it into a drag,
    // mouseReleaseEvent() into a tap.
    m_pressed = true;
    m_pressAt = event->position().toPoint();
}

void FileListRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    // Small movements of the hand stay below the platform's drag distance, so the press can still
    // end as a tap.
    if ((event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag starts, so a release that arrives afterwards does not count as a tap
    // too.
    m_pressed = false;
    // Nothing of the row may be touched after this call, as a rebuild during the drag can have
    // deleted it.
    m_panel->startRowDrag(this);
}

void FileListRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs its press on this row and its release inside it; sliding off before letting go
    // cancels it. Worked out before m_pressed is reset.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap)
        m_panel->selectFile(m_file);
}

} // namespace ltt::diff

#include "moc_file_list_panel.cpp"
