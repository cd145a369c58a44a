/*
 * Shows a modal panel that lists virtual humans for one studio and adds them to it or takes them
 * out. The dialog keeps no list of its own: render() rebuilds the middle area from the state of
 * the page's member holder, and runs again when that state is published, the palette changes or
 * the search text changes. Loads, adds and removals are requests to that holder, and their results
 * come back through the subscription. The dialog or the page may go away while a request runs, so
 * timers, list taps and coroutines hold QPointers and test them.
 */
#include "studio/members/ui/virtual_human_dialog.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/layout_items.h"
#include "kit/lottie_view.h"
#include "kit/modal_panel.h"
#include "kit/scroll_frame.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "studio/common/service_call.h"
#include "studio/members/ui/member_view_parts.h"
#include "studio/studios/ai_studio_cubit.h"
#include "studio/studios/ui/studio_views.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

// Green stands for both the added state and the add action, red for the remove action and the
// error icon.
const QColor kGreen(0x34, 0xC7, 0x59);
const QColor kRed(0xFF, 0x3B, 0x30);

void dialogLine(const QString& text)
{
    writeConsoleLine(QStringLiteral("[VirtualHumanDialog] ") + text);
}

// Works on its own copy, so the log line keeps the full wording while the toast shows the
// shortened one. Each occurrence goes, not just a leading one.
QString withoutExceptionWords(QString text)
{
    return text.remove(QStringLiteral("Exception: "));
}

// The persona's animation as a still in a circle, or a person icon without one.
class HumanAvatar : public QWidget {
public:
    HumanAvatar(QString animation, bool added, QWidget* parent = nullptr)
        : QWidget(parent), m_animation(std::move(animation)), m_added(added)
    {
        // Six pixels more than the disc leave room for its shadow: the disc spans 3 to 59 across
        // and 2 to 58 down, and the shadow, 1.5 lower, ends at 59.5 of 62.
        setFixedSize(VirtualHumanDialogMetrics::kAvatar + 6, VirtualHumanDialogMetrics::kAvatar + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF circle(3, 2, VirtualHumanDialogMetrics::kAvatar, VirtualHumanDialogMetrics::kAvatar);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 20));
        p.drawEllipse(circle.translated(0, 1.5));
        p.setBrush(m_added ? withAlpha(accentBlue(), 0.15) : studioPalette().mutedFill);
        p.drawEllipse(circle);
        QPainterPath clip;
        clip.addEllipse(circle);
        // The clip is set after the shadow and the disc, because the shadow reaches below the
        // circle and would be cut off. What is drawn from here on stays inside the circle.
        p.setClipPath(clip);
        if (m_animation.isEmpty()) {
            // Half of the 28 pixel icon is taken off the centre at (31, 30), which puts its corner
            // at (17, 16).
            p.drawPixmap(circle.center() - QPointF(14, 14),
                         renderSvgIcon(QStringLiteral("assets/icons/studio/user.svg"), QSize(28, 28),
                                       studioPalette().secondaryText, IconBlendMode::srcIn, devicePixelRatioF()));
            return;
        }
        const qreal dpr = devicePixelRatioF();
        // Frame 0 is rendered in device pixels to stay sharp on a scaled screen: at a ratio of 2
        // the 56 pixel circle asks for 112 by 112.
        const QImage still = renderLottieFrame(m_animation, 0, (circle.size() * dpr).toSize());
        // A null image leaves the plain disc, without the person icon.
        if (!still.isNull()) {
            // The still fills the circle and keeps its proportions; the clip cuts what sticks out.
            // At a ratio of 2, a still of 112 by 56 grows to 224 by 112 device pixels, which is
            // 112 by 56 in widget units, centred on the circle.
            const QSizeF drawn = QSizeF(still.size()).scaled(circle.size() * dpr, Qt::KeepAspectRatioByExpanding) / dpr;
            p.drawImage(QRectF(circle.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn), still);
        }
    }

private:
    QString m_animation;
    bool m_added;
};

// The square is returned without a parent; the layout it is added to hands it to the dialog.
QWidget* gradientIcon()
{
    class Square : public QWidget {
    public:
        Square() { setFixedSize(40, 40); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, 40, 40);
            g.setColorAt(0, avatarGradientStart());
            g.setColorAt(1, avatarGradientEnd());
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(rect(), 10, 10);
            p.drawPixmap(QPointF(10, 10), renderSvgIcon(QStringLiteral("assets/icons/studio/user_plus.svg"), QSize(20, 20),
                                                        Qt::white, IconBlendMode::srcIn, devicePixelRatioF()));
        }
    };
    return new Square;
}

} // namespace

// Builds the card for one fixed state: added picks the tag, the button's label and colours, the
// avatar's tint and the border, and there is no setter for it. A change of membership shows when
// the dialog builds new cards. The button just calls onAction; the card does not change the
// membership itself. The human must not be null, as its fields are read here and through human().
VirtualHumanCard::VirtualHumanCard(virtual_humans::VirtualHumanPtr human, bool added, std::function<void()> onAction,
                                   QWidget* parent)
    : QWidget(parent), m_human(std::move(human)), m_added(added)
{
    const StudioPalette& palette = studioPalette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);
    // The parameter has been moved from by now, so the body has to read m_human.
    row->addWidget(new HumanAvatar(m_human->animation, added), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    lines->addWidget(memberText(m_human->name, 15, 700, palette.text));
    // A human without a title gets a general one, and titleLine() returns the text shown, so it
    // can be this fallback too.
    m_title = memberText(m_human->title.isEmpty() ? QStringLiteral("专业助手") : m_human->title, 12, 500, accentBlue(palette));
    lines->addWidget(m_title);
    if (!m_human->personality.isEmpty())
        lines->addWidget(memberText(m_human->personality, 12, 400, palette.secondaryText, 2));
    lines->addStretch(1);
    row->addLayout(lines, 1);
    auto* actions = new QVBoxLayout;
    actions->setSpacing(6);
    if (added)
        actions->addWidget(new StudioInfoTag(QStringLiteral("已添加"), kGreen), 0, Qt::AlignRight);
    AppButtonOptions options;
    options.text = added ? QStringLiteral("移除") : QStringLiteral("添加");
    options.textColor = added ? kRed : kGreen;
    options.borderColor = added ? kRed : kGreen;
    m_action = new AppButton(ButtonSize::small, ButtonType::outline, options);
    m_action->setOnTap(std::move(onAction));
    actions->addWidget(m_action, 0, Qt::AlignRight);
    actions->addStretch(1);
    row->addLayout(actions);
}

QString VirtualHumanCard::titleLine() const
{
    return m_title->text();
}

void VirtualHumanCard::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_added ? withAlpha(kGreen, 0.6) : withAlpha(palette.outlineGrey, 0.3), 1));
    p.setBrush(palette.dark ? palette.sectionFill : QColor(Qt::white));
    // The one pixel outline is centred on its path, so the rectangle is drawn in by half a pixel
    // to keep the whole stroke inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Builds the title row, the search row and an empty column for the list, then subscribes and draws
// the current state. The order matters: render() writes to m_header and adds to m_listColumn, so
// both must exist before anything can call it.
VirtualHumanDialog::VirtualHumanDialog(Studio studio, AIStudioCubit& page, QWidget* parent)
    : QWidget(parent), m_studio(std::move(studio)), m_page(&page)
{
    dialogLine(QStringLiteral("对话框初始化开始..."));
    dialogLine(QStringLiteral("工作室ID: ") + m_studio.id);
    dialogLine(QStringLiteral("工作室名称: ") + m_studio.name);
    setFixedSize(VirtualHumanDialogMetrics::kWidth, VirtualHumanDialogMetrics::kHeight);
    const StudioPalette& palette = studioPalette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(gradientIcon());
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(memberText(QStringLiteral("添加虚拟人"), 18, 700, palette.text));
    // Left empty here; render() fills in the studio's name and the number of members.
    m_header = memberText(QString(), 12, 400, palette.secondaryText);
    titles->addWidget(m_header);
    head->addLayout(titles, 1);
    m_close = new AppButton(ButtonSize::small, ButtonType::outline, QStringLiteral("关闭"),
                            [this] { closeModalPanel(this); });
    head->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(head);

    auto* search = new QHBoxLayout;
    search->setSpacing(10);
    m_searchField = new SearchBox(QStringLiteral("搜索虚拟人名称、技能或描述..."));
    connect(m_searchField, &SearchBox::changed, this, [this](const QString& text) { onSearchChanged(text); });
    search->addWidget(m_searchField, 1);
    AppButtonOptions refresh;
    refresh.text = QStringLiteral("刷新");
    refresh.icon = new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/refresh.svg")), 14, accentBlue(palette),
                               IconBlendMode::srcIn);
    m_refresh = new AppButton(ButtonSize::medium, ButtonType::outline, refresh);
    // m_search is updated as soon as the field changes, so a refresh during the settle time
    // already uses the new text.
    m_refresh->setOnTap([this] { loadVirtualHumans(false); });
    search->addWidget(m_refresh);
    column->addLayout(search);

    m_listColumn = new QVBoxLayout;
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_listColumn, 1);

    // The state passed in is ignored, because render() reads it from the holder; its other callers
    // have none to pass.
    page.memberCubit().subscribe(this, [this](const VirtualMemberState&) { render(); });
    onStudioPaletteChanged(this, [this] { render(); });
    render();
    QPointer self(this);
    // The first load is queued and starts from the event loop, after the constructor has returned.
    // Until then the dialog shows what the holder already has.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->loadVirtualHumans(false);
    });
}

void VirtualHumanDialog::paintEvent(QPaintEvent*)
{
    const StudioPalette& palette = studioPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(palette.outlineGrey, 0.2), 1));
    p.setBrush(palette.dark ? palette.panelFill : QColor(0xF7, 0xF7, 0xF9));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), VirtualHumanDialogMetrics::kRadius,
                      VirtualHumanDialogMetrics::kRadius);
}

QSize VirtualHumanDialog::sizeHint() const
{
    return {VirtualHumanDialogMetrics::kWidth, VirtualHumanDialogMetrics::kHeight};
}

QString VirtualHumanDialog::headerLine() const
{
    return m_header->text();
}

// Looks through the cards of the last render(), which stay valid until the next one replaces them.
// Returns nullptr when no card has this id, and so in the cases without a list as well.
VirtualHumanCard* VirtualHumanDialog::card(const QString& humanId) const
{
    for (VirtualHumanCard* c : m_cards)
        if (c->human().id == humanId)
            return c;
    return nullptr;
}

// Asks the holder for the first page, or for the next one with loadMore, using the current search.
// The task is not awaited: what comes of it is drawn when the holder publishes a state.
void VirtualHumanDialog::loadVirtualHumans(bool loadMore)
{
    // The QPointer turns null when the page is destroyed, which the dialog may outlive.
    if (!m_page)
        return;
    dialogLine(QStringLiteral("开始加载可用虚拟人... (loadMore: ") + (loadMore ? QStringLiteral("true") : QStringLiteral("false"))
               + QLatin1Char(')'));
    dialogLine(QStringLiteral("搜索条件: ") + m_search);
    VirtualMemberCubit& members = m_page->memberCubit();
    // A second request for more is dropped while one is running. A reload is let through, since it
    // may carry a new search text.
    if (loadMore && members.isLoadingMoreAvailable())
        return;
    (void)members.loadAvailableVirtualHumans(loadMore, m_search.isEmpty() ? std::nullopt : std::optional(m_search));
    // A next page raises no loading flag: the last row shows its spinner from here.
    if (loadMore)
        render();
}

// Stores the text at once but loads after a pause. Each change starts its own timer, which loads
// only if its text is still the current one: with "a" typed at 0 ms and "ab" at 200 ms, the timer
// at 500 ms finds "ab" and does nothing, and the one at 700 ms loads.
void VirtualHumanDialog::onSearchChanged(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A difference in outer spaces alone is no change. The redraw does not wait for the load,
    // because m_search decides whether an empty list is shown as noMatch or as empty.
    if (trimmed != m_search) {
        m_search = trimmed;
        render();
    }
    QPointer self(this);
    QTimer::singleShot(VirtualHumanDialogMetrics::kSearchSettleMs, this, [self, trimmed] {
        if (self && self->m_search == trimmed)
            self->loadVirtualHumans(false);
    });
}

void VirtualHumanDialog::clearSearchOrReload()
{
    if (!m_search.isEmpty()) {
        // Without the blocker, setText() could emit changed and run onSearchChanged() a second
        // time beside the direct call below.
        const QSignalBlocker quiet(m_searchField);
        m_searchField->setText(QString());
        // The reload without a search follows after the settle time, not at once.
        onSearchChanged(QString());
    } else {
        loadVirtualHumans(false);
    }
}

// Throws away the middle area and builds it anew from the holder's state, so there is no partial
// update to keep in step. The scroll position is the one thing carried over.
void VirtualHumanDialog::render()
{
    if (!m_page)
        return;
    const StudioPalette& palette = studioPalette();
    const VirtualMemberCubit& holder = m_page->memberCubit();
    const VirtualMemberState& state = holder.state();
    m_header->setText(QStringLiteral("当前工作室：") + m_studio.name + QStringLiteral("（") + QString::number(state.members.size())
                      + QStringLiteral(" 人）"));

    // The order of the tests sets what wins. Loading takes over only while there is nothing to
    // show, so a refresh with 20 humans listed keeps the list. An error hides even a filled list.
    // An empty result is noMatch with a search text and empty without one.
    Case next = Case::list;
    if (state.isLoading && state.availableVirtualHumans.empty())
        next = Case::loading;
    else if (state.errorMessage)
        next = Case::error;
    else if (state.availableVirtualHumans.empty())
        next = m_search.isEmpty() ? Case::empty : Case::noMatch;

    // Must be read before the old content is retired. It is 0 when the last case shown had no
    // list.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // A tap inside the old content can lead here, as "加载更多" does through loadVirtualHumans(true).
    // Deleting the content directly would destroy the button whose handler is still running.
    retireWidget(m_content);
    // These point into the retired content and are reset together, so the accessors do not hand
    // out widgets of an earlier case.
    m_scroll = nullptr;
    m_cards.clear();
    m_loadMore = nullptr;
    m_caseButton = nullptr;
    m_texts.clear();
    m_case = next;

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Also records each text in m_texts, so caseTexts() matches what is on screen.
    const auto addText = [&](const QString& text, double size, int weight, const QColor& colour) {
        m_texts << text;
        column->addWidget(memberText(text, size, weight, colour, 3, Qt::AlignCenter));
    };
    QPointer self(this);
    const auto addCaseButton = [&](const QString& text, std::function<void()> onTap) {
        m_caseButton = new AppButton(ButtonSize::medium, ButtonType::primary, text, std::move(onTap));
        column->addWidget(m_caseButton, 0, Qt::AlignHCenter);
    };
    switch (next) {
    case Case::loading:
        // The stretches above and below centre the block vertically; the other cases without a
        // list do the same.
        column->addStretch(1);
        column->addWidget(new Spinner(32, 3, accentBlue(palette)), 0, Qt::AlignHCenter);
        addText(QStringLiteral("正在加载可用虚拟人..."), 14, 500, palette.secondaryText);
        column->addStretch(1);
        break;
    case Case::error:
        column->addStretch(1);
        column->addWidget(new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/error.svg")), 48, kRed,
                                      IconBlendMode::srcIn),
                          0, Qt::AlignHCenter);
        // Dereferencing is allowed here because Case::error is chosen only when a message is set.
        addText(*state.errorMessage, 14, 500, palette.text);
        addCaseButton(QStringLiteral("重新加载"), [self] { if (self) self->loadVirtualHumans(false); });
        column->addStretch(1);
        break;
    case Case::noMatch:
    case Case::empty: {
        const bool searched = next == Case::noMatch;
        column->addStretch(1);
        column->addWidget(new SvgIcon(IconAsset(QString::fromLatin1(searched ? "assets/icons/studio/search.svg"
                                                                          : "assets/icons/studio/bot.svg")),
                                      64, withAlpha(palette.secondaryText, 0.6), IconBlendMode::srcIn),
                          0, Qt::AlignHCenter);
        addText(searched ? QStringLiteral("没有找到匹配的虚拟人") : QStringLiteral("暂无可用的虚拟人"), 16, 700, palette.text);
        addText(searched ? QStringLiteral("尝试调整搜索条件") : QStringLiteral("请稍后重试或联系管理员"), 13, 400,
                palette.secondaryText);
        // One handler serves both labels: clearSearchOrReload() tests m_search again, and each
        // change of m_search redraws, so the label and the action agree.
        addCaseButton(searched ? QStringLiteral("清除搜索") : QStringLiteral("重新加载"),
                      [self] { if (self) self->clearSearchOrReload(); });
        column->addStretch(1);
        break;
    }
    case Case::list: {
        auto* rows = new QWidget;
        auto* rowColumn = new QVBoxLayout(rows);
        rowColumn->setContentsMargins(0, 0, 6, 0);
        rowColumn->setSpacing(10);
        for (const virtual_humans::VirtualHumanPtr& human : state.availableVirtualHumans) {
            // Membership is matched by the virtual human's id, not by the member's own id, which
            // removeVirtualHuman() has to look up.
            const bool added = std::any_of(state.members.begin(), state.members.end(),
                                           [&human](const StudioMember& m) { return m.virtualHumanId == human->id; });
            // The tap does what the card showed when it was built, as added is captured by value.
            // Once the membership changes, a new render() gives the card the opposite action.
            auto* card = new VirtualHumanCard(human, added, [self, human, added] {
                if (!self)
                    return;
                if (added)
                    (void)self->removeVirtualHuman(human);
                else
                    (void)self->addVirtualHuman(human);
            });
            m_cards.push_back(card);
            rowColumn->addWidget(card);
        }
        if (state.availableHasMore) {
            // The holder is asked as well because loading a further page does not set isLoading.
            // The button gives way to a spinner meanwhile, and m_loadMore stays null.
            if (state.isLoading || holder.isLoadingMoreAvailable()) {
                rowColumn->addWidget(new Spinner(20, 2, accentBlue(palette)), 0, Qt::AlignHCenter);
            } else {
                m_loadMore = new AppButton(ButtonSize::small, ButtonType::outline, QStringLiteral("加载更多"),
                                           [self] { if (self) self->loadVirtualHumans(true); });
                rowColumn->addWidget(m_loadMore, 0, Qt::AlignHCenter);
            }
        }
        rowColumn->addStretch(1);
        m_scroll = memberList(rows, QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"),
                              scrolled);
        column->addWidget(m_scroll);
        break;
    }
    }
    m_content = content;
    m_listColumn->addWidget(content);
}

// Sends the add request and reports the outcome in a toast. The list is not touched here; the
// cards follow the holder's state. The human is taken by value, so the coroutine keeps its own
// pointer when the card that started it is replaced.
QCoro::Task<> VirtualHumanDialog::addVirtualHuman(virtual_humans::VirtualHumanPtr human)
{
    if (!m_page)
        co_return;
    dialogLine(QStringLiteral("开始添加虚拟人（乐观模式）..."));
    dialogLine(QStringLiteral("虚拟人ID: ") + human->id);
    dialogLine(QStringLiteral("虚拟人名称: ") + human->name);
    const AddStudioMemberRequest request {human->id, human->name, human->title, std::nullopt};
    dialogLine(QStringLiteral("请求数据: ") + QString::fromStdString(request.toJson().dump()));
    // Copied before the wait, as the dialog may be closed during it. After co_await the code uses
    // these locals and no member of the dialog.
    QPointer self(this);
    QPointer<AIStudioCubit> page = m_page;
    const QString studioId = m_studio.id;
    const QString name = human->name;
    const Status added = co_await page->memberCubit().addMember(studioId, request);
    if (!added.ok()) {
        const QString text = failureText(added.error());
        dialogLine(QStringLiteral("添加虚拟人失败（已自动回滚）: ") + text);
        if (self)
            showErrorToast(self, QStringLiteral("添加失败：") + withoutExceptionWords(text));
        co_return;
    }
    // The studio's header figures follow; the dialog does not wait for them.
    if (page)
        (void)page->detailCubit().loadStudio(studioId);
    // With the dialog gone there is no toast, but the studio has still been reloaded above.
    if (self) {
        showSuccessToast(self, QStringLiteral("虚拟人 ") + name + QStringLiteral(" 添加成功"));
        dialogLine(QStringLiteral("虚拟人添加成功（乐观更新）"));
    }
}

// Works like addVirtualHuman(), but the server wants the member's id, so the member is first
// looked up by the human's id.
QCoro::Task<> VirtualHumanDialog::removeVirtualHuman(virtual_humans::VirtualHumanPtr human)
{
    if (!m_page)
        co_return;
    dialogLine(QStringLiteral("开始移除虚拟人（乐观模式）..."));
    dialogLine(QStringLiteral("虚拟人ID: ") + human->id);
    dialogLine(QStringLiteral("虚拟人名称: ") + human->name);
    dialogLine(QStringLiteral("工作室ID: ") + m_studio.id);
    QPointer self(this);
    QPointer<AIStudioCubit> page = m_page;
    const QString studioId = m_studio.id;
    const QString name = human->name;
    const auto& members = page->memberCubit().state().members;
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&human](const StudioMember& m) { return m.virtualHumanId == human->id; });
    // Starts out as a failure, so a human who is no longer a member takes the same error path as a
    // refused request, without a call to the server.
    Status removed = ApiError(ErrorCode::Internal, QStringLiteral("未找到要删除的成员"));
    if (found != members.end()) {
        // The id is copied because found points into the holder's state, which may change during
        // the wait. Neither found nor members is used after it.
        const QString memberId = found->id;
        dialogLine(QStringLiteral("找到要移除的成员ID: ") + memberId);
        removed = co_await page->memberCubit().removeMember(studioId, memberId);
    }
    if (!removed.ok()) {
        const QString text = failureText(removed.error());
        dialogLine(QStringLiteral("移除虚拟人失败（已自动回滚）: ") + text);
        if (self)
            showErrorToast(self, QStringLiteral("移除失败：") + withoutExceptionWords(text));
        co_return;
    }
    if (page)
        (void)page->detailCubit().loadStudio(studioId);
    if (self) {
        showSuccessToast(self, QStringLiteral("虚拟人 ") + name + QStringLiteral(" 移除成功"));
        dialogLine(QStringLiteral("虚拟人移除成功（乐观更新）"));
    }
}

// Creates the dialog without a parent and passes it to the modal panel, which its close button
// closes again. The constructor has just queued the first load, so no request has started when the
// panel opens.
VirtualHumanDialog* openVirtualHumanDialog(const QWidget* context, const Studio& studio, AIStudioCubit& page)
{
    auto* dialog = new VirtualHumanDialog(studio, page);
    openModalPanel(dialog, context);
    return dialog;
}

} // namespace ltt::studio

#include "moc_virtual_human_dialog.cpp"
