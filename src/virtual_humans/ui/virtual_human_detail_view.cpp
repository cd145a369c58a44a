/*
 * Shows one virtual human's profile as a scrolling column of titled cards. Every human gets the
 * profile cards; one that is not a system human also gets a memory card and buttons to edit and
 * delete it. Edit runs the callback given to the constructor, while delete starts a coroutine that
 * asks, posts the id to the back end, shows a toast and then notifies the AIVirtualHumanBloc. The
 * view can be destroyed while that coroutine waits, so it holds the view through a QPointer and
 * tests it again after each wait.
 */
#include "virtual_humans/ui/virtual_human_detail_view.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/painting.h"
#include "kit/scroll_frame.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "models/errors.h"
#include "shell/provided_holders.h"
#include "virtual_humans/ai_virtual_human_bloc.h"
#include "virtual_humans/profile_field_labels.h"
#include "virtual_humans/ui/profile_section_views.h"
#include "virtual_humans/ui/virtual_human_metrics.h"
#include "virtual_humans/ui/virtual_human_page_parts.h"
#include "virtual_humans/virtual_human_making.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::virtual_humans {

namespace {

using M = VirtualHumanMetrics;

const QString kDeletePath = QStringLiteral("/api/v1/ai/delete-simple-virtual-human");

// A titled card of the profile: corner radius 12, a thin border and a soft shadow.
class SectionCard : public QWidget {
public:
    SectionCard(const QString& title, QWidget* body, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("profileSection"));
        auto* column = new QVBoxLayout(this);
        // The card is painted 6 inside the widget's edge, so kShadow is added to each inner
        // margin: 6 + 16 = 22 leaves the text 16 from the visible border at the sides.
        column->setContentsMargins(kShadow + 16, kShadow + 14, kShadow + 16, kShadow + 16);
        column->setSpacing(12);
        AppTextOptions heading;
        heading.fontSize = 18;
        heading.fontWeight = 700;
        column->addWidget(new AppText(title, heading, this));
        // The card becomes the body's parent, so the body is deleted along with it.
        body->setParent(this);
        column->addWidget(body);
        // paintEvent reads the theme colours afresh each time, so a repaint is enough to follow a
        // theme change.
        onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BoxDecoration box = shadowBoxDecoration(appColors().card, withAlpha(Qt::black, isDarkTheme() ? 0.25 : 0.05));
        box.radius = M::kSectionRadius;
        box.blur = kShadow;
        box.borderColor = appColors().border;
        box.borderWidth = 1;
        // A widget cannot paint outside its own rectangle; the inset of kShadow on each side
        // leaves the blurred shadow room to show.
        paintBoxDecoration(p, QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow), box);
    }

private:
    static constexpr int kShadow = 6;
};

// Built outside the coroutine: GCC 12 rejects a braced JSON initialiser inside its frame.
Json deleteBody(const QString& id)
{
    return Json {{"id", toStd(id)}};
}

QString deleteQuestion()
{
    return QStringLiteral("确定要删除这个专属虚拟人吗？\n(注意：如果当前虚拟人被 AI 工作室使用，会连带从工作室中移除。\n此操作不可恢复)");
}

// An outlined button 60 high across the view: its icon and text centred together.
AppButton* actionButton(const QString& text, const QString& icon, std::optional<QColor> colour, QWidget* parent)
{
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    // With a colour, the icon is tinted to match the text; without one, it is drawn with no blend.
    row->addWidget(new SvgIcon(icon, 16, colour, colour ? IconBlendMode::srcIn : IconBlendMode::none, label), 0, Qt::AlignVCenter);
    AppTextOptions look;
    look.fontSize = 14;
    look.color = colour;
    row->addWidget(new AppText(text, look, label), 0, Qt::AlignVCenter);
    row->addStretch(1);
    AppButtonOptions options;
    options.text = text;
    options.label = label;
    options.height = M::kActionHeight;
    // Without a colour these options stay unset, and the button chooses its own.
    if (colour) {
        options.textColor = colour;
        options.foregroundColor = colour;
    }
    auto* button = new AppButton(ButtonSize::medium, ButtonType::outline, options, parent);
    // Takes the width the layout offers but keeps its height.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

VirtualHumanDetailView::VirtualHumanDetailView(VirtualHumanPtr human, std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent), m_human(std::move(human))
{
    setObjectName(QStringLiteral("virtualHumanDetailView"));
    // Read through m_human, because the constructor's argument has already been moved from.
    const VirtualHuman& v = *m_human;
    const VirtualHumanProperty& p = v.property;
    const FieldLabel label = [](const QString& key) { return profileFieldLabel(key); };
    namespace views = profile_section_views;

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // Each card carries a transparent rim of 6 for its shadow. Taking 6 off the side margins puts
    // the visible borders at kSectionSide, and taking 12 off the spacing makes up for the two rims
    // that meet between neighbours, so the visible gap is kSectionGap.
    column->setContentsMargins(M::kSectionSide - 6, M::kSectionGap - 6, M::kSectionSide - 6, M::kSectionGap);
    column->setSpacing(M::kSectionGap - 12);
    addSection(content, QStringLiteral("基础信息"), views::basicInfo(v, p.basicInfo, label));
    if (!v.isSystem()) {
        const VirtualHumanPageParts& parts = virtualHumanPageParts();
        // The memory section comes from a replaceable page part; when none is set, a placeholder
        // takes its place in the card.
        addSection(content, QStringLiteral("虚拟人记忆"),
                   parts.memorySection ? parts.memorySection(v.id)
                                       : missingPagePart(QStringLiteral("虚拟人记忆文档"), QStringLiteral("VirtualHumanMemorySection")));
    }
    addSection(content, QStringLiteral("外观特征"), views::appearance(p.appearance, label));
    addSection(content, QStringLiteral("家庭背景"), views::familyBackground(p.familyBackground, label));
    addSection(content, QStringLiteral("教育背景"), views::education(p.education, label));
    addSection(content, QStringLiteral("职业经历"), views::career(p.career, label));
    addSection(content, QStringLiteral("个性特征"), views::personality(p.personality, label));
    addSection(content, QStringLiteral("社交圈"), views::socialCircle(p.socialCircle, label));
    addSection(content, QStringLiteral("生活方式"), views::lifestyle(p.lifestyle, label));
    addSection(content, QStringLiteral("内心冲突"), views::innerConflict(p.innerConflict, label));
    addSection(content, QStringLiteral("关键事件"), views::keyEvents(p.keyEvents));
    addSection(content, QStringLiteral("未来规划"), views::futurePlans(p.futurePlans, label));
    addSection(content, QStringLiteral("其他属性"), views::extraAttributes(p.extraAttributes));

    if (!v.isSystem()) {
        auto* actions = new QWidget(content);
        auto* actionColumn = new QVBoxLayout(actions);
        // The side margins of 6 line the buttons up with the visible borders of the cards, not
        // with their shadow rims.
        actionColumn->setContentsMargins(6, 4, 6, 0);
        actionColumn->setSpacing(12);
        m_edit = actionButton(QStringLiteral("编辑虚拟人"), QStringLiteral("assets/icons/16x/edit.svg"), std::nullopt, actions);
        m_edit->setObjectName(QStringLiteral("editVirtualHuman"));
        m_edit->setOnTap([onEdit = std::move(onEdit)] {
            if (onEdit)
                onEdit();
        });
        m_delete = actionButton(QStringLiteral("删除虚拟人"), QStringLiteral("assets/icons/16x/delete.svg"), deleteActionColor(), actions);
        m_delete->setObjectName(QStringLiteral("deleteVirtualHuman"));
        // The returned task is dropped; a QCoro coroutine starts at once and runs on to its end
        // without it.
        m_delete->setOnTap([this] { deleteSimpleVirtualHuman(this); });
        actionColumn->addWidget(m_edit);
        actionColumn->addWidget(m_delete);
        column->addWidget(actions);
    }
    // Takes up spare height, so that a short profile stays at the top.
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new ScrollFrame(content, std::nullopt, this);
    fillScrollFrameBackground(frame, [] { return appColors().windowBackground; });
    outer->addWidget(frame);
}

// Needs the layout of `content` to be installed already. Titles are recorded in the order the
// cards appear.
void VirtualHumanDetailView::addSection(QWidget* content, const QString& title, QWidget* body)
{
    m_sectionTitles << title;
    content->layout()->addWidget(new SectionCard(title, body, content));
}

// Emits deletionFinished after a refusal by the user, a failure or a success alike, provided the
// view still exists; the signal does not tell which it was.
QCoro::Task<> deleteSimpleVirtualHuman(QPointer<VirtualHumanDetailView> view)
{
    if (!view)
        co_return;
    // Copied before the first wait, since the view may be gone by the time the user answers.
    const QString id = view->virtualHuman()->id;
    QCoro::Task<bool> asked = askDangerConfirm(view, QStringLiteral("确认删除"), deleteQuestion(), QStringLiteral("取消"),
                                               QStringLiteral("删除"));
    const bool confirmed = co_await std::move(asked);
    if (!confirmed) {
        if (view)
            Q_EMIT view->deletionFinished();
        co_return;
    }
    const QString failedLine = QStringLiteral("删除虚拟人失败");
    // Decided by the answer: a refusal without "msg" and an empty-bodied 5xx carry no text.
    std::optional<QString> failure;
    // `client` stays in scope through the else branch, so it outlives the request awaited there.
    if (const Result<TokenApiClient> client = signedInClient(); !client) {
        failure = client.error().message;
    } else {
        QCoro::Task<Result<ApiResponse>> sent = client->post(kDeletePath, deleteBody(id));
        const Result<ApiResponse> answer = co_await std::move(sent);
        if (!answer.ok())
            failure = refusalMessage(answer.error(), failedLine);
    }
    // Tests whether a message was set, not whether it has text: an empty string still counts as a
    // failure and leads to the error toast.
    if (failure) {
        logError(failedLine, *failure);
        showErrorToast(AppException(*failure).textForm());
    } else {
        showSuccessToast(QStringLiteral("虚拟人删除成功"));
        if (view) {
            // The bloc is looked up from the view, so this step needs the view alive; the toast
            // above does not.
            if (std::shared_ptr<AIVirtualHumanBloc> bloc = findHolder<AIVirtualHumanBloc>(view)) {
                bloc->add(ai_virtual_human_event::Init {});
                bloc->add(ai_virtual_human_event::SetSelectedIndex {kNoSelection});
            }
        }
    }
    // Tested anew, because the view may have been destroyed during the request.
    if (view)
        Q_EMIT view->deletionFinished();
}

} // namespace ltt::virtual_humans

#include "moc_virtual_human_detail_view.cpp"
