/*
 * Builds the form that creates or edits a persona, and carries its loading and saving. A persona
 * passed to the constructor makes it an edit form, and that one test decides the starting values,
 * the buttons, the request path and what follows a save. Widgets write avatar, gender and
 * attributes into members, while the text fields and domains are read from their widgets when
 * values() collects everything for a save. Loading the domains and saving are coroutines that
 * outlive the call that starts them, so they hold the form through a QPointer and test it again
 * after waiting.
 */
#include "virtual_humans/ui/virtual_human_profile_form.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/kit_widget.h"
#include "kit/scroll_frame.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "models/errors.h"
#include "shell/provided_holders.h"
#include "virtual_humans/ai_virtual_human_bloc.h"
#include "virtual_humans/ui/persona_making_controls.h"
#include "virtual_humans/ui/virtual_human_attributes_editor.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace ltt::virtual_humans {

namespace {

using PM = PersonaMakingMetrics;

constexpr int kStripHeight = 150;
constexpr int kTileWidth = 130;
constexpr int kTileGap = 20;
constexpr int kTileAnimation = 120;
// One tile and its gap, 130 + 20, so an arrow press moves the strip by one tile.
constexpr int kScrollStep = 150;
constexpr int kScrollMs = 300;
constexpr int kCreateButtonHeight = 60;

const QString kMale = QStringLiteral("男");
const QString kFemale = QStringLiteral("女");

// What the drop-down shows while no item is its value: a stored sex that is neither item shows
// as itself, so the user sees what saving would send back.
QString sexHint(const QString& sex)
{
    return sex.isEmpty() || sex == kMale || sex == kFemale ? QStringLiteral("请选择性别") : sex;
}

} // namespace

QCoro::Task<> loadFormDomains(QPointer<VirtualHumanProfileForm> form);
QCoro::Task<> runProfileSave(QPointer<VirtualHumanProfileForm> form);

VirtualHumanProfileForm::VirtualHumanProfileForm(VirtualHumanPtr edited, int index, std::function<void()> done, QWidget* parent)
    : QWidget(parent), m_edited(std::move(edited)), m_index(index), m_done(std::move(done))
{
    const bool edit = isEditForm();
    setObjectName(edit ? QStringLiteral("VirtualHumanEditForm") : QStringLiteral("VirtualHumanCreateForm"));
    // Copied before any widget is built, because the avatar strip, the gender drop-down and the
    // attribute editor take their starting values from these members.
    if (edit) {
        m_selectedAvatar = m_edited->animation;
        m_gender = m_edited->sex;
        m_profileAttributes = m_edited->property;
    }

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    column->addWidget(makingHeading(QStringLiteral("选择头像"), content));
    column->addWidget(buildAvatarStrip());

    column->addWidget(makingHeading(QStringLiteral("选择创作领域"), content));
    // makingCard() hands back the layout of the new card through this pointer. It is reused for
    // the three cards, so addField() puts its field into whichever card was made last.
    QVBoxLayout* rows = nullptr;
    column->addWidget(makingCard({}, {}, &rows, content));
    m_domains = new DomainChipPicker(content);
    rows->addWidget(m_domains);

    column->addWidget(makingHeading(QStringLiteral("输入角色信息"), content));
    column->addWidget(makingCard({}, {}, &rows, content));
    rows->setSpacing(16);
    m_name = addField(rows, QStringLiteral("*姓名"));
    {
        auto* block = new QWidget(rows->parentWidget());
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(6);
        AppText::Options o;
        o.fontSize = 13;
        o.color = appColors().secondaryText;
        blockColumn->addWidget(new AppText(QStringLiteral("*性别"), o, block));
        const OptionList genders = {{kMale, kMale}, {kFemale, kFemale}};
        // The stored sex is passed both as value and to sexHint(). With a value that is neither
        // item, the hint shows that text, and m_gender still holds it for the save.
        m_genderSelect = new AppSelect(genders, edit ? m_gender : QString(), [this](const QString& g) { chooseGender(g); },
                                       sexHint(edit ? m_gender : QString()), ButtonSize::medium, block);
        m_genderSelect->setObjectName(QStringLiteral("genderSelect"));
        blockColumn->addWidget(m_genderSelect, 0, Qt::AlignLeft);
        rows->addWidget(block);
    }
    m_age = addField(rows, QStringLiteral("*年龄"));
    // Keeps typed input to digits and accepts an empty field, but sets no bound on length or size;
    // limitAgeInput() cuts the text on change. QLineEdit does not apply a validator to setText().
    m_age->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_age));
    // textChanged also fires for setText(), so the stored age filled in further down passes
    // through the same rule. This connection has to come before that.
    connect(m_age, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_limitingAge)
            return;
        const QString kept = limitAgeInput(text);
        if (kept == text)
            return;
        // The cut runs the rule once per change, not again on its own result.
        m_limitingAge = true;
        m_age->setText(kept);
        m_age->setCursorPosition(int(kept.size()));
        m_limitingAge = false;
    });
    m_introduction = addField(rows, QStringLiteral("个人简介"));
    m_style = addField(rows, QStringLiteral("对话风格"));
    // The introduction field holds the persona's dialogue and the style field its personality.
    // values() maps them back the same way, so the two places must change together.
    if (edit) {
        m_name->setText(m_edited->name);
        m_age->setText(QString::number(m_edited->age));
        m_introduction->setText(m_edited->dialogue);
        m_style->setText(m_edited->personality);
    }

    VirtualHumanAttributesEditor::Inputs inputs;
    // Reads the fields at the moment the editor calls it, so the editor gets what is typed by then
    // and not the values from construction.
    inputs.read = [this] { return fillInInputs(); };
    // Copies the editor's result into the member that values() sends; an attribute change that did
    // not come through here would be missing from the save.
    inputs.onChanged = [this](const VirtualHumanProperty& property) { m_profileAttributes = property; };
    m_editor = new VirtualHumanAttributesEditor(edit ? VirtualHumanAttributesEditor::Variant::edit
                                                     : VirtualHumanAttributesEditor::Variant::create,
                                                std::move(inputs), m_profileAttributes, content);
    column->addWidget(makingCard({}, {}, &rows, content));
    m_editor->setParent(rows->parentWidget());
    rows->addWidget(m_editor);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(16);
    AppButton::Options saveLook;
    saveLook.height = kCreateButtonHeight;
    saveLook.text = edit ? QStringLiteral("保存修改") : QStringLiteral("开始生成");
    m_save = new AppButton(ButtonSize::medium, ButtonType::primary, saveLook, content);
    m_save->setObjectName(QStringLiteral("profileSave"));
    m_save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    if (edit) {
        // Copied from the save button's look, so both have the same height; with equal stretch
        // they share the row evenly, cancel on the left.
        AppButton::Options cancelLook = saveLook;
        cancelLook.text = QStringLiteral("取消修改");
        m_cancel = new AppButton(ButtonSize::medium, ButtonType::danger, cancelLook, content);
        m_cancel->setObjectName(QStringLiteral("profileCancel"));
        m_cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(m_cancel, &QAbstractButton::clicked, this, [this] { cancel(); });
        actions->addWidget(m_cancel, 1);
    }
    actions->addWidget(m_save, 1);
    column->addLayout(actions);
    column->addStretch(1);

    auto* frame = new ScrollFrame(content, std::nullopt, this);
    fillScrollFrameBackground(frame, [] { return appColors().windowBackground; });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    onThemeChanged(this, [this] { update(); });

    // Started last because a QCoro task runs at once up to its first wait, and its result goes
    // into m_domains. The returned task is dropped, and the coroutine carries on without it.
    loadFormDomains(QPointer<VirtualHumanProfileForm>(this));
}

VirtualHumanProfileForm::~VirtualHumanProfileForm() = default;

void VirtualHumanProfileForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), appColors().windowBackground);
}

// Adds a labelled text field to rows and returns its inner line edit, whose object name is the
// label text, asterisk included. The layout must already belong to a widget, which becomes the
// parent of the block.
QLineEdit* VirtualHumanProfileForm::addField(QVBoxLayout* rows, const QString& label)
{
    QWidget* owner = rows->parentWidget();
    AppText::Options o;
    o.fontSize = 13;
    o.color = appColors().secondaryText;
    auto* block = new QWidget(owner);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(6);
    blockColumn->addWidget(new AppText(label, o, block));
    KitTextFieldOptions fieldLook;
    fieldLook.decoration.minimumHeight = 40;
    auto* field = new KitTextField(fieldLook, block);
    field->lineEdit()->setObjectName(label);
    blockColumn->addWidget(field);
    rows->addWidget(block);
    return field->lineEdit();
}

// Builds the row of avatar tiles with an arrow over each end. The constructor calls it once, after
// an edited persona's avatar has been copied in, so that the matching tile can be marked before it
// returns.
QWidget* VirtualHumanProfileForm::buildAvatarStrip()
{
    auto* holder = new QWidget;
    holder->setFixedHeight(kStripHeight);
    m_strip = new QScrollArea(holder);
    m_strip->setObjectName(QStringLiteral("profileAvatarStrip"));
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden but still holds the scroll position; the animation and the arrows work
    // through its value and maximum.
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->viewport()->setAutoFillBackground(false);
    auto* tiles = new QWidget;
    auto* row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kTileGap);
    const AvatarTile::Look look {QSize(kTileWidth, kStripHeight - 10), QSize(kTileAnimation, kTileAnimation), 2, true,
                                 !isEditForm()};
    for (const QString& path : profileFormAvatars()) {
        // The path is captured by copy, since the loop's reference does not outlast the loop and
        // the tile calls back much later.
        auto* tile = new AvatarTile(path, look, [this, path] { selectAvatar(path); }, tiles);
        row->addWidget(tile);
        m_tiles.push_back(tile);
    }
    // QScrollArea::setWidget() switches on autoFillBackground for the widget it takes, so the
    // tiles' own setting has to be made after this call.
    m_strip->setWidget(tiles);
    // The strip shows the form's own background, not the scroll view's.
    tiles->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_strip);

    AppIconButton* left = TinyIconButton(QStringLiteral("assets/icons/kit/chevron_left.svg"), [this] { scrollAvatarStrip(-kScrollStep); }, holder);
    left->setToolTip(QStringLiteral("向左滚动"));
    left->setObjectName(QStringLiteral("avatarScrollLeft"));
    AppIconButton* right = TinyIconButton(QStringLiteral("assets/icons/kit/chevron_right.svg"), [this] { scrollAvatarStrip(kScrollStep); }, holder);
    right->setToolTip(QStringLiteral("向右滚动"));
    right->setObjectName(QStringLiteral("avatarScrollRight"));
    m_scrollLeft = left;
    m_scrollRight = right;
    // The arrows sit over the strip's edges and follow its size.
    class EdgeKeeper : public QObject {
    public:
        // Being a child of the holder, the filter lives as long as the widget it watches and needs
        // no other owner.
        EdgeKeeper(QWidget* holder, QWidget* left, QWidget* right) : QObject(holder), m_left(left), m_right(right)
        {
            holder->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Centres the arrows vertically, 4 pixels from the sides. For a holder of 600 by 150
            // and arrows of 24 by 24, y is (150 - 24) / 2 = 63, the left one stands at x 4 and the
            // right one at 600 - 24 - 4 = 572. raise() keeps them above the strip.
            if (event->type() == QEvent::Resize) {
                auto* w = static_cast<QWidget*>(watched);
                const int y = (w->height() - m_left->sizeHint().height()) / 2;
                m_left->move(4, y);
                m_right->move(w->width() - m_right->sizeHint().width() - 4, y);
                m_left->raise();
                m_right->raise();
            }
            // The holder still gets the event, which its layout needs to resize the strip.
            return false;
        }

    private:
        QWidget* m_left;
        QWidget* m_right;
    };
    new EdgeKeeper(holder, left, right);
    // The strip has not been laid out yet, so its range says nothing; the arrows start as for a
    // strip at its left end that has more to show, until updateAvatarScrollArrows() first runs.
    m_scrollLeft->hide();
    m_scrollRight->show();

    m_scroll = new QVariantAnimation(this);
    m_scroll->setDuration(kScrollMs);
    m_scroll->setEasingCurve(makingEaseInOut());
    connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_strip->horizontalScrollBar()->setValue(v.toInt());
    });
    connect(m_scroll, &QVariantAnimation::finished, this, [this] { updateAvatarScrollArrows(); });
    // Covers scrolling by other means, such as the wheel. During the animation the arrows are left
    // alone, so they do not change under the pointer, and the finished handler sets them once at
    // the end.
    connect(m_strip->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_scroll->state() != QAbstractAnimation::Running)
            updateAvatarScrollArrows();
    });
    // Runs after the tiles exist. A stored avatar that matches no tile marks none, yet stays
    // selected and is sent on save.
    if (m_selectedAvatar)
        selectAvatar(*m_selectedAvatar);
    return holder;
}

void VirtualHumanProfileForm::selectAvatar(const QString& path)
{
    m_selectedAvatar = path;
    for (AvatarTile* tile : m_tiles)
        tile->setSelected(tile->path() == path);
}

// Scrolls from where the strip is now, not from where a running animation was heading: pressed at
// 50 on the way to 150, the right arrow aims for 200. The target stays within the bar's range, so
// 60 - 150 becomes 0.
void VirtualHumanProfileForm::scrollAvatarStrip(int delta)
{
    QScrollBar* bar = m_strip->horizontalScrollBar();
    const int target = std::clamp(bar->value() + delta, 0, bar->maximum());
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

// When all tiles fit, the maximum is 0 and both arrows disappear.
void VirtualHumanProfileForm::updateAvatarScrollArrows()
{
    const QScrollBar* bar = m_strip->horizontalScrollBar();
    m_scrollLeft->setVisible(bar->value() > 0);
    m_scrollRight->setVisible(bar->value() < bar->maximum());
}

// Called by the drop-down and from code. The comparison before setValue() keeps a choice made in
// the drop-down from being written back to it, while a call from code still updates what it shows.
void VirtualHumanProfileForm::chooseGender(const QString& gender)
{
    if (!isEditForm())
        m_chosenGender = gender;
    m_gender = gender;
    if (m_genderSelect->value() != gender)
        m_genderSelect->setValue(gender);
}

// Gives the attribute editor the role fields as plain text, with the age as typed and the chosen
// domains joined into one string.
FillInInputs VirtualHumanProfileForm::fillInInputs() const
{
    return {m_name->text(), m_age->text(), m_gender, m_introduction->text(), m_style->text(), domainNamesText(m_domains->selected())};
}

ProfileFormValues VirtualHumanProfileForm::values() const
{
    ProfileFormValues v;
    v.avatar = m_selectedAvatar;
    v.name = m_name->text();
    // In the create form the sex stays empty until one is chosen, which leaves it to
    // profileFormProblem() to judge; the edit form starts from the stored one.
    v.sex = isEditForm() ? m_gender : m_chosenGender.value_or(QString());
    v.ageText = m_age->text();
    v.domains = m_domains->selected();
    v.dialogue = m_introduction->text();
    v.personality = m_style->text();
    v.property = m_profileAttributes;
    return v;
}

// Fills the domain picker and, for an edited persona, marks its domains. domainsLoaded is emitted
// on success but not after a failed load.
QCoro::Task<> loadFormDomains(QPointer<VirtualHumanProfileForm> form)
{
    QCoro::Task<Result<CreationDomainOptions>> loading = loadCreationDomainOptions();
    Result<CreationDomainOptions> options = co_await std::move(loading);
    if (!options.ok()) {
        // The picker keeps its spinner; saving then stops at the domain check.
        logError(QStringLiteral("加载创作领域失败"), options.error().message);
        co_return;
    }
    // The form may have been deleted during the wait; the failure branch above does not touch it
    // and so needs no test.
    if (!form)
        co_return;
    form->m_domains->setOptions(std::move(options).value());
    if (form->m_edited) {
        // Matched by id, because the picker needs its own option objects and not the persona's. A
        // domain of the persona that is no longer offered stays unselected, and a save then sends
        // the domains without it.
        for (const CreationDomain& own : form->m_edited->domains)
            for (const CreationDomainOptionPtr& option : form->m_domains->options())
                if (option->id == own.id)
                    form->m_domains->preselect(option);
    }
    Q_EMIT form->domainsLoaded();
}

void VirtualHumanProfileForm::save()
{
    runProfileSave(QPointer<VirtualHumanProfileForm>(this));
}

// Checks the values, builds the body, sends it and reports the outcome. m_saving is set after the
// checks, so their early returns have nothing to undo, and before the wait, so that a second press
// finds it set.
QCoro::Task<> runProfileSave(QPointer<VirtualHumanProfileForm> form)
{
    // One press, one request: a press while the last one is under way would make a second persona.
    if (!form || form->m_saving)
        co_return;
    // A copy taken before the request; what the user types during the wait is not part of this
    // save.
    const ProfileFormValues values = form->values();
    if (const std::optional<QString> problem = profileFormProblem(values)) {
        showWarningToast(form, *problem);
        co_return;
    }
    const bool edit = form->isEditForm();
    const Result<Json> body = simpleVirtualHumanBody(values, edit ? std::optional<QString>(form->m_edited->id) : std::nullopt);
    if (!body.ok()) {
        showErrorToast(form, AppException(body.error().message).textForm());
        co_return;
    }
    form->m_saving = true;
    const QString failedLine = edit ? QStringLiteral("更新虚拟人失败") : QStringLiteral("创建虚拟人失败");
    // Decided by the answer: a refusal without "msg" and an empty-bodied 5xx carry no text.
    std::optional<QString> failure;
    // The client is declared in the if statement and therefore lives through the else branch,
    // including the wait for the answer. A missing sign-in takes the same failure path as a
    // refused request.
    if (const Result<TokenApiClient> client = signedInClient(); !client) {
        failure = client.error().message;
    } else {
        QCoro::Task<Result<ApiResponse>> sent =
            client->post(QString::fromLatin1(edit ? kUpdateSimplePath : kCreateSimplePath), body.value());
        const Result<ApiResponse> answer = co_await std::move(sent);
        if (!answer.ok())
            failure = refusalMessage(answer.error(), failedLine);
    }
    // The failure is logged even when the form is gone; the toast, the flag and the signal need
    // the form.
    if (failure) {
        logError(failedLine, *failure);
        if (form) {
            form->m_saving = false;
            showErrorToast(form, AppException(*failure).textForm());
            Q_EMIT form->saveFinished();
        }
        co_return;
    }
    showSuccessToast(form, edit ? QStringLiteral("虚拟人更新成功") : QStringLiteral("虚拟人创建成功"));
    if (!form)
        co_return;
    // Cleared before the signal, so a slot that asks isSaving() or saves again finds the form
    // free.
    form->m_saving = false;
    Q_EMIT form->saveFinished();
    // Looked up from the form's place in the widget tree and may be missing; the list is then not
    // reloaded, but an edit form still calls its done callback.
    const std::shared_ptr<AIVirtualHumanBloc> bloc = findHolder<AIVirtualHumanBloc>(form);
    if (edit) {
        if (bloc)
            bloc->add(ai_virtual_human_event::InitWithIndex {form->m_index});
        // Comes last because it makes the page replace this form. The page deletes it later, not
        // within this call.
        if (form->m_done)
            form->m_done();
    } else if (bloc) {
        // The create form has no position in the list and no done callback, so after the reload
        // event it asks for no selection.
        bloc->add(ai_virtual_human_event::Init {});
        bloc->add(ai_virtual_human_event::SetSelectedIndex {kNoSelection});
    }
}

// Nothing in the form writes to m_edited, so typed changes vanish with the form. The list is
// reloaded with this persona's index before edit mode ends.
void VirtualHumanProfileForm::cancel()
{
    if (const std::shared_ptr<AIVirtualHumanBloc> bloc = findHolder<AIVirtualHumanBloc>(this))
        bloc->add(ai_virtual_human_event::InitWithIndex {m_index});
    if (m_done)
        m_done();
}

// The null persona is what makes this a create form; the index -1 and the empty callback go with
// it.
VirtualHumanCreateForm::VirtualHumanCreateForm(QWidget* parent) : VirtualHumanProfileForm(nullptr, -1, {}, parent) {}

// human must not be null: isEditForm() would be false, and the form would look and save like the
// create form.
VirtualHumanEditForm::VirtualHumanEditForm(VirtualHumanPtr human, int index, std::function<void()> done, QWidget* parent)
    : VirtualHumanProfileForm(std::move(human), index, std::move(done), parent)
{
}

} // namespace ltt::virtual_humans

#include "moc_virtual_human_profile_form.cpp"
