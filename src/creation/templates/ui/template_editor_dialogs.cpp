/*
 * Supplies the dialogs of the template editor and the small widgets they are made of.
 * TemplateDialogFrame draws the rounded surface, heads it with a title and works out a height; the
 * dialogs fill its body. They report back in different ways: the key point form stores a draft
 * that showKeyPointDialog() reads when the panel closes, the icon picker calls back with the
 * choice, and the AI dialog writes straight into the caller's text field. TemplateChipFlow wraps
 * chips into rows and serves the keyword list, which is rebuilt from m_keywords after each change.
 */
#include "creation/templates/ui/template_editor_dialogs.h"

#include "creation/templates/ui/template_editor_metrics.h"
#include "creation/templates/ui/template_text_input.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/painting.h"
#include "kit/rounded_panel.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace ltt::templates {

namespace {

using TEM = TemplateEditorMetrics;

AppText* dialogHeading(const QString& text, QWidget* parent)
{
    AppTextOptions look;
    look.fontSize = 18;
    look.fontWeight = 600;
    return new AppText(text, look, parent);
}

// A tap target that shows one emoji of the picker.
class EmojiChoice : public QWidget {
public:
    EmojiChoice(QString emoji, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_emoji(std::move(emoji)), m_onTap(std::move(onTap))
    {
        setFixedSize(34, 34);
        setClickCursor(this);
        // Makes Qt repaint the widget when the pointer enters or leaves, which the underMouse()
        // test in paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
        setToolTip(m_emoji);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(appColors().hover);
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        p.setFont(uiFont(22));
        p.setPen(appColors().text);
        p.drawText(rect(), Qt::AlignCenter, m_emoji);
    }
    // A release outside the cell, after dragging off it, picks nothing.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    QString m_emoji;
    std::function<void()> m_onTap;
};

} // namespace

// The number of rows depends on the width, so the size policy has to announce height-for-width;
// otherwise a parent layout would not ask heightForWidth().
TemplateChipFlow::TemplateChipFlow(int spacing, QWidget* parent) : QWidget(parent), m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Deletion is deferred because the call can come from the delete button of one of these very
// chips, by way of KeyPointDialog::showKeywords(). Hiding them takes them off the screen at once,
// before the event loop deletes them.
void TemplateChipFlow::clear()
{
    for (QWidget* chip : std::as_const(m_chips))
        chip->deleteLater();
    for (QWidget* chip : std::as_const(m_chips))
        chip->hide();
    m_chips.clear();
    updateGeometry();
}

void TemplateChipFlow::add(QWidget* chip)
{
    chip->setParent(this);
    // A child added to a parent that is already visible stays hidden until it is shown.
    chip->show();
    m_chips.append(chip);
    // Placed for the current width right away; updateGeometry() then makes the parent layout ask
    // for the new height, which may lead to a resize and another placing.
    place(width(), true);
    updateGeometry();
}

// One routine both measures and places, so the reported height cannot differ from the real layout.
// Example: width 100, spacing 8 and three chips of 40 x 26. The second starts at 48 and ends at
// 88; the third would start at 96 and end at 136, so it wraps to y = 34, and the height is 34 + 26
// = 60. Without chips the height is 0.
int TemplateChipFlow::place(int width, bool apply)
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QWidget* chip : std::as_const(m_chips)) {
        // A chip wider than the row is cut to the row's width; the lower bound of 1 keeps the size
        // valid while the flow has no width yet.
        const QSize size = chip->sizeHint().boundedTo(QSize(qMax(1, width), 1000));
        // The x > 0 test keeps a chip that fills the row at the row's start instead of leaving an
        // empty row above it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + m_spacing;
            rowHeight = 0;
        }
        if (apply)
            chip->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_spacing;
        rowHeight = qMax(rowHeight, size.height());
    }
    return m_chips.isEmpty() ? 0 : y + rowHeight;
}

int TemplateChipFlow::heightForWidth(int width) const
{
    // With `apply` false nothing is moved, so casting away const changes no state.
    return const_cast<TemplateChipFlow*>(this)->place(width, false);
}

QSize TemplateChipFlow::sizeHint() const
{
    return QSize(300, heightForWidth(300));
}

QSize TemplateChipFlow::minimumSizeHint() const
{
    // Before the first layout the width can be tiny, which would put each chip on its own row and
    // ask for far too much height; measuring at 100 or more avoids that.
    return QSize(0, heightForWidth(qMax(width(), 100)));
}

void TemplateChipFlow::resizeEvent(QResizeEvent*)
{
    place(width(), true);
}

// `onDelete` decides whether there is a delete button, and `onTap` whether the chip shows the
// click cursor. `leading` may be null; otherwise the chip becomes its parent.
TemplateChip::TemplateChip(const QString& text, std::function<void()> onTap, std::function<void()> onDelete,
                           QWidget* leading, QWidget* parent)
    : QWidget(parent), m_text(text), m_onTap(std::move(onTap))
{
    auto* row = new QHBoxLayout(this);
    // The button brings its own space, so the right margin shrinks to 6 beside it. `onDelete` has
    // to be tested here and below before it is moved into the button.
    row->setContentsMargins(12, 6, onDelete ? 6 : 12, 6);
    row->setSpacing(6);
    if (leading) {
        leading->setParent(this);
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    AppTextOptions look;
    look.fontSize = 13;
    row->addWidget(new AppText(text, look, this), 0, Qt::AlignVCenter);
    if (onDelete) {
        AppIconButtonOptions o;
        o.iconSize = 12;
        o.tooltip = QStringLiteral("删除");
        m_delete = new AppIconButton(18, QStringLiteral("assets/icons/16x/close.svg"), std::move(onDelete), o, this);
        row->addWidget(m_delete, 0, Qt::AlignVCenter);
    }
    if (m_onTap)
        setClickCursor(this);
}

void TemplateChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(withAlpha(appColors().primary, 0.06));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height gives round ends: a chip 30 px high has a box of 29 and a radius
    // of 14.5.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

void TemplateChip::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
        m_onTap();
}

// The width is fixed and sizeHint() settles the height. Subclasses put their own layout on body(),
// which takes the space left under the title.
TemplateDialogFrame::TemplateDialogFrame(const QString& title, int width, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    column->addWidget(dialogHeading(title, this));
    m_body = new QWidget(this);
    column->addWidget(m_body, 1);
}

// A scroll frame's own hint can be smaller than its content, so the difference is added to let the
// dialog grow before it scrolls. With a layout hint of 400, a frame hint of 150 and content of
// 500, the result is 400 + 350 = 750. A height share of 0.5 in a window 800 px high then caps it
// at 400, and the content scrolls.
QSize TemplateDialogFrame::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    hint.setWidth(width());
    if (m_scroll && m_scrolled)
        hint.rheight() += qMax(0, m_scrolled->sizeHint().height() - m_scroll->sizeHint().height());
    // Without a parent, window() is the dialog itself and its own height would limit it, so the
    // cap waits until the dialog sits in a panel.
    if (m_heightShare > 0 && parentWidget())
        hint.setHeight(qMin(hint.height(), int(window()->height() * m_heightShare)));
    return hint;
}

void TemplateDialogFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    BoxDecoration decoration;
    decoration.fill = applicationTheme().colorScheme.surface;
    decoration.radius = 12;
    decoration.shadow = withAlpha(applicationTheme().colorScheme.shadow, 1.2);
    decoration.blur = 12;
    // The surface is drawn 6 px inside the widget to leave room for the shadow, so of the 24 px
    // side margin 18 px are visible as padding.
    paintBoxDecoration(p, rect().adjusted(6, 6, -6, -6), decoration);
}

// One form for both cases: a null `point` starts empty and adds, otherwise the fields start with
// its values. Everything needed from `point` is copied here, so it only has to live through the
// constructor. The inputs edit the dialog's own text fields, and the caller's key point stays
// untouched.
KeyPointDialog::KeyPointDialog(const TemplateKeyPoint* point, QWidget* parent)
    : TemplateDialogFrame(point ? QStringLiteral("编辑关键点") : QStringLiteral("添加关键点"), TEM::kKeyPointDialogWidth, parent),
      m_titleText(point ? point->title : QString()), m_descriptionText(point ? point->description : QString()),
      m_exampleText(point ? point->example.value_or(QString()) : QString()),
      m_keywords(point ? point->keywords : QStringList())
{
    setObjectName(QStringLiteral("keyPointDialog"));
    setHeightShare(TEM::kKeyPointDialogHeightShare);
    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);
    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(16);
    m_title = new TemplateTextInput(QStringLiteral("标题"), QStringLiteral("输入关键点标题"), TEM::kNameLimit, 1, fields);
    m_title->bind(&m_titleText);
    // m_description is not set yet at this line; the lambda reads it through `this` when the user
    // submits, by which time it exists.
    m_title->setOnSubmit([this] { m_description->focusInput(); });
    column->addWidget(m_title);
    m_description = new TemplateTextInput(QStringLiteral("描述"), QStringLiteral("描述这个关键点的具体要求"), TEM::kTextLimit, 3, fields);
    m_description->bind(&m_descriptionText);
    column->addWidget(m_description);
    m_example = new TemplateTextInput(QStringLiteral("示例内容"), QStringLiteral("为这个关键点提供一个具体的示例"), TEM::kTextLimit, 3, fields);
    m_example->bind(&m_exampleText);
    column->addWidget(m_example);

    auto* box = new RoundedPanel([] { return RoundedLook {Qt::transparent, appColors().border, 1, 8}; }, fields);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(16, 12, 16, 12);
    boxColumn->setSpacing(10);
    AppTextOptions headLook;
    headLook.fontSize = 14;
    headLook.fontWeight = 500;
    boxColumn->addWidget(new AppText(QStringLiteral("关键词"), headLook, box));
    m_chips = new TemplateChipFlow(8, box);
    boxColumn->addWidget(m_chips);
    auto* entryRow = new QHBoxLayout;
    m_keyword = new TemplateTextInput(QStringLiteral("添加关键词"), QStringLiteral("输入关键词后按回车添加"), TEM::kNameLimit, 1, box);
    m_keyword->setObjectName(QStringLiteral("keywordEntry"));
    m_keyword->bind(&m_keywordText);
    m_keyword->setOnSubmit([this] { addKeyword(); });
    entryRow->addWidget(m_keyword, 1);
    AppIconButtonOptions addLook;
    addLook.iconSize = 18;
    addLook.tooltip = QStringLiteral("添加");
    addLook.iconColor = appColors().primary;
    auto* add = new AppIconButton(36, QStringLiteral("assets/icons/16x/add.svg"), [this] { addKeyword(); }, addLook, box);
    m_addKeyword = add;
    entryRow->addWidget(add, 0, Qt::AlignBottom);
    boxColumn->addLayout(entryRow);
    column->addWidget(box);
    column->addStretch(1);
    auto* scroll = new ScrollFrame(fields);
    fillScrollFrameBackground(scroll, [] { return applicationTheme().colorScheme.surface; });
    // Tells sizeHint() which content the frame scrolls; without it the dialog would keep to the
    // frame's smaller hint.
    setScrolled(scroll, fields);
    // Only the fields scroll; the buttons are added below the frame and stay in view.
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"), [this] { closeModalPanel(this); }, body());
    buttons->addWidget(m_cancel);
    m_confirm = new AppButton(ButtonSize::medium, ButtonType::primary, point ? QStringLiteral("保存") : QStringLiteral("添加"),
                              [this] { confirm(); }, body());
    buttons->addWidget(m_confirm);
    outer->addLayout(buttons);
    showKeywords();
}

void KeyPointDialog::showKeywords()
{
    m_chips->clear();
    for (int i = 0; i < m_keywords.size(); ++i) {
        auto* tag = new SvgIcon(QStringLiteral("assets/icons/templates/tag.svg"), 12, appColors().primary, IconBlendMode::srcIn);
        // The index captured by a chip is valid because each change rebuilds the whole row.
        // Removing index 1 of three keywords turns the old index 2 into 1, and the new chips are
        // numbered to match. Going by index also removes just the tapped entry when two have the
        // same text.
        m_chips->add(new TemplateChip(m_keywords[i], {}, [this, i] {
            m_keywords.removeAt(i);
            showKeywords();
        }, tag));
    }
}

// Shared by the Enter key and the plus button. An empty entry is ignored, and the field is cleared
// after adding so the next keyword can be typed straight away.
void KeyPointDialog::addKeyword()
{
    const QString entry = m_keywordText.text();
    if (entry.isEmpty())
        return;
    m_keywords.append(entry);
    m_keywordText.setText(QString());
    showKeywords();
}

// Only the title is required. A blank one leaves the dialog open with a message under the field;
// the other texts may be empty and are passed on as typed.
void KeyPointDialog::confirm()
{
    if (isBlankText(m_titleText.text())) {
        m_title->setError(QStringLiteral("请输入关键点标题"));
        return;
    }
    m_title->setError(std::nullopt);
    // The draft must be stored before closing, since showKeyPointDialog() fetches it when the
    // panel reports closed. A keyword still in the entry field but not added is not part of it.
    m_result = KeyPointDraft {m_titleText.text(), m_descriptionText.text(), m_exampleText.text(), m_keywords};
    closeModalPanel(this);
}

// Shows the form and resumes once its panel has closed, giving the draft after a confirm and
// nothing after a cancel.
QCoro::Task<std::optional<KeyPointDraft>> showKeyPointDialog(const QWidget* context, std::optional<TemplateKeyPoint> point)
{
    // Points into the coroutine's own parameter; the dialog copies the values while it is
    // constructed.
    auto* dialog = new KeyPointDialog(point ? &*point : nullptr);
    QPointer<KeyPointDialog> guard(dialog);
    ModalPanelSettings settings;
    settings.transitionMs = 100;
    std::optional<KeyPointDraft> result;
    QPointer<ModalPanel> panel = openModalPanel(dialog, context, settings);
    if (!panel)
        co_return std::nullopt;
    // Connected before the wait below, so the draft is fetched while the closed signal is being
    // delivered and `result` is set when the coroutine resumes.
    QObject::connect(panel.data(), &ModalPanel::closed, [guard, &result] {
        if (guard)
            result = guard->result();
    });
    // Waiting for a signal that has already been sent would never end, so a panel that is closed
    // by now is not waited for.
    if (!panel->isClosed())
        co_await qCoro(panel.data(), &ModalPanel::closed);
    co_return result;
}

// The list is built on the first call and kept, so the returned reference stays valid. The rows
// only group the source text; the picker lays the icons out in its own number of columns.
const QStringList& templateIconChoices()
{
    static const QStringList choices = [] {
        const char* rows[] = {
        "📝 📚 📖 📰 ✍️ 📑 📋 📌 📎 📏 📐 ✏️ ✒️ 🖋️ 📕 📗 📘 📙 📓 📔 📒 📄",
        "💭 🗯️ 💡 🎯 🔍 🔎 🔬 🔭",
        "🎨 🖼️ 🎭 🎪 ⭐️ 🌟 ✨ 💫 🔥 ⚡️ ❄️ 🌈 🌠 ☄️ 🎇 🎆",
        "🌞 🌝 🌚 🌕 🌖 🌗 🌘 🌑 🌒 🌓 🌔 ☀️ 🌤️ ⛅️ 🌥️ ☁️ 🌦️ 🌧️ ⛈️ 🌩️ 🌨️",
        "🌸 💮 🏵️ 🌹 🌺 🌻 🌼 🌷 🌱 🌲 🌳 🌴 🌵 🌾 🌿 ☘️ 🍀 🍁 🍂 🍃",
        "🍎 🍐 🍊 🍋 🍌 🍉 🍇 🍓 🫐 🍈 🍒 🍑 🥭 🍍 🥥 🥝 🍅 🥑",
        "🐶 🐱 🐭 🐹 🐰 🦊 🐻 🐼 🐨 🐯 🦁 🐮 🐷 🐸 🐙 🦋 🐞",
        "❤️ 🧡 💛 💚 💙 💜 🖤 🤍 🤎 💔 ❣️ 💕 💞 💓 💗 💖 💘 💝",
        "👋 🤚 🖐️ ✋ 🖖 👌 🤌 🤏 ✌️ 🤞 🫰 🤟 🤘 🤙 👈 👉 👆 🖕 👇 ☝️ 👍 👎",
        "😀 😃 😄 😁 😅 😂 🤣 🥲 ☺️ 😊 😇 🙂 🙃 😉 😌 😍 🥰 😘 😗 😙 😚 😋",
        "⌚️ 📱 💻 ⌨️ 🖥️ 🖨️ 🖱️ 🖲️ 🕹️ 🗜️ 💽 💾 💿 📀 📼 📷 📸 📹 🎥 📽️ 🎞️ 📞",
        "⚽️ 🏀 🏈 ⚾️ 🥎 🎾 🏐 🏉 🥏 🎱 🪀 🏓 🏸 🏒 🏑 🥍 🏏 🪃 🥅 ⛳️ 🪁 🏹",
        "🔴 🟠 🟡 🟢 🔵 🟣 ⚫️ ⚪️ 🟤 🔺 🔻 💠 🔘 🔳 🔲 ▪️",
        // Ours: the rest of the shapes, then prizes, travel and signals.
        "▫️ ◼️ ◻️ 🔶 🔷 🔸 🔹 🟥 🟧 🟨 🟩 🟦 🟪 🟫 ⬛️ ⬜️ 🏆 🥇 🎁 🎉 🚀 ✈️ 🌍 🏠 📣 🔔 🧭",
        };
        QStringList out;
        // Splitting at spaces keeps emoji made of several code points in one piece, which going
        // through the string character by character would not.
        for (const char* row : rows)
            out << QString::fromUtf8(row).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return out;
    }();
    return choices;
}

TemplateIconPicker::TemplateIconPicker(std::function<void(const QString&)> onPick, QWidget* parent)
    : TemplateDialogFrame(QStringLiteral("选择图标"), TEM::kIconPickerWidth, parent)
{
    setObjectName(QStringLiteral("templateIconPicker"));
    setFixedHeight(TEM::kIconPickerHeight);
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(TEM::kIconSpacing);
    const QStringList& emoji = templateIconChoices();
    for (int i = 0; i < emoji.size(); ++i) {
        // Each cell captures its own copy of the emoji, so a tap does not depend on the loop
        // variable or the list.
        const QString choice = emoji[i];
        auto* cell = new EmojiChoice(choice, [this, onPick, choice] {
            // The choice is passed on before the picker closes, and a single tap is enough: there
            // is no confirm button.
            if (onPick)
                onPick(choice);
            closeModalPanel(this);
        }, grid);
        m_choices.append(cell);
        // Fills row by row: with 8 columns, index 19 lands in row 2, column 3, both counted from
        // 0.
        layout->addWidget(cell, i / TEM::kIconColumns, i % TEM::kIconColumns);
    }
    auto* scroll = new ScrollFrame(grid);
    fillScrollFrameBackground(scroll, [] { return applicationTheme().colorScheme.surface; });
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
}

// `sample` belongs to the caller and has to outlive the dialog. Since the text is kept there, it
// is still present when the dialog is closed and opened again. The generate button only calls
// `onGenerate`; closing after a success is up to the caller.
AiExtractionDialog::AiExtractionDialog(TemplateTextField* sample, std::function<void()> onGenerate, QWidget* parent)
    : TemplateDialogFrame(QStringLiteral("AI 提取模版结构"), TEM::kAiDialogWidth, parent)
{
    setObjectName(QStringLiteral("aiExtractionDialog"));
    setHeightShare(TEM::kAiDialogHeightShare);
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    AppTextOptions lineLook;
    lineLook.fontSize = 14;
    lineLook.color = appColors().secondaryText;
    column->addWidget(new AppText(QStringLiteral("请输入文本内容，AI 将自动分析并提取出合适的模版结构"), lineLook, body()));
    // The very high limit leaves room for pasting whole articles, unlike the short limits of the
    // template's own fields.
    m_sample = new TemplateTextInput(QString(), QStringLiteral("在这里粘贴你想要分析的文本..."), 1'000'000, 12, body());
    m_sample->bind(sample);
    column->addWidget(m_sample, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"), [this] { closeModalPanel(this); }, body());
    buttons->addWidget(m_cancel);
    m_generate = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("消耗 10 点积分生成"), std::move(onGenerate), body());
    m_generate->setObjectName(QStringLiteral("aiGenerateButton"));
    buttons->addWidget(m_generate);
    column->addLayout(buttons);
}

// Disabling the button keeps a second paid request from being started here while one is running.
// Cancel stays usable; it closes the dialog but does not stop the request.
void AiExtractionDialog::setGenerating(bool generating)
{
    m_generate->setText(generating ? QStringLiteral("生成中...请不要关闭当前页面") : QStringLiteral("消耗 10 点积分生成"));
    m_generate->setEnabled(!generating);
}

} // namespace ltt::templates

#include "moc_template_editor_dialogs.cpp"
