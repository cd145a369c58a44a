/*
 * Shows the text box of a post's description or note and floats lists of users and topics under
 * it. Each edit or caret move goes to PublishContentIIState with the whole text and the caret;
 * when that state announces new suggestions the lists are rebuilt, and a pick or a sticker comes
 * back as a complete new text through replaceText. Writes made by code raise m_writing, so the
 * state does not hear their half-done steps. The reset and the sticker dialog are coroutines that
 * check after their wait whether the field still exists.
 */
#include "publish/settings/special_content_field.h"

#include "core/logging.h"
#include "core/translator.h"
#include "editor/convert/platform_converters.h"
#include "editor/platform_emoji.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/plain_text_length_limit.h"
#include "kit/scroll_frame.h"
#include "kit/theme.h"
#include "publish/controls/control_metrics.h"
#include "publish/settings/content_field_lookups.h"
#include "publish/settings/suggestion_list.h"
#include "publish/state/platform_text.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

#include <exception>

namespace ltt::publish {

namespace {

// Some of these numbers work in pairs: the hint height sets both where the hint is painted and how
// much room the text leaves for it, and the sticker columns and cell size give the width of the
// sticker dialog.
struct ContentFieldMetrics {
    static constexpr int kHeaderWidth = 72;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kGap = 6;
    static constexpr int kVisibleLines = 4;
    static constexpr double kRadius = 4;
    static constexpr double kHintSize = 12;
    static constexpr int kHintHeight = 18;
    static constexpr int kStickerColumns = 12;
    static constexpr int kStickerGridHeight = 250;
    static constexpr int kStickerCell = 36;
    static constexpr int kStickerImage = 28;
};

// The one test that splits the note field from the description fields. The other platforms share a
// branch and get their box size, hint, length limit and suggestion keys from the variant.
bool isXhs(const ContentFieldVariant& variant)
{
    return variant.platform == ContentFieldPlatform::xiaohongshu;
}

// A view without a document counts as an empty one, so a reset can still run on it.
QString viewContentOf(const workspace::ViewEntity& view)
{
    return view.content.value_or(QString());
}

// The outlined box around the text, with the variant's hint on its bottom edge.
class ContentBox : public QWidget {
public:
    ContentBox(QString hint, QWidget* parent) : QWidget(parent), m_hint(std::move(hint)) {}
    void setFocused(bool focused)
    {
        m_focused = focused;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& colors = appColors();
        p.setPen(QPen(m_focused ? colors.primary : colors.border, 1));
        p.setBrush(applicationTheme().inputFill);
        // The half pixel on each side centres the one pixel wide pen on a pixel row, which keeps
        // the outline sharp and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ContentFieldMetrics::kRadius, ContentFieldMetrics::kRadius);
        if (m_hint.isEmpty())
            return;
        p.setFont(uiFont(ContentFieldMetrics::kHintSize));
        p.setPen(colors.hint);
        // The hint sits 4 pixels above the bottom edge: in a box 100 high it covers 78 to 96. The
        // layout's bottom margin of 4 + 18 = 22 ends the text at 78, so the two do not overlap.
        p.drawText(QRect(10, height() - ContentFieldMetrics::kHintHeight - 4, width() - 20, ContentFieldMetrics::kHintHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, m_hint);
    }

private:
    QString m_hint;
    bool m_focused = false;
};

// One sticker of the grid: its picture, the name without its marker letter as tooltip.
class StickerCell : public QWidget {
public:
    // The object name is what XhsStickerGrid::cells looks for, as the class has no meta-object of
    // its own to search by. The hover attribute brings the repaint on entering and leaving that
    // the underMouse background needs.
    StickerCell(const QString& name, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_image(QStringLiteral(":/") + editor::platformEmojiImagePath(name)), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("stickerCell"));
        setProperty("stickerName", name);
        setToolTip(xhsStickerTooltip(name));
        setFixedSize(ContentFieldMetrics::kStickerCell, ContentFieldMetrics::kStickerCell);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(appColors().hover);
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        const int side = ContentFieldMetrics::kStickerImage;
        p.drawImage(QRect((width() - side) / 2, (height() - side) / 2, side, side), m_image);
    }
    // QWidget's own handler would ignore the press and pass it to the parent. Left accepted here,
    // it makes this cell the one that gets the release.
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (m_onTap)
            m_onTap();
    }

private:
    QImage m_image;
    std::function<void()> m_onTap;
};

} // namespace

XhsStickerGrid::XhsStickerGrid(std::function<void(const QString&)> onPick, QWidget* parent)
    : QWidget(parent), m_onPick(std::move(onPick))
{
    auto* scroll = makeTransparentScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    body->setAutoFillBackground(false);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    const QStringList& names = editor::platformEmojiCodes();
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        // Cells fill row by row: with 12 columns, index 25 lands in row 2, column 1, both counted
        // from zero.
        grid->addWidget(new StickerCell(name, [this, name] {
                            if (m_onPick)
                                m_onPick(name);
                        },
                                        body),
                        i / ContentFieldMetrics::kStickerColumns, i % ContentFieldMetrics::kStickerColumns);
    }
    scroll->setWidget(body);
    scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    // This gives 12 * (36 + 4) + 8 = 488 pixels. The cells and the 11 gaps between them take 476,
    // which leaves 12 beside them.
    const int width = ContentFieldMetrics::kStickerColumns * (ContentFieldMetrics::kStickerCell + 4);
    setFixedSize(width + 8, ContentFieldMetrics::kStickerGridHeight);
}

QList<QWidget*> XhsStickerGrid::cells() const
{
    QList<QWidget*> found;
    for (QWidget* cell : findChildren<QWidget*>(QStringLiteral("stickerCell")))
        found << cell;
    return found;
}

// m_settings is declared before m_variant, so the platform is read from the settings already moved
// in. m_variant is a reference, so the variant it names has to live as long as the field.
SpecialContentField::SpecialContentField(SpecialContentFieldSettings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_variant(contentFieldVariant(m_settings.platform))
{
    ContentFieldLookups lookups = m_settings.lookups
        ? *m_settings.lookups
        : contentFieldLookupsFor(m_settings.platform, m_settings.post, m_settings.view);
    m_state = new PublishContentIIState(m_variant, m_settings.post, m_settings.send, std::move(lookups), this);
    setFixedWidth(m_variant.box.width());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ContentFieldMetrics::kGap);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(2);
    AppText::Options captionLook;
    captionLook.fontSize = ControlMetrics::kCaptionFontSize;
    const QString title = translate(isXhs(m_variant) ? QStringLiteral("platform.publish.xhs.content")
                                                     : QStringLiteral("platform.publish.general.specialContent"));
    headerRow->addWidget(new AppText(title, captionLook, header));
    AppIconButton::Options resetLook;
    resetLook.iconSize = 14;
    resetLook.tooltip = translate(isXhs(m_variant) ? QStringLiteral("platform.publish.general.contentResetHintText")
                                                   : QStringLiteral("platform.publish.general.specialContentResetHint"));
    m_reset = new AppIconButton(16, QStringLiteral("assets/icons/16x/restore.svg"), [this] { resetContent(); }, resetLook, header);
    headerRow->addWidget(m_reset);
    headerRow->addStretch();
    header->setFixedHeight(ContentFieldMetrics::kHeaderHeight);
    if (!isXhs(m_variant))
        header->setFixedWidth(ContentFieldMetrics::kHeaderWidth);
    column->addWidget(header);

    auto* box = new ContentBox(isXhs(m_variant) ? QString() : m_variant.variantHint, this);
    auto* boxColumn = new QVBoxLayout(box);
    const int hintRoom = isXhs(m_variant) ? 0 : ContentFieldMetrics::kHintHeight;
    boxColumn->setContentsMargins(6, 4, 6, 4 + hintRoom);
    m_edit = new QPlainTextEdit(box);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setFont(uiFont(14));
    m_edit->setPlaceholderText(translate(isXhs(m_variant) ? QStringLiteral("platform.publish.xhs.contentHintText")
                                                          : QStringLiteral("platform.publish.general.specialContentTextHint")));
    // Tab moves on to the next control instead of typing a tab character, and leaving the box this
    // way also hands the text to the state.
    m_edit->setTabChangesFocus(true);
    // The saved text goes in before the limit is installed and the signals are connected, so
    // loading it is not reported as typing.
    m_edit->setPlainText(m_state->savedText());
    m_edit->installEventFilter(this);
    boxColumn->addWidget(m_edit);
    // The text colour is written into the style sheet as a fixed value, so the sheet has to be
    // built again at each theme change.
    const auto restyle = [this] {
        m_edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }").arg(appColors().text.name()));
    };
    restyle();
    onThemeChanged(this, restyle);
    const int lineHeight = QFontMetrics(m_edit->font()).lineSpacing();
    // The height of the whole box. The note field gives it what is left after the header, the
    // sticker row and three gaps, 20 + 20 + 18 = 58 pixels. The others count text lines: a line
    // height of 20 gives 4 * 20 + 10 = 90, and the editor then gets 90 - 8 - 18 = 64 once margins
    // and hint are taken off. Two lines are the least in either case.
    const int editHeight = isXhs(m_variant) ? m_variant.box.height() - ContentFieldMetrics::kHeaderHeight - 3 * ContentFieldMetrics::kGap
                                                  - ContentFieldMetrics::kHeaderHeight
                                            : ContentFieldMetrics::kVisibleLines * lineHeight + 10;
    m_edit->setFixedHeight(std::max(editHeight - 8 - hintRoom, 2 * lineHeight));
    column->addWidget(box);

    if (isXhs(m_variant)) {
        auto* hintRow = new QHBoxLayout();
        hintRow->setContentsMargins(0, 0, 0, 0);
        AppText::Options hintLook;
        hintLook.fontSize = ContentFieldMetrics::kHintSize;
        auto* hint = new AppText(translate(QStringLiteral("platform.publish.xhs.topicAtsHintText")), hintLook, this);
        const auto recolour = [hint] { hint->setColor(appColors().hint); };
        recolour();
        onThemeChanged(hint, recolour);
        hintRow->addWidget(hint, 1);
        AppIconButton::Options stickerLook;
        stickerLook.iconSize = 16;
        stickerLook.tooltip = translate(QStringLiteral("platform.publish.xhs.sticker"));
        m_sticker = new AppIconButton(20, QStringLiteral("assets/icons/16x/emoji.svg"), [this] { openStickerDialog(); }, stickerLook, this);
        hintRow->addWidget(m_sticker);
        column->addLayout(hintRow);
    }

    // Holds the suggestion lists as strips one pixel high. The visible cards float in the window's
    // overlay, so this slot mostly gives them their place and width.
    m_listSlot = new QWidget(this);
    auto* lists = new QVBoxLayout(m_listSlot);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(0);
    m_listSlot->setFixedWidth(m_variant.box.width());
    column->addWidget(m_listSlot);
    column->addStretch();
    // The height is fixed while the slot is still empty, so a strip that appears later does not
    // resize the panel. The size hint wins when the variant's box is too low for the contents.
    if (!isXhs(m_variant))
        setFixedHeight(std::max(m_variant.box.height(), sizeHint().height()));

    // Before the field's own listener: what it hears is the text the limit kept. A description
    // longer than the limit (the work's whole text) stays whole.
    m_limit = PlainTextLengthLimit::install(m_edit, m_variant.maxLength);
    // One keystroke can raise both this signal and the caret's, so the state may be told the same
    // text and caret twice. While m_writing is set, replaceText or resetContent reports the result
    // itself.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_writing)
            m_state->textOrCaretChanged(text(), caret());
    });
    connect(m_edit, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!m_writing)
            m_state->textOrCaretChanged(text(), caret());
    });
    connect(m_state, &PublishContentIIState::suggestionsChanged, this, &SpecialContentField::rebuildSuggestionLists);
}

// The state is a child object and is deleted after this body, so it is closed here while the
// field's own members still exist.
SpecialContentField::~SpecialContentField()
{
    m_state->close();
}

void SpecialContentField::setPendingPost(const PendingPost& post)
{
    m_settings.post = post;
    m_state->setPendingPost(post);
}

QString SpecialContentField::text() const
{
    return m_edit->toPlainText();
}

// Counted in UTF-16 units like the size of text(), so the two can be used together; an emoji
// outside the basic plane counts as two.
int SpecialContentField::caret() const
{
    return m_edit->textCursor().position();
}

// QTextCursor ignores a position outside the document, so the value is clamped first: in a text of
// 5 units, 9 becomes 5 and -1 becomes 0.
void SpecialContentField::setCaret(int caret)
{
    QTextCursor cursor = m_edit->textCursor();
    cursor.setPosition(std::clamp(caret, 0, int(text().size())));
    m_edit->setTextCursor(cursor);
}

// Watches the editor without consuming anything, so it still handles its own focus events. A
// FocusOut counts whatever its reason, and it is the moment the typed text is handed over. The box
// is found with dynamic_cast because ContentBox has no Q_OBJECT for qobject_cast.
bool SpecialContentField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusOut) {
            if (auto* box = dynamic_cast<ContentBox*>(m_edit->parentWidget()))
                box->setFocused(false);
            m_state->focusLost(text());
        } else if (event->type() == QEvent::FocusIn) {
            if (auto* box = dynamic_cast<ContentBox*>(m_edit->parentWidget()))
                box->setFocused(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Setting a plain text puts the caret at the start, so the caret has to follow the text. Both
// steps run with m_writing set and are then reported once; otherwise the state would see the new
// text with the caret at 0 and could judge the wrong word. The focus returns to the box last, so
// the user can go on typing.
void SpecialContentField::replaceText(const TextWithCaret& written)
{
    m_writing = true;
    m_limit->setPlainText(written.text);
    setCaret(written.caret);
    m_writing = false;
    m_state->textOrCaretChanged(written.text, written.caret);
    m_edit->setFocus();
}

// The state works out the new text from the entry, the current text and the caret. When it gives
// none, the box stays as it is.
void SpecialContentField::pickSuggestion(SuggestionKind kind, const Json& entry)
{
    if (const std::optional<TextWithCaret> written = m_state->pick(kind, entry, text(), caret()))
        replaceText(*written);
}

void SpecialContentField::insertSticker(const QString& name)
{
    replaceText(insertXhsSticker(text(), caret(), name));
}

// Converts the view's document with the converter of the variant and puts the result in the box
// with the caret at its end. A failed conversion is logged and leaves the text alone, and
// resetFinished is not emitted. The converters are static because the conversion refers to them
// across the wait.
QCoro::Task<> SpecialContentField::resetContent()
{
    static const convert::VideoDescriptionConverter videoConverter;
    static const convert::XiaohongshuTextConverter noteConverter;
    const convert::PlatformContentConverter& converter = isXhs(m_variant)
        ? static_cast<const convert::PlatformContentConverter&>(noteConverter)
        : static_cast<const convert::PlatformContentConverter&>(videoConverter);
    QPointer<SpecialContentField> self(this);
    QString converted;
    try {
        auto converting = convertDocumentToPlatformText(viewContentOf(m_settings.view), converter);
        converted = co_await std::move(converting);
    } catch (const std::exception& error) {
        logError(QStringLiteral("PublishContentIIState: the document could not be converted"), error);
        co_return;
    }
    // The field may have been deleted during the wait, so none of its members are used before this
    // check.
    if (!self)
        co_return;
    m_writing = true;
    m_edit->setPlainText(converted);
    setCaret(int(converted.size()));
    m_writing = false;
    m_state->resetTo(converted);
    Q_EMIT resetFinished();
}

// The grid's callback is made before the dialog that it has to close, so both share a slot that is
// filled once the dialog exists. The chosen name is shared in the same way and outlives the grid.
// An empty name means that the dialog was closed without a choice.
QCoro::Task<> SpecialContentField::openStickerDialog()
{
    QPointer<SpecialContentField> self(this);
    const int at = caret();
    auto chosen = std::make_shared<QString>();
    auto panel = std::make_shared<QPointer<QWidget>>();
    auto* grid = new XhsStickerGrid([chosen, panel](const QString& name) {
        *chosen = name;
        if (*panel)
            closeModalPanel(*panel);
    });
    auto* dialog = new DialogPanel(grid);
    *panel = dialog;
    auto showing = showModalPanel(dialog, this);
    co_await std::move(showing);
    if (!self || chosen->isEmpty())
        co_return;
    // insertSticker asks for the current caret, so it is first put back where it stood when the
    // dialog opened.
    setCaret(at);
    insertSticker(*chosen);
}

// Drops both lists and builds new ones from the state's current suggestions, topics above
// mentions. A pick can lead here from a click inside one of the old lists, so they are closed and
// hidden at once but deleted later, when that click has been handled.
void SpecialContentField::rebuildSuggestionLists()
{
    for (QPointer<SuggestionList>* list : {&m_topicList, &m_mentionList}) {
        if (*list) {
            (*list)->removeSuggestionOverlay();
            (*list)->hide();
            (*list)->deleteLater();
            *list = nullptr;
        }
    }
    const QString trailing = translate(QStringLiteral("platform.publish.xhs.topicTrailing2"));
    for (SuggestionKind kind : {SuggestionKind::topic, SuggestionKind::mention}) {
        const Json& items = m_state->suggestions(kind);
        // A kind without suggestions gets no list, and its pointer stays null, which is what
        // suggestionList then returns.
        if (!items.is_array() || items.empty())
            continue;
        const SuggestionKeys& keys = kind == SuggestionKind::mention ? m_variant.mentions : m_variant.topics;
        SuggestionListSettings list;
        list.items = items;
        list.titleKey = QString::fromLatin1(keys.title);
        list.subtitleKey = QString::fromLatin1(keys.subtitle);
        list.avatarKey = QString::fromLatin1(keys.avatar);
        // Ends up behind the subtitle of each topic row; mentions show their subtitle alone.
        list.trailingText = kind == SuggestionKind::topic ? trailing : QString();
        QPointer<SpecialContentField> self(this);
        list.onPick = [self, kind](const Json& item) {
            if (self)
                self->pickSuggestion(kind, item);
        };
        auto* made = new SuggestionList(std::move(list), m_listSlot);
        m_listSlot->layout()->addWidget(made);
        (kind == SuggestionKind::mention ? m_mentionList : m_topicList) = made;
        // Showing the strip is what opens its card: the list's showEvent schedules that for the
        // next turn of the event loop.
        made->show();
    }
}

SuggestionList* SpecialContentField::suggestionList(SuggestionKind kind) const
{
    return kind == SuggestionKind::mention ? m_mentionList.data() : m_topicList.data();
}

} // namespace ltt::publish

#include "moc_special_content_field.cpp"
