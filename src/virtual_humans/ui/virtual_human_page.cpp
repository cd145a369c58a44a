/*
 * Shows the state of an AIVirtualHumanBloc as one of four stacked pages: a spinner, an error with
 * a retry button, an empty notice or the two panes. User input goes to the holder as an event, and
 * its state changes come back through the subscription to render(), which leaves the right pane to
 * renderRight(). Edit mode is a flag of the page and not part of that state, so code that changes
 * it calls renderRight() itself. The right pane is rebuilt when the index, the persona or the edit
 * flag differs from what it was built for, so other renders leave a half-filled form alone.
 */
#include "virtual_humans/ui/virtual_human_page.h"

#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/scroll_frame.h"
#include "kit/theme.h"
#include "shell/provided_holders.h"
#include "virtual_humans/ui/virtual_human_card_grid.h"
#include "virtual_humans/ui/virtual_human_detail_view.h"
#include "virtual_humans/ui/virtual_human_metrics.h"
#include "virtual_humans/ui/virtual_human_page_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ltt::virtual_humans {

namespace {

using M = VirtualHumanMetrics;
namespace ev = ai_virtual_human_event;

const QString kChoosePrompt = QStringLiteral("请选择一个虚拟身份，或点击下方添加新身份");

// The object name set here is what shownMessage() looks for in the right pane.
AppText* centredText(const QString& text, QWidget* parent)
{
    AppTextOptions o;
    o.fontSize = 15;
    o.maxLines = 3;
    o.overflow = TextOverflow::ellipsis;
    o.textAlign = Qt::AlignCenter;
    auto* t = new AppText(text, o, parent);
    t->setObjectName(QStringLiteral("virtualHumanMessage"));
    return t;
}

// The box becomes the parent of inner, so a caller can get the stacked page back with
// inner->parentWidget(); the empty notice is found that way.
QWidget* centred(QWidget* inner)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    inner->setParent(box);
    layout->addWidget(inner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

} // namespace

// One table for the whole program, made on the first call. renderRight() reads it at each rebuild,
// so a part handed in later appears the next time the pane is built.
VirtualHumanPageParts& virtualHumanPageParts()
{
    static VirtualHumanPageParts parts;
    return parts;
}

// Replaces the object name given by centredText(), so shownMessage() does not report a placeholder
// as a message.
QWidget* missingPagePart(const QString& name, const QString& className)
{
    auto* text = centredText(name + QStringLiteral("尚未接入（") + className + QStringLiteral("）"), nullptr);
    text->setObjectName(QStringLiteral("missingPagePart"));
    text->setProperty("partClass", className);
    text->setMinimumHeight(80);
    return text;
}

VirtualHumanPage::VirtualHumanPage(QWidget* parent) : VirtualHumanPage(AIVirtualHumanBloc::create(), parent) {}

VirtualHumanPage::VirtualHumanPage(std::shared_ptr<AIVirtualHumanBloc> bloc, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("VirtualHumanPage"));
    // Provided on the page itself, so a widget inside finds the holder by searching upward from
    // where it sits.
    HolderProvider::on(this)->provide(m_bloc);

    m_stack = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    m_loadingPage = centred(new Spinner(32, 3));
    m_stack->addWidget(m_loadingPage);

    m_errorPage = new QWidget;
    auto* errorColumn = new QVBoxLayout(m_errorPage);
    errorColumn->addStretch(1);
    m_errorText = centredText({}, m_errorPage);
    errorColumn->addWidget(m_errorText, 0, Qt::AlignHCenter);
    errorColumn->addSpacing(16);
    auto* retry = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("Retry"),
                                [this] { m_bloc->add(ev::Init {}); }, m_errorPage);
    retry->setObjectName(QStringLiteral("virtualHumanRetry"));
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_stack->addWidget(m_errorPage);

    m_emptyText = centredText(QStringLiteral("没有可用的虚拟人"), nullptr);
    m_stack->addWidget(centred(m_emptyText));

    m_panes = new QWidget;
    auto* row = new QHBoxLayout(m_panes);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    m_grid = new VirtualHumanCardGrid({[this](int v) { select(v); }, {}, {}});
    auto* gridFrame = new ScrollFrame(m_grid, std::nullopt, m_panes);
    fillScrollFrameBackground(gridFrame, [] { return appColors().windowBackground; });
    row->addWidget(gridFrame, M::kLeftStretch);
    m_rightHolder = new QWidget(m_panes);
    auto* rightLayout = new QVBoxLayout(m_rightHolder);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_rightHolder, M::kRightStretch);
    m_stack->addWidget(m_panes);

    onThemeChanged(this, [this] { update(); });
    m_bloc->subscribe(this, [this](const AIVirtualHumanState&) { render(); });
    // Draws the state the holder already has, which may be a loaded list when the holder was
    // handed in.
    render();
}

void VirtualHumanPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), appColors().windowBackground);
}

VirtualHumanPage::~VirtualHumanPage()
{
    // Closes a holder handed in through the second constructor too, so whoever shares it must not
    // count on it after the page is gone.
    m_bloc->close();
}

QString VirtualHumanPage::shownMessage() const
{
    if (m_stack->currentWidget() == m_errorPage)
        return m_errorText->text();
    if (m_stack->currentWidget() == m_emptyText->parentWidget())
        return m_emptyText->text();
    if (m_stack->currentWidget() == m_panes) {
        if (auto* text = qobject_cast<AppText*>(m_right); text && text->objectName() == QLatin1String("virtualHumanMessage"))
            return text->text();
    }
    return {};
}

VirtualHumanDetailView* VirtualHumanPage::detailView() const
{
    return qobject_cast<VirtualHumanDetailView*>(m_right);
}

void VirtualHumanPage::select(int value)
{
    // Cleared before the event is added, so a render caused by the event already sees edit mode
    // off.
    m_editing = false;
    m_bloc->add(ev::SetSelectedIndex {value});
    // Leaving edit mode on the card already selected changes no state.
    renderRight();
}

// The first match wins: loading hides an error, and an error hides the personas. The right pane's
// widget is kept while another page is in front.
void VirtualHumanPage::render()
{
    const AIVirtualHumanState& s = m_bloc->state();
    if (s.isLoading) {
        m_stack->setCurrentWidget(m_loadingPage);
        return;
    }
    if (s.hasError) {
        m_errorText->setText(QStringLiteral("Error: ") + s.errorMessage.value_or(QString()));
        m_stack->setCurrentWidget(m_errorPage);
        return;
    }
    if (s.virtualHumans.empty()) {
        m_stack->setCurrentWidget(m_emptyText->parentWidget());
        return;
    }
    m_grid->setVirtualHumans(s.virtualHumans, s.selectedIndex);
    // Must come before renderRight(), which returns at once unless the panes are the current page.
    m_stack->setCurrentWidget(m_panes);
    renderRight();
}

void VirtualHumanPage::renderRight()
{
    const AIVirtualHumanState& s = m_bloc->state();
    if (m_stack->currentWidget() != m_panes)
        return;
    const VirtualHumanPtr human = s.selected();
    // The persona is compared by pointer, so a new object for the same persona rebuilds the pane.
    // m_rightBuilt covers the first call: index 0 with no persona and no edit mode equals the
    // fields' initial values and would otherwise leave the pane blank.
    if (m_rightBuilt && m_rightIndex == s.selectedIndex && m_rightHuman == human && m_rightEditing == m_editing)
        return;
    m_rightBuilt = true;
    m_rightIndex = s.selectedIndex;
    m_rightHuman = human;
    m_rightEditing = m_editing;

    if (m_right) {
        // Out of the pane at once; a deletion of the shown persona may still be waiting in it.
        m_right->hide();
        m_rightHolder->layout()->removeWidget(m_right);
        // Deleted later because the old widget may be the caller: the profile's edit button and
        // the edit form's done callback both lead here while their own code is still running.
        m_right->deleteLater();
    }
    const VirtualHumanPageParts& parts = virtualHumanPageParts();
    QWidget* next = nullptr;
    if (s.selectedIndex == kCreateEntry) {
        next = parts.createForm ? parts.createForm() : missingPagePart(QStringLiteral("订制虚拟人表单"), QStringLiteral("VirtualHumanCreateForm"));
    } else if (s.selectedIndex == kGenerateEntry) {
        next = parts.generationPanel ? parts.generationPanel()
                                     : missingPagePart(QStringLiteral("AI一键生成虚拟人"), QStringLiteral("VirtualHumanCreationDialog"));
    } else if (human && m_editing) {
        // The form keeps this callback and may run it after a network wait, so it holds the page
        // through a QPointer and does nothing once the page is gone.
        auto done = [self = QPointer<VirtualHumanPage>(this)] {
            if (!self)
                return;
            self->m_editing = false;
            self->renderRight();
        };
        next = parts.editForm ? parts.editForm(human, s.selectedIndex, done)
                              : missingPagePart(QStringLiteral("编辑虚拟人表单"), QStringLiteral("VirtualHumanEditForm"));
    } else if (human) {
        // Sets the flag and asks for a rebuild; the index and persona are unchanged, so the flag
        // alone makes renderRight() replace the profile with the edit form.
        next = new VirtualHumanDetailView(human, [this] {
            m_editing = true;
            renderRight();
        });
    } else {
        next = centredText(kChoosePrompt, nullptr);
    }
    // setParent() leaves a widget hidden, hence the show() after it is in the layout.
    next->setParent(m_rightHolder);
    m_rightHolder->layout()->addWidget(next);
    next->show();
    m_right = next;
}

} // namespace ltt::virtual_humans

#include "moc_virtual_human_page.cpp"
