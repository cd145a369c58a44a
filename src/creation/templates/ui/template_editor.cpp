/*
 * Builds the template form and runs the dialogs that open from it. The text inputs and the icon
 * box work directly on fields of the controller, and its changed signal leads to refresh(), which
 * brings errors and the section list up to date. The key point and AI flows are coroutines that
 * wait for a dialog or a request, so they check through a QPointer that the editor still exists
 * before touching it again. An AI run is tracked by a number in m_generation, which decides who
 * may remove the overlay and clear the generating flag. openTemplateEditor() wraps the form in a
 * sized, painted box and shows it as a modal panel.
 */
#include "creation/templates/ui/template_editor.h"

#include "core/logging.h"
#include "core/user_bloc.h"
#include "creation/templates/ui/template_editor_dialogs.h"
#include "creation/templates/ui/template_editor_metrics.h"
#include "creation/templates/ui/template_section_list.h"
#include "creation/templates/ui/template_text_input.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/rounded_panel.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::templates {

namespace {

using TEM = TemplateEditorMetrics;

// The box that shows the icon emoji; a tap opens the icon picker.
class TemplateIconBox : public QWidget {
public:
    // The field comes from the controller, and the editor's destructor disposes of the form before
    // Qt deletes this child widget, so the box holds the field only through a QPointer.
    TemplateIconBox(TemplateTextField* icon, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_icon(icon), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("templateIconBox"));
        setFixedSize(TEM::kIconBox, TEM::kIconBox);
        setClickCursor(this);
        setToolTip(QStringLiteral("选择图标"));
        // The emoji is painted here rather than shown by a child label, so a new text needs an
        // explicit repaint.
        connect(icon, &TemplateTextField::textChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appColors().border, 1));
        p.setBrush(withAlpha(appColors().primary, 0.08));
        // The 1 px pen is centred on the path; pulling the box in by half a pixel keeps the whole
        // border inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setFont(uiFont(TEM::kIconFont));
        p.setPen(appColors().text);
        if (m_icon)
            p.drawText(rect(), Qt::AlignCenter, m_icon->text());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Acts on release and only inside the box, so dragging off before letting go cancels the
        // tap.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    QPointer<TemplateTextField> m_icon;
    std::function<void()> m_onTap;
};

// Returns the card for the caller's layout and hands back through `body` the card's own column,
// which already holds the heading; whatever the caller appends lands below it.
QWidget* editorCard(const QString& icon, const QString& heading, QWidget* parent, QVBoxLayout** body)
{
    auto* card = new RoundedPanel([] { return RoundedLook {appColors().card, appColors().border, 1, double(TEM::kCardRadius)}; },
                                  parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(TEM::kCardPadding, 16, TEM::kCardPadding, TEM::kCardPadding);
    column->setSpacing(16);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new SvgIcon(icon, 18, appColors().primary, IconBlendMode::srcIn, card));
    AppTextOptions look;
    look.fontSize = 16;
    look.fontWeight = 600;
    head->addWidget(new AppText(heading, look, card), 1);
    column->addLayout(head);
    *body = column;
    return card;
}

// An empty `icon` gives a button with text only. On a primary button the icon takes the onPrimary
// colour to stand out from the fill; the other types pass no colour.
AppButton* iconButton(ButtonType type, const QString& icon, const QString& text, std::function<void()> onTap, QWidget* parent)
{
    AppButtonOptions o;
    o.text = text;
    if (!icon.isEmpty())
        o.icon = new SvgIcon(icon, 16,
                             type == ButtonType::primary ? std::optional<QColor>(applicationTheme().colorScheme.onPrimary)
                                                         : std::nullopt,
                             IconBlendMode::srcIn);
    auto* button = new AppButton(ButtonSize::medium, type, o, parent);
    button->setOnTap(std::move(onTap));
    return button;
}

} // namespace

TemplateEditor::TemplateEditor(Inputs inputs, std::shared_ptr<AIArticleTemplateBloc> store,
                               std::shared_ptr<UserBloc> points, QWidget* parent)
    : QWidget(parent), m_controller(new TemplateEditorController(std::move(inputs), this)), m_store(std::move(store)),
      m_points(std::move(points))
{
    setObjectName(QStringLiteral("templateEditor"));
    setAttribute(Qt::WA_StyledBackground);
    // The inputs were moved into the controller by the initialiser list, so they have to be read
    // back from there; the parameter is no longer usable. No template in them means a new one is
    // being written.
    const bool creating = !m_controller->inputs().tpl;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 20);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    AppTextOptions titleLook;
    titleLook.fontSize = 18;
    titleLook.fontWeight = 600;
    m_title = new AppText(creating ? QStringLiteral("新建模版") : QStringLiteral("编辑模版"), titleLook, this);
    header->addWidget(m_title, 1);
    // m_ai stays null when an existing template is edited, so users of aiButton() have to check
    // it.
    if (creating) {
        m_ai = iconButton(ButtonType::none, QStringLiteral("assets/icons/templates/ai_extract.svg"), QStringLiteral("AI 提取"),
                          [this] { openAiExtraction(); }, this);
        m_ai->setObjectName(QStringLiteral("aiExtractButton"));
        header->addWidget(m_ai);
    }
    m_cancel = iconButton(ButtonType::outline, QString(), QStringLiteral("取消"), [this] { closeEditor(); }, this);
    header->addWidget(m_cancel);
    m_save = iconButton(ButtonType::primary, QStringLiteral("assets/icons/templates/save.svg"), QStringLiteral("保存"),
                        [this] { m_controller->save(); }, this);
    header->addWidget(m_save);
    column->addLayout(header);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 8);
    bodyColumn->setSpacing(16);

    QVBoxLayout* basics = nullptr;
    bodyColumn->addWidget(editorCard(QStringLiteral("assets/icons/templates/info.svg"), QStringLiteral("基本信息"), body, &basics));
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(16);
    // The picker writes to the same icon field that this box listens to, so a choice shows up
    // without any further call.
    m_iconBox = new TemplateIconBox(m_controller->iconField(), [this] { openIconPicker(); }, body);
    nameRow->addWidget(m_iconBox, 0, Qt::AlignTop);
    m_name = new TemplateTextInput(QStringLiteral("模版名称"), QStringLiteral("为你的模版起一个名字"), TEM::kNameLimit, 1, body);
    m_name->bind(m_controller->nameField());
    nameRow->addWidget(m_name, 1);
    basics->addLayout(nameRow);
    m_description = new TemplateTextInput(QStringLiteral("模版描述"), QStringLiteral("描述这个模版的用途和特点"), TEM::kTextLimit, 3, body);
    m_description->bind(m_controller->descriptionField());
    // Submitting the one-line name moves on to the description instead of saving.
    m_name->setOnSubmit([this] { m_description->focusInput(); });
    basics->addWidget(m_description);

    QVBoxLayout* sections = nullptr;
    bodyColumn->addWidget(editorCard(QStringLiteral("assets/icons/templates/sections.svg"), QStringLiteral("章节列表"), body, &sections));
    // The placeholder and the list share the card; refresh() shows exactly one of them, depending
    // on whether there are sections.
    m_empty = new QWidget(body);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 24, 0, 24);
    emptyColumn->setSpacing(12);
    emptyColumn->addWidget(new SvgIcon(QStringLiteral("assets/icons/templates/sections.svg"), 56, appColors().hint,
                                       IconBlendMode::srcIn, m_empty), 0, Qt::AlignHCenter);
    AppTextOptions emptyLook;
    emptyLook.fontSize = 14;
    emptyLook.color = appColors().hint;
    emptyColumn->addWidget(new AppText(QStringLiteral("暂无章节"), emptyLook, m_empty), 0, Qt::AlignHCenter);
    sections->addWidget(m_empty);
    // The list keeps this callback, which therefore holds the editor weakly and does nothing once
    // the editor is gone.
    QPointer<TemplateEditor> self(this);
    m_sections = new TemplateSectionList(
        m_controller, [self](const QString& sectionId, std::optional<QString> pointId) {
            if (self)
                self->openKeyPoint(sectionId, pointId);
        },
        body);
    sections->addWidget(m_sections);
    m_addSection = iconButton(ButtonType::outline, QStringLiteral("assets/icons/16x/add.svg"), QStringLiteral("添加章节"),
                              [this] { m_controller->addTemplateSection(); }, body);
    m_addSection->setObjectName(QStringLiteral("addSectionButton"));
    sections->addWidget(m_addSection, 0, Qt::AlignHCenter);
    bodyColumn->addStretch(1);

    auto* scroll = new ScrollFrame(body);
    fillScrollFrameBackground(scroll, [] { return applicationTheme().colorScheme.surface; });
    column->addWidget(scroll, 1);

    connect(m_controller, &TemplateEditorController::changed, this, &TemplateEditor::refresh);
    // The signal reports only later changes, so the first state has to be pulled by hand. This
    // must stay after all widgets that refresh() touches have been created.
    refresh();
}

TemplateEditor::~TemplateEditor()
{
    // No overlay outlives the editor that showed it.
    hideGenerationOverlay(m_overlay);
    // Child widgets are deleted by the QWidget base after this body has run, so the inputs and the
    // section list still exist at this point. The pointer is cleared because the form must not be
    // used afterwards.
    disposeTemplateEditorForm(m_controller);
    m_controller = nullptr;
}

QString TemplateEditor::titleText() const
{
    return m_title->text();
}

// An editor counts as gone from the moment closeEditor() starts, even while its panel is still
// visible during the closing transition.
bool TemplateEditor::isShown() const
{
    return !m_closing && isVisible();
}

// Typed texts are not copied here, since the inputs are bound to the controller's fields; only the
// error messages and the sections need syncing.
void TemplateEditor::refresh()
{
    m_name->setError(m_controller->errors().name);
    m_description->setError(m_controller->errors().description);
    m_empty->setVisible(m_controller->sections().empty());
    m_sections->setVisible(!m_controller->sections().empty());
    m_sections->sync();
}

void TemplateEditor::closeEditor()
{
    // Set before anything else so that an AI request ending during the close finds isShown() false
    // and neither closes the editor again nor reports success.
    m_closing = true;
    hideGenerationOverlay(m_overlay);
    // Inside a panel the panel does the closing. Without one the editor removes itself, deferred
    // because this usually runs from a tap on its own cancel button.
    if (ModalPanel* panel = ModalPanel::containing(this))
        panel->close();
    else
        deleteLater();
}

void TemplateEditor::openIconPicker()
{
    // The picker's callback needs only the field, so it holds that weakly and not the editor.
    QPointer<TemplateTextField> icon = m_controller->iconField();
    auto* picker = new TemplateIconPicker([icon](const QString& emoji) {
        if (icon)
            icon->setText(emoji);
    });
    ModalPanelSettings settings;
    settings.transitionMs = 100;
    openModalPanel(picker, this, settings);
}

// Works in three steps: find the section and key point by id, wait for the dialog, then find the
// section again and apply the draft. The ids are taken by value because the coroutine goes on
// after its caller has returned. An id that no longer exists ends the flow without a change.
QCoro::Task<> TemplateEditor::openKeyPoint(QString sectionId, std::optional<QString> pointId)
{
    QPointer<TemplateEditor> self(this);
    const auto& sections = m_controller->sections();
    const auto section = std::find_if(sections.begin(), sections.end(), [&](const TemplateSection& s) { return s.id == sectionId; });
    if (section == sections.end())
        co_return;
    std::optional<TemplateKeyPoint> point;
    if (pointId) {
        const auto found = std::find_if(section->points.begin(), section->points.end(),
                                        [&](const TemplateKeyPoint& p) { return p.id == *pointId; });
        if (found == section->points.end())
            co_return;
        // A copy, so the dialog does not depend on the controller's list staying as it is.
        point = *found;
    }
    const std::optional<KeyPointDraft> draft = co_await showKeyPointDialog(this, point);
    // No draft means that the dialog was closed without confirming.
    if (!self || !draft)
        co_return;
    // The iterators from before the wait may be stale and the section may have moved. If it was at
    // index 1 when the dialog opened and is at 0 now, the draft must go to index 0.
    const auto& now = self->m_controller->sections();
    const auto at = std::find_if(now.begin(), now.end(), [&](const TemplateSection& s) { return s.id == sectionId; });
    if (at == now.end())
        co_return;
    const int index = int(at - now.begin());
    if (pointId)
        self->m_controller->editKeyPoint(index, *pointId, *draft);
    else
        self->m_controller->addKeyPoint(index, *draft);
}

QCoro::Task<> TemplateEditor::openAiExtraction()
{
    // Held here: a successful extraction closes the editor before the dialog's end arrives.
    const std::shared_ptr<AIArticleTemplateBloc> store = m_store;
    const std::shared_ptr<UserBloc> points = m_points;
    const Inputs& inputs = m_controller->inputs();
    // Built before the wait because `inputs` refers into the controller, which goes away with the
    // editor.
    const template_event::LoadUserTemplates reload {inputs.domainId, inputs.subDomainId, inputs.trackId, std::nullopt, true};
    QPointer<TemplateEditor> self(this);
    auto* dialog = new AiExtractionDialog(&m_sample, [self] {
        if (self)
            self->generate();
    });
    // The dialog can be closed and opened again while a request is running; the new one then
    // starts with its button disabled.
    dialog->setGenerating(m_generating);
    m_aiDialog = dialog;
    ModalPanelSettings settings;
    settings.transitionMs = 100;
    co_await showModalPanel(dialog, this, settings);
    // Runs after every close, cancelled or not, and uses only the local copies, since the editor
    // may be gone by now.
    if (points)
        points->add(UserEvent::refresh());
    if (store)
        store->add(reload);
}

void TemplateEditor::setGenerating(bool generating)
{
    m_generating = generating;
    if (m_aiDialog)
        m_aiDialog->setGenerating(generating);
}

// Sends the sample text to the store's service and closes the editor on success. On failure the
// editor and the sample text stay, so the user can try again. The overlay limits how long the user
// waits, not how long the request runs.
QCoro::Task<> TemplateEditor::generate()
{
    if (m_generating || !isShown())
        co_return;
    if (isBlankText(m_sample.text())) {
        showWarningToast(this, QStringLiteral("请先输入文本内容"));
        co_return;
    }
    QPointer<TemplateEditor> self(this);
    // The toasts after the wait go to the window, because the editor may be closing or deleted by
    // then.
    QPointer<QWidget> window = this->window();
    // Numbers are not reused. If request 1 times out, m_generation becomes 0; a retry makes it 2,
    // and when request 1 finally ends, 1 does not match 2, so the retry keeps its overlay and
    // flag.
    const quint64 generation = ++m_generations;
    m_generation = generation;
    setGenerating(true);
    hideGenerationOverlay(m_overlay);
    m_overlay = showGenerationOverlay(this, QStringLiteral("生成中..."), [self, generation] {
        if (self)
            self->timedOut(generation);
    }, m_tickerFactory ? m_tickerFactory() : nullptr);
    // Held by value in the coroutine, so the service object lasts through the wait even if the
    // editor and its store pointer do not.
    const ArticleTemplateService service = m_store ? m_store->service() : ArticleTemplateService();
    const Result<ArticleTemplatePtr> made =
        co_await service.generateArticleTemplate(m_sample.text(), m_controller->inputs().domainId);
    // Only the generation that still owns the overlay touches it and the generating flag.
    const bool owner = self && self->m_generation == generation;
    if (owner)
        hideGenerationOverlay(self->m_overlay);
    if (made.ok()) {
        // Ownership is not asked for here: a result that arrives after the timeout still closes an
        // editor that is on screen.
        if (self && self->isShown()) {
            // Closing the dialog also ends the wait in openAiExtraction(), which then reloads the
            // points and the own templates.
            if (self->m_aiDialog)
                closeModalPanel(self->m_aiDialog);
            self->closeEditor();
            showSuccessToast(window.data(), QStringLiteral("AI 创建模版成功"));
        }
    } else {
        logError(QStringLiteral("AI 提取模版失败"), failureText(made.error().message));
        showErrorToast(window.data(), QStringLiteral("AI 提取失败，本次操作不消耗积分"));
    }
    if (owner) {
        self->m_generation = 0;
        self->setGenerating(false);
    }
    // Sent after the flag has been cleared, so a listener of the owning request already sees
    // isGenerating() as false.
    if (self)
        Q_EMIT self->generationEnded();
}

// Called by the overlay. The request is not cancelled; resetting m_generation to 0 takes ownership
// from it and clearing the flag lets the user start another one at once.
void TemplateEditor::timedOut(quint64 generation)
{
    if (generation != m_generation)
        return;
    hideGenerationOverlay(m_overlay);
    if (isShown())
        showWarningToast(this, QStringLiteral("AI生成任务超时，请稍后重试"));
    m_generation = 0;
    setGenerating(false);
}

namespace {

// The opener's box around the editor: a share of the window each way.
class TemplateEditorBox : public QWidget {
public:
    explicit TemplateEditorBox(TemplateEditor* editor) : QWidget(nullptr)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(editor);
    }
    // Follows the parent once there is one and the default window before that; 900 x 640 serves
    // when neither exists. A share of 0.7 turns a 1200 x 800 window into 840 x 560.
    QSize sizeHint() const override
    {
        const QWidget* room = parentWidget() ? parentWidget() : Overlay::defaultWindow();
        if (!room)
            return QSize(900, 640);
        return QSize(qRound(room->width() * TEM::kOpenerBoxShare), qRound(room->height() * TEM::kOpenerBoxShare));
    }

protected:
    // The widget background is translucent, so only this rounded fill is drawn and the corners
    // outside the radius show what lies behind.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(applicationTheme().colorScheme.surface);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

} // namespace

ModalPanel* openTemplateEditor(const QWidget* context, TemplateEditor::Inputs inputs,
                               std::shared_ptr<AIArticleTemplateBloc> store, std::shared_ptr<UserBloc> points)
{
    // The editor gets its parent when the box puts it into its layout. closeEditor() later finds
    // the panel by searching outwards from the editor, so the box in between does not matter.
    auto* editor = new TemplateEditor(std::move(inputs), std::move(store), std::move(points));
    ModalPanelSettings settings;
    settings.barrierDismissible = false;
    settings.escapeDismissible = false;
    settings.transitionMs = 100;
    return openModalPanel(new TemplateEditorBox(editor), context, settings);
}

} // namespace ltt::templates

#include "moc_template_editor.cpp"
