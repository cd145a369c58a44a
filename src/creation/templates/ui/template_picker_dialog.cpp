/*
 * Shows the user's own and the recommended article templates in a collapsible box, and opens the
 * editor and detail dialogs for them. Load events go to the store; its state changes come back
 * through the subscription made in the constructor to rebuild(), which picks the view to show and
 * refills the card rows. A chosen template leaves through the callback in the params, and the
 * selection shown comes from the params too, so a tap alone marks no card here. Whether the box is
 * expanded is kept outside the widget, in CreationSectionExpansion. Card and dialog callbacks hold
 * the picker by QPointer, while a save under way holds the store itself.
 */
#include "creation/templates/ui/template_picker_dialog.h"

#include "core/user_bloc.h"
#include "creation/input/creation_section_expansion.h"
#include "creation/templates/ui/template_cards.h"
#include "creation/templates/ui/template_detail_dialog.h"
#include "creation/templates/ui/template_editor.h"
#include "creation/templates/ui/template_picker_metrics.h"
#include "creation/templates/ui/template_view_parts.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/painting.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::templates {

namespace {

using TPM = TemplatePickerMetrics;

// Reduces the sub-domain to its id, so that two params compare by id: another object with the same
// id counts as the same path, and none differs from any id.
std::optional<QString> subDomainIdOf(const TemplatePickerParams& params)
{
    return params.subDomain ? std::optional<QString>(params.subDomain->id) : std::nullopt;
}

std::optional<QString> trackIdOf(const TemplatePickerParams& params)
{
    return params.track ? std::optional<QString>(params.track->id) : std::nullopt;
}

// The initial value of m_delay. The timer is bound to the context, so Qt drops the action when
// that object is destroyed before the delay is over.
void runAfter(int delayMs, QObject* context, std::function<void()> action)
{
    QTimer::singleShot(delayMs, context, std::move(action));
}

// The rounded box of the panel; the panel paints its shadow, two pixels down, around it.
class PickerBox : public QWidget {
public:
    PickerBox(std::function<QColor()> fill, QWidget* parent) : QWidget(parent), m_fill(std::move(fill)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill());
        p.drawRoundedRect(QRectF(rect()), TPM::kBoxRadius, TPM::kBoxRadius);
    }

private:
    // A function and not a colour: it is asked at each paint, so a changed theme or background
    // param shows with the next repaint.
    std::function<QColor()> m_fill;
};

AppText* pickerHeading(const QString& text, double size, QWidget* parent)
{
    AppTextOptions look;
    look.fontSize = size;
    look.fontWeight = 600;
    return new AppText(text, look, parent);
}

} // namespace

TemplatePickerDialog::TemplatePickerDialog(TemplatePickerParams params, std::shared_ptr<AIArticleTemplateBloc> store,
                                           std::shared_ptr<UserBloc> points, QWidget* parent)
    : QWidget(parent), m_params(std::move(params)), m_store(std::move(store)), m_points(std::move(points)), m_delay(runAfter)
{
    setObjectName(QStringLiteral("templatePicker"));
    auto* outer = new QVBoxLayout(this);
    // The shadow falls below the box and softly to its sides.
    outer->setContentsMargins(TPM::kShadowRoom / 2, 0, TPM::kShadowRoom / 2, TPM::kShadowRoom);
    outer->setSpacing(0);

    // The spinner, the error text and the box share one column as siblings; rebuild() shows one of
    // them at a time, at the same height.
    m_progress = new QWidget(this);
    auto* progressColumn = new QVBoxLayout(m_progress);
    progressColumn->addWidget(new Spinner(28, 2.5, std::nullopt, m_progress), 0, Qt::AlignCenter);
    outer->addWidget(m_progress);

    AppTextOptions errorLook;
    errorLook.fontSize = 14;
    errorLook.color = TPM::kErrorColor;
    errorLook.maxLines = 4;
    errorLook.overflow = TextOverflow::ellipsis;
    errorLook.textAlign = Qt::AlignCenter;
    m_error = new AppText(QString(), errorLook, this);
    m_error->setObjectName(QStringLiteral("templatePickerError"));
    outer->addWidget(m_error);

    m_box = new PickerBox([this] { return background(); }, this);
    outer->addWidget(m_box);
    auto* column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(TPM::kPadding, 12, 12, 12);
    header->setSpacing(0);
    header->addWidget(templateIcon(QStringLiteral("assets/icons/templates/picker.svg"), 18, [] { return appColors().primary; }, m_box));
    header->addSpacing(8);
    header->addWidget(pickerHeading(QStringLiteral("选择模板"), 16, m_box));
    header->addStretch(1);
    AppIconButtonOptions toggleLook;
    toggleLook.iconSize = 20;
    // The icon given here is only a start value; rebuild() sets the one that fits the expanded
    // state, also after each tap on this button.
    m_toggle = new AppIconButton(32, QStringLiteral("assets/icons/16x/drop_menu_hide.svg"), [this] { setExpanded(!isExpanded()); },
                                 toggleLook, m_box);
    m_toggle->setObjectName(QStringLiteral("templatePickerToggle"));
    header->addWidget(m_toggle);
    column->addLayout(header);

    m_summaryArea = new QWidget(m_box);
    auto* summaryColumn = new QVBoxLayout(m_summaryArea);
    summaryColumn->setContentsMargins(TPM::kPadding, 0, TPM::kPadding, TPM::kPadding);
    m_summary = new TemplateSummary([this] { setExpanded(true); }, m_summaryArea);
    summaryColumn->addWidget(m_summary);
    column->addWidget(m_summaryArea);

    m_expandedArea = new QWidget(m_box);
    auto* rows = new QVBoxLayout(m_expandedArea);
    rows->setContentsMargins(TPM::kPadding, TPM::kPadding, TPM::kPadding, TPM::kPadding);
    rows->setSpacing(0);
    rows->addWidget(pickerHeading(QStringLiteral("我的模版"), 15, m_expandedArea));
    rows->addSpacing(TPM::kPadding);
    m_userRow = new TemplateCardRow(m_expandedArea);
    m_userRow->setObjectName(QStringLiteral("userTemplateRow"));
    m_userRow->setFadeColor([this] { return background(); });
    rows->addWidget(m_userRow);
    // Holds the gap, the heading and the row of the recommended templates together, so that hiding
    // this one widget removes the whole section without leaving an empty gap.
    m_systemLabel = new QWidget(m_expandedArea);
    auto* systemColumn = new QVBoxLayout(m_systemLabel);
    systemColumn->setContentsMargins(0, TPM::kRowGap, 0, 0);
    systemColumn->setSpacing(TPM::kPadding);
    systemColumn->addWidget(pickerHeading(QStringLiteral("系统推荐"), 15, m_systemLabel));
    m_systemRow = new TemplateCardRow(m_systemLabel);
    m_systemRow->setObjectName(QStringLiteral("systemTemplateRow"));
    m_systemRow->setFadeColor([this] { return background(); });
    systemColumn->addWidget(m_systemRow);
    rows->addWidget(m_systemLabel);
    rows->addStretch(1);
    column->addWidget(m_expandedArea);
    // The box has a fixed height; this stretch takes what the visible parts leave over and keeps
    // the header at the top.
    column->addStretch(1);

    // Comes after all widgets are made, since rebuild() touches every one of them, and before the
    // first loads, so that their state changes are seen. The state passed in is ignored because
    // rebuild() reads the store's own.
    m_store->subscribe(this, [this](const AIArticleTemplateState&) { rebuild(); });
    reloadUserTemplates();
    reloadSystemTemplates();
    // Fills the panel from the state the store has now, without waiting for a change to be
    // announced.
    rebuild();
}

void TemplatePickerDialog::setParams(TemplatePickerParams params)
{
    // Both comparisons must come before m_params is overwritten. With the same domain and another
    // track, only the recommended templates are asked for again; another domain reloads both
    // lists, whatever the path.
    const bool otherDomain = params.domainId != m_params.domainId;
    const bool otherPath = subDomainIdOf(params) != subDomainIdOf(m_params) || trackIdOf(params) != trackIdOf(m_params);
    m_params = std::move(params);
    if (otherDomain) {
        reloadUserTemplates();
        reloadSystemTemplates();
    } else if (otherPath) {
        reloadSystemTemplates();
    }
    rebuild();
    // The background colour is no part of what rebuild() compares or sets, so a repaint is
    // requested for it.
    update();
}

void TemplatePickerDialog::reloadUserTemplates()
{
    m_store->add(template_event::LoadUserTemplates {m_params.domainId, subDomainIdOf(m_params), trackIdOf(m_params),
                                                    std::nullopt, true});
}

void TemplatePickerDialog::reloadSystemTemplates()
{
    // Checked before the empty domain: without a sub-domain and a track the recommended list is
    // cleared even when there is no domain either. One of the two is enough to go on to the load.
    if (!m_params.subDomain && !m_params.track) {
        m_store->add(template_event::ClearSystemTemplates {});
        return;
    }
    // With a path but no domain nothing is sent, so the store keeps the list it has.
    if (m_params.domainId.isEmpty())
        return;
    m_store->add(template_event::LoadSystemTemplates {m_params.domainId, subDomainIdOf(m_params), trackIdOf(m_params)});
}

void TemplatePickerDialog::reloadUserTemplatesLater()
{
    // Visibility is tested when the delay is over, not when the reload is asked for: a picker
    // hidden in the meantime sends no load.
    m_delay(TPM::kReloadDelayMs, this, [this] {
        if (isVisible())
            reloadUserTemplates();
    });
}

namespace {

// The editor stays open until the store has the template: a refusal leaves everything typed in
// it, with the reason said over it, for the user to mend and save again.
QCoro::Task<> saveFromTemplateEditor(std::shared_ptr<AIArticleTemplateBloc> store, std::shared_ptr<QPointer<ModalPanel>> editorPanel,
                                     std::shared_ptr<bool> saving, std::function<void()> reloadLater, ArticleTemplatePtr tpl)
{
    *saving = true;
    // The coroutine outlives the call that started it, so it takes its arguments by value; its
    // copy of the store pointer keeps the store alive until the answer is there, even if the
    // picker is gone.
    QCoro::Task<Result<ArticleTemplatePtr>> sent = store->saveTemplate(std::move(tpl));
    const Result<ArticleTemplatePtr> saved = co_await std::move(sent);
    *saving = false;
    // Read only after the wait, because the user may have closed the editor meanwhile; the
    // QPointer is null once the panel is deleted.
    const QPointer<ModalPanel> panel = *editorPanel;
    // A panel can be closed and not yet deleted, so both are asked before the toast is shown on
    // it. The saving flag is already down here, which lets the user try again.
    if (!saved.ok()) {
        if (panel && !panel->isClosed())
            showErrorToast(panel, saved.error().message);
        co_return;
    }
    if (panel)
        panel->close();
    // Reached also when the editor was closed during the save: the template is stored, so the
    // user's list is due for a reload either way.
    reloadLater();
}

} // namespace

ModalPanel* TemplatePickerDialog::openTemplateEditorDialog(ArticleTemplatePtr tpl)
{
    QPointer<TemplatePickerDialog> self(this);
    // The save callback has to exist before the panel does, so it gets this shared slot, which is
    // filled once the editor is open. The saving flag is shared in the same way between the
    // callback and the coroutine.
    auto editorPanel = std::make_shared<QPointer<ModalPanel>>();
    auto saving = std::make_shared<bool>(false);
    const std::shared_ptr<AIArticleTemplateBloc> store = m_store;
    const std::function<void()> reloadLater = [self] {
        if (self)
            self->reloadUserTemplatesLater();
    };
    // A null template is what the card for a new one passes. The domain and path ids are those at
    // opening; later params don't change an open editor.
    TemplateEditor::Inputs inputs {std::move(tpl), m_params.domainId, subDomainIdOf(m_params), trackIdOf(m_params),
                                   [store, editorPanel, saving, reloadLater](ArticleTemplatePtr saved) {
                                       // A second "保存" while the first is under way would save twice.
                                       if (*saving)
                                           return;
                                       // A QCoro task starts at once and runs on when the returned
                                       // object is dropped, so the saving flag is up before this
                                       // callback returns.
                                       saveFromTemplateEditor(store, editorPanel, saving, reloadLater, std::move(saved));
                                   }};
    ModalPanel* panel = openTemplateEditor(this, std::move(inputs), m_store, m_points);
    *editorPanel = panel;
    return panel;
}

ModalPanel* TemplatePickerDialog::openTemplateDetailDialog(ArticleTemplatePtr tpl)
{
    QPointer<TemplatePickerDialog> self(this);
    TemplateDetailActions actions;
    actions.onSelect = [self](const ArticleTemplatePtr& chosen) {
        if (self && self->m_params.onTemplateSelected)
            self->m_params.onTemplateSelected(chosen);
    };
    actions.reloadLater = [self] {
        if (self)
            self->reloadUserTemplatesLater();
    };
    // The namespace is needed: the method of the same name hides the free function in here.
    return templates::openTemplateDetailDialog(this, std::move(tpl), m_store, std::move(actions));
}

bool TemplatePickerDialog::isExpanded() const
{
    return creation::CreationSectionExpansion::instance().templatePickerExpanded;
}

void TemplatePickerDialog::setExpanded(bool expanded)
{
    // Only this picker is rebuilt; another one would read the new value at its own next rebuild.
    creation::CreationSectionExpansion::instance().templatePickerExpanded = expanded;
    rebuild();
}

QColor TemplatePickerDialog::background() const
{
    return m_params.backgroundColor.value_or(applicationTheme().colorScheme.surface);
}

QList<TemplateCard*> TemplatePickerDialog::userCards() const
{
    QList<TemplateCard*> cards;
    // The row also holds the card for a new template, which the cast filters out.
    for (QWidget* item : m_userRow->items())
        if (auto* card = qobject_cast<TemplateCard*>(item))
            cards.append(card);
    return cards;
}

QList<TemplateCard*> TemplatePickerDialog::systemCards() const
{
    QList<TemplateCard*> cards;
    for (QWidget* item : m_systemRow->items())
        cards.append(static_cast<TemplateCard*>(item));
    return cards;
}

NewTemplateCard* TemplatePickerDialog::newTemplateCard() const
{
    // Relies on fillRows() putting the card for a new template last, after the user's own.
    const QList<QWidget*> items = m_userRow->items();
    return items.isEmpty() ? nullptr : qobject_cast<NewTemplateCard*>(items.last());
}

void TemplatePickerDialog::rebuild()
{
    // Loading wins over failure, and one list is enough for either: if the user's list failed
    // while the recommended one still loads, the spinner shows and the error waits.
    const AIArticleTemplateState& s = m_store->state();
    const bool loading = s.isLoadingSystem || s.isLoadingUser;
    const bool failed = s.hasErrorSystem || s.hasErrorUser;
    const bool expanded = isExpanded();
    const ArticleTemplatePtr& selected = m_params.selectedTemplate;
    // The recommended list counts only when expanded: with none the box takes kExpandedHeight,
    // with one or more kExpandedSystemHeight. Collapsed, only a selection makes a difference, as
    // it adds the summary.
    const int height = expanded ? (s.systemTemplates.empty() ? TPM::kExpandedHeight : TPM::kExpandedSystemHeight)
                                : (selected ? TPM::kCollapsedSelectedHeight : TPM::kCollapsedHeight);
    m_box->setFixedHeight(height);
    m_progress->setFixedHeight(height);
    m_error->setFixedHeight(height);
    // Hidden before the next one shows: showing a child lays out its window at once, and two
    // views of the full height side by side would make the window grow.
    QWidget* const shown = loading ? m_progress : failed ? static_cast<QWidget*>(m_error) : m_box;
    for (QWidget* view : {m_progress, static_cast<QWidget*>(m_error), m_box})
        if (view != shown)
            view->hide();
    shown->show();
    // The user's error comes first: with "A" and "B" the text is "A - B". A failure without a
    // message adds an empty part, so a missing first one gives " - B".
    if (!loading && failed) {
        QStringList messages;
        if (s.hasErrorUser)
            messages << s.errorMessageUser.value_or(QString());
        if (s.hasErrorSystem)
            messages << s.errorMessageSystem.value_or(QString());
        m_error->setText(messages.join(QStringLiteral(" - ")));
    }
    m_toggle->setIcon(expanded ? QStringLiteral("assets/icons/16x/drop_menu_hide.svg")
                               : QStringLiteral("assets/icons/16x/drop_menu_show.svg"));
    m_summaryArea->setVisible(!expanded && selected);
    if (selected)
        m_summary->showTemplate(*selected);
    m_expandedArea->setVisible(expanded);
    m_systemLabel->setVisible(!s.systemTemplates.empty());
    fillRows();
}

void TemplatePickerDialog::fillRows()
{
    const AIArticleTemplateState& s = m_store->state();
    const std::optional<QString> selection =
        m_params.selectedTemplate ? std::optional<QString>(m_params.selectedTemplate->id) : std::nullopt;
    // The store announces changes that leave the cards as they are, such as a loading flag, and
    // then the existing cards are kept. m_rowsFilled covers the first run: empty lists and no
    // selection equal the initial values, and the card for a new template would not be made.
    if (m_rowsFilled && s.userTemplates == m_shownUser && s.systemTemplates == m_shownSystem && selection == m_shownSelection)
        return;
    m_rowsFilled = true;
    m_shownUser = s.userTemplates;
    m_shownSystem = s.systemTemplates;
    m_shownSelection = selection;

    QPointer<TemplatePickerDialog> self(this);
    TemplateCardActions actions;
    // The callback is looked up in the params at the tap, since new params with the same lists and
    // selection leave the old cards in place.
    actions.onSelect = [self](const ArticleTemplatePtr& tpl) {
        if (self && self->m_params.onTemplateSelected)
            self->m_params.onTemplateSelected(tpl);
    };
    actions.onEdit = [self](const ArticleTemplatePtr& tpl) {
        if (self)
            self->openTemplateEditorDialog(tpl);
    };
    actions.onDetails = [self](const ArticleTemplatePtr& tpl) {
        if (self)
            self->openTemplateDetailDialog(tpl);
    };
    // A card gets its selected mark at construction, so a selection moving from one id to another
    // makes both rows anew.
    const auto cardsOf = [&](const ArticleTemplateList& list) {
        QList<QWidget*> cards;
        for (const ArticleTemplatePtr& tpl : list)
            cards.append(new TemplateCard(tpl, selection && tpl->id == *selection, actions));
        return cards;
    };
    auto* create = new NewTemplateCard([self] {
        if (self)
            self->openTemplateEditorDialog(nullptr);
    });
    if (s.userTemplates.empty()) {
        m_userRow->setLoneItem(create);
    } else {
        QList<QWidget*> items = cardsOf(s.userTemplates);
        items.append(create);
        m_userRow->setItems(items);
    }
    m_systemRow->setItems(cardsOf(s.systemTemplates));
}

void TemplatePickerDialog::paintEvent(QPaintEvent*)
{
    // While the spinner or the error shows, there is no box for the shadow to belong to.
    if (!m_box->isVisible())
        return;
    // The parent paints before its children, so the box covers the middle of the shadow and only
    // the part in the layout's margins stays visible. The transparent fill leaves the shadow as
    // the only thing drawn.
    QPainter p(this);
    BoxDecoration shadow;
    shadow.fill = Qt::transparent;
    shadow.radius = TPM::kBoxRadius;
    shadow.shadow = withAlpha(Qt::black, TPM::kShadowOpacity);
    shadow.blur = TPM::kShadowBlur;
    paintBoxDecoration(p, QRectF(m_box->geometry()).translated(0, TPM::kShadowOffset), shadow);
}

} // namespace ltt::templates

#include "moc_template_picker_dialog.cpp"
