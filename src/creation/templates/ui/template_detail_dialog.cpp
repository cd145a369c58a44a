/*
 * Shows a template in full and lets the user choose, copy or delete it. The details dialog builds
 * a card for each section, and that card builds one for each key point, all once from the shared
 * template. A choice goes out through the owner's callback, while copying and deleting run as
 * coroutines that use the store. Copying closes the details first and then opens its form;
 * deleting asks while the details are still open and closes them after a yes. A dialog can be
 * destroyed while a coroutine waits, so each flow copies what it needs beforehand and reaches
 * widgets afterwards through QPointer.
 */
#include "creation/templates/ui/template_detail_dialog.h"

#include "creation/templates/ui/template_picker_metrics.h"
#include "creation/templates/ui/template_text_input.h"
#include "creation/templates/ui/template_view_parts.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/overlay.h"
#include "kit/painting.h"
#include "kit/rounded_panel.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace ltt::templates {

namespace {

using TPM = TemplatePickerMetrics;
constexpr int kWholeText = 1000; // lines: the details never cut a text

// An empty role, as the titles pass, leaves the colour to templateText.
AppText* detailText(const QString& text, double size, int weight, ColorRole role, QWidget* parent)
{
    return templateText(text, std::move(role), {size, weight, kWholeText, Qt::AlignLeft | Qt::AlignTop}, parent);
}

QColor greyText()
{
    return appColors().secondaryText;
}

QColor primaryText()
{
    return appColors().primary;
}

// A small rounded label: "可选" and the keyword tags.
class DetailTag : public QWidget {
public:
    DetailTag(const QString& text, double radius, QMargins padding, QString icon, QWidget* parent)
        : QWidget(parent), m_radius(radius)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(padding);
        row->setSpacing(4);
        // An empty icon path gives a tag with text alone, as "可选" uses; the keyword tags pass a
        // path.
        if (!icon.isEmpty())
            row->addWidget(templateIcon(icon, 12, primaryText, this), 0, Qt::AlignVCenter);
        AppTextOptions look;
        look.fontSize = 12;
        look.overflow = TextOverflow::ellipsis;
        m_label = new AppText(text, look, this);
        row->addWidget(m_label, 0, Qt::AlignVCenter);
        // Never wider than its content but allowed to shrink; the label then ends in an ellipsis.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QString text() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(appColors().primary, 0.08));
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    double m_radius;
    AppText* m_label;
};

RoundedPanel* tintedBox(double radius, QWidget* parent)
{
    // The radius is captured by value because the panel can call this after the function has
    // returned. The colour is looked up on each call and so follows the theme.
    return new RoundedPanel([radius] { return RoundedLook {withAlpha(appColors().primary, 0.05), Qt::transparent, 0, radius}; },
                                     parent);
}

// The example of a section: an icon with "示例" above the text.
QWidget* sectionExample(const QString& example, QWidget* parent)
{
    auto* box = tintedBox(8, parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(templateIcon(QStringLiteral("assets/icons/creation/example.svg"), 16, primaryText, box));
    head->addWidget(detailText(QStringLiteral("示例"), 13, 500, primaryText, box));
    head->addStretch(1);
    column->addLayout(head);
    column->addWidget(detailText(example, 13, 400, greyText, box));
    return box;
}

// An example that is absent and one that is present but empty count the same, so neither leaves an
// empty box on a card.
bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

// Only the icon and the title are certain to appear; the description, example and keywords are
// added when they have content, so a bare point leaves no gaps.
TemplateKeyPointCard::TemplateKeyPointCard(const TemplateKeyPoint& point, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("templateKeyPointCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    // Aligned to the top so that the icon stays beside the first line when a long title wraps.
    head->addWidget(templateIcon(QStringLiteral("assets/icons/templates/key_point.svg"), 16, primaryText, this), 0, Qt::AlignTop);
    head->addWidget(detailText(point.title, 14, 500, {}, this), 1);
    // Only optional points are marked; a required one is recognised by having no tag.
    if (!point.isRequired) {
        m_optional = new DetailTag(QStringLiteral("可选"), 4, QMargins(8, 2, 8, 2), QString(), this);
        head->addWidget(m_optional, 0, Qt::AlignTop);
    }
    column->addLayout(head);
    if (!point.description.isEmpty())
        column->addWidget(detailText(point.description, 13, 400, greyText, this));
    if (hasText(point.example)) {
        auto* box = tintedBox(4, this);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(8, 8, 8, 8);
        inner->setSpacing(4);
        inner->addWidget(detailText(QStringLiteral("示例"), 12, 500, primaryText, box));
        inner->addWidget(detailText(*point.example, 12, 400, greyText, box));
        m_example = box;
        column->addWidget(box);
    }
    if (!point.keywords.isEmpty()) {
        m_keywords = new TemplateChipFlow(4, this);
        // The tags are made without a parent and handed to the flow, in the order the template
        // lists them.
        for (const QString& keyword : point.keywords)
            m_keywords->add(new DetailTag(keyword, 4, QMargins(8, 2, 8, 2), QStringLiteral("assets/icons/templates/tag.svg"), nullptr));
        column->addWidget(m_keywords);
    }
}

void TemplateKeyPointCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(Qt::NoBrush);
    // The path is pulled in by half the 1 px pen, so the line stays inside the widget and falls on
    // whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// The badge shows the stored sortOrder and not the position in the list: a section with sortOrder
// 3 that comes first still shows 3.
TemplateSectionCard::TemplateSectionCard(const TemplateSection& section, QWidget* parent)
    : QWidget(parent), m_badgeText(QString::number(section.sortOrder))
{
    setObjectName(QStringLiteral("templateSectionCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    TemplateBadgeLook order;
    order.textColor = primaryText;
    order.fontWeight = 600;
    auto* badge = new TemplateBadge(order, this);
    badge->setText(m_badgeText);
    head->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(detailText(section.title, 15, 600, {}, this));
    if (!section.description.isEmpty())
        texts->addWidget(detailText(section.description, 13, 400, greyText, this));
    head->addLayout(texts, 1);
    if (!section.isRequired) {
        m_optional = new DetailTag(QStringLiteral("可选"), 10, QMargins(10, 3, 10, 3), QString(), this);
        head->addWidget(m_optional, 0, Qt::AlignTop);
    }
    column->addLayout(head);
    if (hasText(section.example)) {
        column->addSpacing(12);
        m_example = sectionExample(*section.example, this);
        column->addWidget(m_example);
    }
    // The heading belongs to the list, so a section without key points gets neither.
    if (!section.points.empty()) {
        column->addSpacing(16);
        column->addWidget(detailText(QStringLiteral("关键点"), 14, 600, {}, this));
        column->addSpacing(8);
        for (const TemplateKeyPoint& point : section.points) {
            auto* card = new TemplateKeyPointCard(point, this);
            // Kept in the order of section.points, so the card at index i shows the point at index
            // i.
            m_points.append(card);
            column->addWidget(card);
            column->addSpacing(8);
        }
    }
}

void TemplateSectionCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appColors().border, 1));
    // Filled with the card colour; the key point cards inside have no fill of their own and let
    // this one show through.
    p.setBrush(appColors().card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// tpl must not be null, as its fields are read here. The store is not used while building; it is
// kept for the copy and delete flows, which fetch it from the dialog.
TemplateDetailDialog::TemplateDetailDialog(ArticleTemplatePtr tpl, std::shared_ptr<AIArticleTemplateBloc> store,
                                           TemplateDetailActions actions, QWidget* parent)
    : QWidget(parent), m_tpl(std::move(tpl)), m_store(std::move(store)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("templateDetailDialog"));
    // The corners outside the rounded background drawn in paintEvent have to stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 12, 16, 8);
    bar->setSpacing(8);
    AppIconButtonOptions closeLook;
    closeLook.iconSize = 20;
    m_close = new AppIconButton(36, QStringLiteral("assets/icons/32x/close.svg"), [this] { closeModalPanel(this); }, closeLook, this);
    bar->addWidget(m_close);
    AppTextOptions titleLook;
    titleLook.fontSize = 20;
    titleLook.fontWeight = 600;
    titleLook.overflow = TextOverflow::ellipsis;
    m_title = new AppText(m_tpl->name, titleLook, this);
    bar->addWidget(m_title, 1);
    AppIconButtonOptions actionLook;
    actionLook.iconSize = 18;
    // The flows below close this dialog, and so may the owner's callback, so the handlers hold a
    // guarded pointer and test it before each use.
    QPointer<TemplateDetailDialog> self(this);
    if (m_tpl->isCustom) {
        actionLook.tooltip = QStringLiteral("删除模版");
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on to its
        // end without anyone awaiting it.
        m_delete = new AppIconButton(32, QStringLiteral("assets/icons/16x/delete.svg"), [self] {
            if (self)
                deleteTemplateFromDetails(self);
        }, actionLook, this);
        bar->addWidget(m_delete);
    }
    // The options are used again for this button: the icon size stays at 18 and only the tooltip
    // is replaced.
    actionLook.tooltip = QStringLiteral("复制模版");
    m_copy = new AppIconButton(32, QStringLiteral("assets/icons/24x/copy.svg"), [self] {
        if (self)
            copyTemplateFromDetails(self);
    }, actionLook, this);
    bar->addWidget(m_copy);
    column->addLayout(bar);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(24, 24, 24, 24);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(detailText(m_tpl->description, 14, 400, greyText, body));
    bodyColumn->addSpacing(24);
    bodyColumn->addWidget(detailText(QStringLiteral("模版结构"), 16, 600, {}, body));
    bodyColumn->addSpacing(16);
    for (const TemplateSection& section : m_tpl->sections) {
        auto* card = new TemplateSectionCard(section, body);
        // Same order as the template's sections.
        m_sections.append(card);
        bodyColumn->addWidget(card);
        bodyColumn->addSpacing(16);
    }
    bodyColumn->addStretch(1);
    auto* scroll = new ScrollFrame(body);
    // The colour is passed as a function here as well, so it is read when needed and not fixed at
    // construction.
    fillScrollFrameBackground(scroll, [] { return applicationTheme().colorScheme.surface; });
    column->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(8);
    footer->addStretch(1);
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::none, QStringLiteral("取消"), [this] { closeModalPanel(this); }, this);
    footer->addWidget(m_cancel);
    // The owner is told first and the dialog closes second. The callback may already have brought
    // the dialog down, which is why self is tested again before closing.
    m_select = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("选择此模版"), [self] {
        if (self && self->m_actions.onSelect)
            self->m_actions.onSelect(self->m_tpl);
        if (self)
            closeModalPanel(self);
    }, this);
    footer->addWidget(m_select);
    column->addLayout(footer);
}

// Asks for a square of the largest allowed side, whatever the length of the template.
QSize TemplateDetailDialog::sizeHint() const
{
    return QSize(TPM::kDetailMaxSide, TPM::kDetailMaxSide);
}

void TemplateDetailDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(applicationTheme().colorScheme.surface);
    p.drawRoundedRect(QRectF(rect()), TPM::kDetailRadius, TPM::kDetailRadius);
}

// Opens filled in from the original: a template named "周报" is offered as "周报 副本" with the same
// description, so confirming at once is possible. The initial texts are read from m_tpl, because
// tpl has been moved from by then; m_tpl must therefore be declared before them in the class.
CopyTemplateDialog::CopyTemplateDialog(ArticleTemplatePtr tpl, std::shared_ptr<AIArticleTemplateBloc> store, QWidget* parent)
    : TemplateDialogFrame(QStringLiteral("复制模板"), TPM::kCopyDialogWidth, parent), m_tpl(std::move(tpl)),
      m_store(std::move(store)), m_name(m_tpl->name + QStringLiteral(" 副本")), m_description(m_tpl->description)
{
    setObjectName(QStringLiteral("copyTemplateDialog"));
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_nameInput = new TemplateTextInput(QStringLiteral("模板名称"), QString(), TPM::kUnlimitedText, 1, body());
    // The input edits m_name itself, and confirm reads the text from there rather than from the
    // widget.
    m_nameInput->bind(&m_name);
    column->addWidget(m_nameInput);
    m_descriptionInput = new TemplateTextInput(QStringLiteral("模板描述"), QString(), TPM::kUnlimitedText, 3, body());
    m_descriptionInput->bind(&m_description);
    // Submitting the name moves on to the description instead of confirming the form.
    m_nameInput->setOnSubmit([this] { m_descriptionInput->focusInput(); });
    column->addWidget(m_descriptionInput);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("取消"), [this] { closeModalPanel(this); }, body());
    buttons->addWidget(m_cancel);
    m_confirm = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("确定"), [this] { (void)confirm(); }, body());
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
}

// Checks both fields, sends the copy request and waits for the answer. Success closes the form;
// failure shows the message and leaves the form open with its texts, ready for another try.
QCoro::Task<> CopyTemplateDialog::confirm()
{
    // A second tap while a request is on its way is ignored, so one form cannot start two copies
    // at the same time.
    if (m_copying)
        co_return;
    // As the template editor does, a field of nothing but white space counts as empty; the
    // texts that pass go out as typed.
    const bool noName = isBlankText(m_name.text());
    const bool noDescription = isBlankText(m_description.text());
    // Both fields are judged before returning, so two empty ones show both errors at once. Passing
    // nullopt clears an error from an earlier try: a name of two spaces with a description of "x"
    // marks the name, clears the description and sends nothing.
    m_nameInput->setError(noName ? std::optional<QString>(QStringLiteral("请输入模板名称")) : std::nullopt);
    m_descriptionInput->setError(noDescription ? std::optional<QString>(QStringLiteral("请输入模板描述")) : std::nullopt);
    if (noName || noDescription || !m_store)
        co_return;
    // Taken before the wait, because the form may be destroyed while the request is running.
    QPointer<CopyTemplateDialog> self(this);
    m_copying = true;
    m_confirm->setLoading(true);
    // Cancel is locked along with the loading state and comes back once the answer is in.
    m_cancel->setEnabled(false);
    // Lives in the coroutine's frame, so the request data outlasts the wait even if the form does
    // not.
    const template_event::CopyTemplate asked {m_tpl->id, m_name.text(), m_description.text()};
    QCoro::Task<Result<ArticleTemplatePtr>> copying = m_store->copyTemplate(asked);
    const Result<ArticleTemplatePtr> made = co_await std::move(copying);
    // Must be the first step after the wait: if the form is gone, touching a member would be a use
    // of freed memory.
    if (!self)
        co_return;
    // Undone before the result is looked at, so a failed copy leaves a form that works again.
    m_copying = false;
    m_confirm->setLoading(false);
    m_cancel->setEnabled(true);
    if (!made.ok()) {
        showErrorToast(this, made.error().message);
        co_return;
    }
    // Must be set before closing: copyTemplateFromDetails reads this flag at the moment the panel
    // reports that it has closed.
    m_copied = true;
    closeModalPanel(this);
}

// Supplies only the texts. The answer comes back as the bool of showDangerConfirm, and the
// deletion itself is done by deleteTemplateFromDetails.
DeleteTemplateDialog::DeleteTemplateDialog(QWidget* parent)
    : DangerConfirmPrompt(QStringLiteral("删除模板"), QStringLiteral("确定要删除这个模板吗？此操作不可恢复。"), QStringLiteral("取消"),
                          QStringLiteral("删除"), parent)
{
    setObjectName(QStringLiteral("deleteTemplateDialog"));
}

namespace {

// Shared by the details, the copy form and the delete question, so all three open and close at the
// same pace.
ModalPanelSettings templateDialogSettings()
{
    ModalPanelSettings settings;
    settings.transitionMs = TPM::kDialogTransitionMs;
    return settings;
}

} // namespace

ModalPanel* openTemplateDetailDialog(const QWidget* context, ArticleTemplatePtr tpl,
                                     std::shared_ptr<AIArticleTemplateBloc> store, TemplateDetailActions actions)
{
    // The dialog is made without a parent and handed to the panel; context tells openModalPanel
    // where it belongs.
    return openModalPanel(new TemplateDetailDialog(std::move(tpl), std::move(store), std::move(actions)), context,
                          templateDialogSettings());
}

QCoro::Task<> copyTemplateFromDetails(TemplateDetailDialog* details)
{
    // The details go first, so everything the flow needs is taken from them now.
    const ArticleTemplatePtr tpl = details->tpl();
    // These are copies and not references into the dialog, because the dialog may be gone long
    // before the form is closed.
    const std::shared_ptr<AIArticleTemplateBloc> store = details->store();
    const std::function<void()> reloadLater = details->actions().reloadLater;
    QPointer<QWidget> window = details->window();
    // From here on details must not be used. The window was remembered beforehand so that the form
    // opens over the same one, with the default window as a fallback.
    closeModalPanel(details);
    auto* form = new CopyTemplateDialog(tpl, store);
    QPointer<CopyTemplateDialog> guard(form);
    // Shared between the handler and this coroutine, because the form may be destroyed by the time
    // the coroutine resumes and could no longer be asked.
    auto copied = std::make_shared<bool>(false);
    QPointer<ModalPanel> panel = openModalPanel(form, window ? window.data() : Overlay::defaultWindow(), templateDialogSettings());
    if (!panel)
        co_return;
    // Connected before the wait begins, so the result is stored before the same signal resumes the
    // coroutine.
    QObject::connect(panel.data(), &ModalPanel::closed, [guard, copied] {
        if (guard)
            *copied = guard->copied();
    });
    // A panel that has already closed would not emit the signal again, and waiting for it would
    // never end.
    if (!panel->isClosed())
        co_await qCoro(panel.data(), &ModalPanel::closed);
    // A cancelled form leaves the flag false, so the list is reloaded only after a copy that
    // worked.
    if (*copied && reloadLater)
        reloadLater();
}

// Asks first and does nothing on a no, which leaves the details open as they were.
QCoro::Task<> deleteTemplateFromDetails(TemplateDetailDialog* details)
{
    QPointer<TemplateDetailDialog> self(details);
    // The id, the store and the callback are copied before the question is shown, because the
    // details may disappear while it is open.
    const QString id = details->tpl()->id;
    const std::shared_ptr<AIArticleTemplateBloc> store = details->store();
    const std::function<void()> reloadLater = details->actions().reloadLater;
    const bool confirmed = co_await showDangerConfirm(new DeleteTemplateDialog(), details, templateDialogSettings());
    if (!confirmed)
        co_return;
    // The event is handed to the store and its outcome is not awaited: the details close and
    // reloadLater runs straight away. The copy flow differs here, as it reloads only once the copy
    // is known to have worked.
    if (store)
        store->add(template_event::DeleteTemplate {id});
    // The details may have gone while the question was open; the deletion still goes ahead, and
    // only the closing is skipped.
    if (self)
        closeModalPanel(self);
    if (reloadLater)
        reloadLater();
}

} // namespace ltt::templates

#include "moc_template_detail_dialog.cpp"
