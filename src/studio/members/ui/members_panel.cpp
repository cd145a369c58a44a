/*
 * Shows a studio's members as a searchable list beside the detail of the selected one. The member
 * holder notifies the panel, and render() hands the holder's state, the search text and the
 * selected id to the list view, which replaces its whole content with rows or a message. Taps,
 * search input and buttons come back as callbacks that change the panel's search or selection, or
 * ask the holder to load or to clear its error. The selected record is a copy, which render()
 * brings up to date one event loop turn later.
 */
#include "studio/members/ui/members_panel.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/layout_items.h"
#include "kit/scroll_frame.h"
#include "kit/studio_palette.h"
#include "kit/svg_icon.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "studio/members/member_display.h"
#include "studio/members/ui/member_view_parts.h"
#include "studio/members/members_async_handler.h"
#include "studio/members/ui/member_detail_view.h"
#include "studio/members/ui/studio_member_tile.h"
#include "studio/members/ui/virtual_human_dialog.h"
#include "studio/studios/ai_studio_cubit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

AppText* panelText(const QString& value, double size, int weight, QColor colour, int lines = 1,
                   Qt::Alignment align = Qt::AlignCenter)
{
    return memberText(value, size, weight, colour, lines, align);
}

void panelLine(const QString& text)
{
    writeConsoleLine(QStringLiteral("[MembersPanel] ") + text);
}

// The hairline between the column and the detail.
class ColumnFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const StudioPalette& palette = studioPalette();
        QPainter p(this);
        p.fillRect(rect(), palette.dark ? palette.panelFill : QColor(0xF7, 0xF7, 0xF9));
        // The line takes the last pixel column, x = 279 in a column 280 wide. The panel's layout
        // leaves a right margin of 1 so that no child covers it.
        p.fillRect(QRect(width() - 1, 0, 1, height()), palette.divider);
    }
};

} // namespace

MemberListView::MemberListView(AIStudioCubit& page, std::function<void(const StudioMember&)> onSelect,
                               std::function<void()> onClearFilters, QWidget* parent)
    : QWidget(parent), m_page(&page), m_onSelect(std::move(onSelect)), m_onClearFilters(std::move(onClearFilters))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
}

QStringList MemberListView::caseTexts() const
{
    return m_texts;
}

// Finds a button of the shown case by its exact label, or returns nullptr. The pointer is good
// only until the next show(), which replaces the buttons.
AppButton* MemberListView::caseButton(const QString& text) const
{
    for (AppButton* b : m_buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

// Rebuilds the area from scratch on each call: it picks the case, retires the old content and
// fills a new widget. Nothing is carried over from the previous content but the scroll position.
void MemberListView::show(const VirtualMemberState& state, const QString& searchText,
                          const std::optional<QString>& selectedId, const QString& studioId)
{
    const StudioPalette& palette = studioPalette();
    const std::vector<StudioMember> filtered = filterMembers(state.members, searchText);
    // The order of the tests matters. Loading and error count only while there are no members, so
    // a reload or a failure with rows present leaves the rows on screen. With 5 members and a
    // search that matches none the result is noMatch; with no members, no loading and no error it
    // is empty.
    Case next = Case::list;
    if (state.isLoading && state.members.empty())
        next = Case::loading;
    else if (state.errorMessage && state.members.empty())
        next = Case::error;
    else if (filtered.empty() && !state.members.empty())
        next = Case::noMatch;
    else if (filtered.empty())
        next = Case::empty;

    // Has to be read before the old content is retired. It is 0 when the previous case had no
    // list.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // This can run inside a tap on a tile of that same content, by way of selectMember() and
    // render(). The pointers below refer to its children and are dropped with it.
    retireWidget(m_content);
    m_scroll = nullptr;
    m_tiles.clear();
    m_texts.clear();
    m_buttons.clear();
    m_case = next;

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(10);
    // Records each text as it is added, so that caseTexts() gives them in display order.
    const auto addText = [&](const QString& text, double size, int weight, const QColor& colour, int lines = 1) {
        m_texts << text;
        column->addWidget(panelText(text, size, weight, colour, lines));
    };
    const auto addButton = [&](const QString& text, ButtonType type, std::function<void()> onTap) {
        auto* button = new AppButton(ButtonSize::small, type, text, std::move(onTap));
        m_buttons.push_back(button);
        column->addWidget(button, 0, Qt::AlignHCenter);
    };
    // The buttons capture this guarded pointer instead of the view, so a tap after the page has
    // gone does nothing.
    QPointer<AIStudioCubit> page = m_page;
    switch (next) {
    case Case::loading:
        column->addStretch(1);
        column->addWidget(tintedSquare(new Spinner(28, 2.5, accentBlue()), 64, accentBlue()), 0, Qt::AlignHCenter);
        addText(QStringLiteral("正在加载成员数据..."), 15, 600, palette.text);
        addText(QStringLiteral("请稍候，我们正在为您准备团队成员信息"), 12, 400, palette.secondaryText, 2);
        column->addStretch(1);
        break;
    case Case::error: {
        const QColor red(0xFF, 0x3B, 0x30);
        column->addStretch(1);
        column->addWidget(tintedSquare(new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/error.svg")), 36, red,
                                                   IconBlendMode::srcIn),
                                       80, red),
                          0, Qt::AlignHCenter);
        addText(QStringLiteral("加载成员数据失败"), 15, 600, palette.text);
        // An error with an empty message still selects the error case, since only the presence of
        // the optional is tested; a general text then takes its place.
        addText(state.errorMessage->isEmpty() ? QStringLiteral("未知错误，请稍后重试") : *state.errorMessage, 12, 400,
                palette.secondaryText, 4);
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle. The outcome arrives through the holder's state.
        addButton(QStringLiteral("重试加载"), ButtonType::primary, [page, studioId] {
            if (page)
                (void)page->memberCubit().loadMembers(studioId);
        });
        addButton(QStringLiteral("清除错误"), ButtonType::outline, [page] {
            if (page)
                page->memberCubit().clearError();
        });
        column->addStretch(1);
        break;
    }
    case Case::noMatch:
        column->addStretch(1);
        addText(QStringLiteral("没有找到匹配的成员"), 15, 600, palette.text);
        addText(QStringLiteral("尝试调整筛选条件或搜索关键词"), 12, 400, palette.secondaryText, 2);
        addButton(QStringLiteral("清除筛选"), ButtonType::primary, m_onClearFilters);
        column->addStretch(1);
        break;
    case Case::empty:
        column->addStretch(1);
        column->addWidget(tintedSquare(new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/users.svg")), 32,
                                                   palette.secondaryText, IconBlendMode::srcIn),
                                       64, palette.secondaryText),
                          0, Qt::AlignHCenter);
        addText(QStringLiteral("暂无成员"), 15, 600, palette.text);
        addText(QStringLiteral("点击左下角按钮添加您的第一个成员"), 12, 400, palette.secondaryText, 2);
        column->addStretch(1);
        break;
    case Case::list: {
        // The scroll area reaches the edges of the view; the rows carry their own margins inside
        // it.
        column->setContentsMargins(0, 0, 0, 0);
        auto* rows = new QWidget;
        auto* rowColumn = new QVBoxLayout(rows);
        rowColumn->setContentsMargins(12, 4, 12, 4);
        rowColumn->setSpacing(MembersPanelMetrics::kRowGap);
        for (const StudioMember& member : filtered) {
            const bool selected = selectedId && *selectedId == member.id;
            // The callback holds a copy of the member, because the filtered vector ends with this
            // call.
            auto* tile = new StudioMemberTile(member, selected, [onSelect = m_onSelect, member] { onSelect(member); },
                                              m_page.data());
            m_tiles.push_back(tile);
            rowColumn->addWidget(tile);
        }
        // The scroll area stretches its widget to the viewport, so without this a few rows would
        // spread over the full height instead of staying at the top.
        rowColumn->addStretch(1);
        m_scroll = memberList(rows, QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                                                   "QScrollBar:vertical { width: 4px; background: transparent; }"
                                                   "QScrollBar::handle:vertical { background: rgba(142,142,147,90); "
                                                   "border-radius: 2px; }"
                                                   "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"),
                              scrolled);
        column->addWidget(m_scroll);
        break;
    }
    }
    m_content = content;
    m_column->addWidget(content);
}

// Builds the column and the detail first and connects the holder afterwards, because render() uses
// m_list and needs m_detail once a member is selected.
MembersPanel::MembersPanel(Studio studio, AIStudioCubit& page, QWidget* parent)
    : QWidget(parent), m_studio(std::move(studio)), m_page(&page)
{
    const StudioPalette& palette = studioPalette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new ColumnFrame;
    left->setFixedWidth(MembersPanelMetrics::kColumnWidth);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 16, 1, 16);
    column->setSpacing(12);
    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    header->setSpacing(4);
    header->addWidget(panelText(QStringLiteral("工作室成员"), 17, 700, palette.text, 1, Qt::AlignLeft | Qt::AlignVCenter));
    header->addWidget(panelText(m_studio.name + QStringLiteral(" • 成员列表"), 12, 400, palette.secondaryText, 1,
                            Qt::AlignLeft | Qt::AlignVCenter));
    column->addLayout(header);

    // Guards the callbacks handed to the child views, which check it before they call back into
    // the panel.
    QPointer self(this);
    m_list = new MemberListView(
        page, [self](const StudioMember& member) { if (self) self->selectMember(member); },
        [self] { if (self) self->clearFilters(); });
    column->addWidget(m_list, 1);

    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(16, 0, 16, 0);
    bottom->setSpacing(10);
    m_searchField = new SearchBox(QStringLiteral("搜索成员..."));
    m_searchField->setFixedHeight(MembersPanelMetrics::kSearchHeight);
    // The comparison skips a render when the field reports the text the panel already has, as it
    // may after clearFilters().
    connect(m_searchField, &SearchBox::changed, this, [this](const QString& text) {
        if (text != m_search) {
            m_search = text;
            render();
        }
    });
    bottom->addWidget(m_searchField);
    AppButtonOptions addOptions;
    addOptions.text = QStringLiteral("添加成员");
    addOptions.height = MembersPanelMetrics::kAddButtonHeight;
    addOptions.mainAxisMin = false;
    addOptions.backgroundColor = accentBlue(palette);
    addOptions.icon = new SvgIcon(IconAsset(QStringLiteral("assets/icons/studio/user_plus.svg")), 16, Qt::white,
                                  IconBlendMode::srcIn);
    m_add = new AppButton(ButtonSize::medium, ButtonType::primary, addOptions);
    m_add->setOnTap([this] { openAddDialog(); });
    bottom->addWidget(m_add);
    column->addLayout(bottom);
    row->addWidget(left);

    m_detail = new MemberDetailView(m_studio, [self] { if (self) self->notifyMembersChanged(); });
    row->addWidget(m_detail, 1);

    // Each change of the holder or of the palette redraws the list through render(), the one place
    // that reads the state.
    page.memberCubit().subscribe(this, [this](const VirtualMemberState&) { render(); });
    onStudioPaletteChanged(this, [this] { render(); });
    render();
    // The first load starts once the event loop runs, after the constructor has finished.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->ensureMembersLoaded();
    });
}

// Passes the current state to the list, then checks whether the selected member's record has
// changed there. Call it after any change of m_search or m_selected, since the list keeps neither.
void MembersPanel::render()
{
    if (!m_page)
        return;
    const VirtualMemberState& state = m_page->memberCubit().state();
    m_list->show(state, m_search, m_selected ? std::optional(m_selected->id) : std::nullopt, m_studio.id);
    if (!m_selected)
        return;
    // The selected record follows the holder: a changed status shows without a new selection.
    const auto fresh = std::find_if(state.members.begin(), state.members.end(),
                                    [this](const StudioMember& m) { return m.id == m_selected->id; });
    // Equal records stop here, so a state change that does not touch the selected member leaves
    // the detail alone.
    if (fresh == state.members.end() || *fresh == *m_selected)
        return;
    QPointer self(this);
    // A copy, because the iterator points into the holder's state, which may change before the
    // timer fires.
    const StudioMember next = *fresh;
    // The selection is checked again when the timer fires. If member A changed and the user picked
    // B in the meantime, A's record is dropped instead of replacing B in the detail.
    QTimer::singleShot(0, this, [self, next] {
        if (!self || !self->m_selected || self->m_selected->id != next.id)
            return;
        self->m_selected = next;
        self->m_detail->setMember(next);
    });
}

// Selecting the same id again does nothing; newer data for that member comes through render(). The
// selection is stored before render() so that the list marks the right row.
void MembersPanel::selectMember(const StudioMember& member)
{
    if (m_selected && m_selected->id == member.id)
        return;
    m_selected = member;
    m_detail->setMember(member);
    render();
}

// m_search is emptied before the field, so a change signal from setText finds equal texts and does
// not render a second time.
void MembersPanel::clearFilters()
{
    m_search.clear();
    m_searchField->setText(QString());
    render();
}

void MembersPanel::ensureMembersLoaded(bool force)
{
    if (!m_page)
        return;
    const VirtualMemberState& state = m_page->memberCubit().state();
    // State held for another studio never counts as loaded. For this studio an empty list without
    // loading or error does not count either, so a studio without members is asked for again on
    // each call.
    if (!force && state.studioId == m_studio.id
        && (!state.members.empty() || state.isLoading || state.errorMessage))
        return;
    (void)loadPanelMembers();
}

// Copies the page pointer and the id before the first suspension and does not touch the panel
// after the await, so the panel may be destroyed while the load runs.
QCoro::Task<> MembersPanel::loadPanelMembers()
{
    QPointer<AIStudioCubit> page = m_page;
    const QString studioId = m_studio.id;
    // A lambda coroutine reads its captures from the closure object. Keeping that in a local holds
    // them alive until the co_await below has returned.
    const std::function<QCoro::Task<>()> operation = [page, studioId]() -> QCoro::Task<> {
        if (page)
            co_await page->memberCubit().loadMembers(studioId);
    };
    const std::optional<MembersFailure> failure = co_await MembersAsyncHandler::run(operation);
    // A failure caught by the handler is only logged here; what the list shows comes from the
    // holder's state.
    if (failure) {
        const MembersErrorInfo info = MembersErrorInfo::fromError(*failure);
        panelLine(QStringLiteral("确保数据加载时出错: ") + info.message);
        panelLine(QStringLiteral("错误详情: ") + info.details.value_or(QStringLiteral("null")));
    }
}

// Forces the load, because the members already held would otherwise make ensureMembersLoaded()
// return at once.
void MembersPanel::notifyMembersChanged()
{
    panelLine(QStringLiteral("成员数据更新回调被触发"));
    ensureMembersLoaded(true);
}

void MembersPanel::openAddDialog()
{
    if (m_page)
        openVirtualHumanDialog(this, m_studio, *m_page);
}

} // namespace ltt::studio

#include "moc_members_panel.cpp"
