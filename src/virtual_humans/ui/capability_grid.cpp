/*
 * Turns the holder's state and the page's inputs into one of four stacked pages and fills the grid
 * page with cards. A change in the holder and a call to setInputs() both end in rebuild(), which
 * filters the list, picks the page, drops the old cards, builds new ones and passes them to
 * layoutCards(). Resize and show events run layoutCards() alone. Card callbacks lead back to the
 * page through m_inputs, except a status change, which goes straight to the holder. The ids of
 * cards that have made their entrance outlive a rebuild.
 */
#include "virtual_humans/ui/capability_grid.h"

#include "core/logging.h"
#include "kit/buttons.h"
#include "kit/scroll_frame.h"
#include "kit/toasts.h"
#include "virtual_humans/ui/capability_card.h"
#include "virtual_humans/ui/card_entry_animation.h"
#include "virtual_humans/ui/capability_metrics.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ltt::virtual_humans {

namespace {


// The label is made without a parent; the layout it is added to later gives it one.
AppText* gridText(const QString& text, double size, int weight, QColor color, int lines = 1,
                  Qt::Alignment align = Qt::AlignHCenter | Qt::AlignVCenter)
{
    AppText::Options o;
    o.fontSize = size;
    o.fontWeight = weight;
    o.color = color;
    o.maxLines = lines;
    o.textAlign = align;
    o.overflow = TextOverflow::ellipsis;
    return new AppText(text, o);
}

// Lowers only `text`. The query must already be in lower case, or a capital letter in it could
// never match.
bool containsLower(const QString& text, const QString& query)
{
    return text.toLower().contains(query);
}

bool anyContainsLower(const QStringList& texts, const QString& query)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return containsLower(t, query); });
}

// Equal stretches above and below keep the group in the middle of the page. Adding `top` and the
// labels to the layout makes `box` their parent, so they are deleted with it.
QWidget* centredMessage(QWidget* top, const QString& title, const QString& line)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(top, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(gridText(title, 18, 600, appColors().text));
    column->addWidget(gridText(line, 14, 400, appColors().secondaryText));
    column->addStretch(1);
    return box;
}

// A rounded box in the card colour holding `content`.
QWidget* welcomeBox(QLayout* content, const QString& name)
{
    auto* box = new QWidget;
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border and radius on this box; a rule without a selector would
    // also reach the widgets inside it.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                           .arg(name, appColors().card.name(), appColors().border.name()));
    // setLayout() also takes over the widgets already placed in `content`, so callers can fill the
    // layout before the box exists.
    box->setLayout(content);
    content->setContentsMargins(24, 20, 24, 20);
    return box;
}

} // namespace

// The steps run from widest to narrowest and the first one reached wins, so their order matters:
// 1500 misses 2560 and 1600, stops at 1440 and gives 5. Below 600 no step is reached and the
// result is 1. It is never 0, which layoutCards() needs because it divides by it.
int capabilityGridColumns(int windowWidth)
{
    static const std::pair<int, int> steps[] = {{2560, 7}, {1600, 6}, {1440, 5}, {1200, 4}, {900, 3}, {600, 2}};
    for (const auto& [width, columns] : steps)
        if (windowWidth >= width)
            return columns;
    return 1;
}

// An ability has to pass all three tests to stay. An empty search text, an unset status and an
// unset or empty category each skip their own test, so default filters return the whole list. The
// order of the input is kept and the results are copies, independent of the holder's vector.
std::vector<SoftCapability> shownCapabilities(const std::vector<SoftCapability>& filtered, const CapabilityFilters& filters)
{
    std::vector<SoftCapability> out;
    const QString query = filters.searchText.toLower();
    for (const SoftCapability& c : filtered) {
        if (!query.isEmpty()
            && !(containsLower(c.name, query) || containsLower(c.description, query) || containsLower(c.prompt, query)
                 || containsLower(c.category, query) || anyContainsLower(c.tags, query)
                 || anyContainsLower(c.variables, query)))
            continue;
        if (filters.status && c.status != *filters.status)
            continue;
        if (filters.category && !filters.category->isEmpty() && c.category != *filters.category)
            continue;
        out.push_back(c);
    }
    return out;
}

CapabilityGrid::CapabilityGrid(std::shared_ptr<SoftCapabilityCubit> holder, QWidget* parent)
    : QWidget(parent), m_holder(std::move(holder))
{
    const AppColors& c = appColors();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(CapabilityMetrics::kGridSideMargin, CapabilityMetrics::kGridTopMargin, CapabilityMetrics::kGridSideMargin, CapabilityMetrics::kGridTopMargin);
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);

    // The pages must be added in the order of the View enum (loading, noMatch, welcome, grid),
    // because rebuild() uses the enum value as the stack index.
    auto* spinner = new Spinner(48, 3);
    m_stack->addWidget(centredMessage(spinner, QStringLiteral("正在加载能力..."), QStringLiteral("请稍候，我们正在为您准备能力列表")));
    m_stack->addWidget(centredMessage(new SvgIcon(QStringLiteral("assets/icons/abilities/no_match.svg"), 56, c.hint,
                                                  IconBlendMode::srcIn),
                                      QStringLiteral("未找到匹配的能力"), QStringLiteral("尝试调整筛选条件或搜索关键词")));
    m_stack->addWidget(buildWelcome());

    auto* gridPage = new QWidget;
    auto* gridColumn = new QVBoxLayout(gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    m_cardsBox = new QWidget;
    m_cardsLayout = new QGridLayout(m_cardsBox);
    m_cardsLayout->setContentsMargins(4, 4, 4, 4);
    m_cardsLayout->setSpacing(CapabilityMetrics::kGridSpacing);
    m_cardsLayout->setAlignment(Qt::AlignTop);
    m_scroll = new ScrollFrame(m_cardsBox);
    fillScrollFrameBackground(m_scroll, [] { return appColors().windowBackground; });
    gridColumn->addWidget(m_scroll, 1);

    m_footer = new QWidget;
    auto* footerColumn = new QVBoxLayout(m_footer);
    footerColumn->setContentsMargins(0, 12, 0, 0);
    auto* rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setObjectName(QStringLiteral("capabilityFooterRule"));
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(QStringLiteral("#capabilityFooterRule { background: %1; }").arg(c.divider.name()));
    footerColumn->addWidget(rule);
    auto* line = new QHBoxLayout;
    line->addStretch(1);
    // The loop variable is a reference to the pointer, so the labels land in m_footerLine itself,
    // where rebuild() and footerTexts() find them.
    for (AppText*& text : m_footerLine) {
        text = gridText(QString(), 13, 400, c.secondaryText);
        line->addWidget(text);
        line->addSpacing(16);
    }
    line->addStretch(1);
    footerColumn->addLayout(line);
    m_loadMore = new AppButton(ButtonSize::medium, ButtonType::outline, QStringLiteral("加载更多"), [this] {
        // One further page at a time: the spinner stands in for the button while it loads.
        if (!m_holder->state().isLoadingMore)
            (void)m_holder->loadMore();
    });
    m_loadingMore = new Spinner(20, 2);
    footerColumn->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    footerColumn->addWidget(m_loadingMore, 0, Qt::AlignHCenter);
    gridColumn->addWidget(m_footer);
    m_stack->addWidget(gridPage);

    // The direct rebuild() gives the widget its first page without counting on subscribe() to call
    // back at once. The page's inputs are still the defaults here, so their callbacks are empty.
    m_holder->subscribe(this, [this](const SoftCapabilityState&) { rebuild(); });
    rebuild();
}

// Runs once, from the constructor, before the page can have set its inputs. The create button
// therefore looks up m_inputs.create at the click and does nothing while it is empty.
QWidget* CapabilityGrid::buildWelcome()
{
    const AppColors& c = appColors();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(20);
    column->addWidget(new SvgIcon(QStringLiteral("assets/icons/abilities/welcome.svg"), 48, c.primary, IconBlendMode::srcIn),
                      0, Qt::AlignHCenter);
    column->addWidget(gridText(QStringLiteral("欢迎探索能力世界！"), 24, 700, c.text));

    auto* about = new QVBoxLayout;
    about->setSpacing(12);
    auto* aboutHead = new QHBoxLayout;
    aboutHead->addWidget(new SvgIcon(QStringLiteral("assets/icons/abilities/idea.svg"), 20, c.primary, IconBlendMode::srcIn));
    aboutHead->addWidget(gridText(QStringLiteral("什么是能力？"), 17, 600, c.text, 1, Qt::AlignLeft | Qt::AlignVCenter), 1);
    about->addLayout(aboutHead);
    about->addWidget(gridText(QStringLiteral("能力是可以赋给虚拟人进行创作指导的内容。它可以是一句话、一段详细的写作风格指导、一个身份设定，"
                                             "甚至是一套完整的创作规则。这些能力将直接影响虚拟人的创作风格和内容质量。"),
                              14, 400, c.secondaryText, 4, Qt::AlignLeft | Qt::AlignTop));
    auto* examples = new QVBoxLayout;
    examples->setSpacing(12);
    examples->addWidget(gridText(QStringLiteral("能力示例："), 14, 600, c.text, 1, Qt::AlignLeft | Qt::AlignVCenter));
    // Each row holds an icon path, a title and a text. The path is plain ASCII; the other two need
    // fromUtf8().
    static const char* const rows[][3] = {
        {"assets/icons/abilities/style.svg", "写作风格", "用温暖、亲切的语气，像一位老朋友般娓娓道来，避免过于正式的语言。"},
        {"assets/icons/abilities/identity.svg", "身份设定", "你是一位资深的心理咨询师，善于倾听并给予温暖的建议。"},
        {"assets/icons/abilities/rules.svg", "创作规则", "所有内容都要以鼓励和正面为主，避免负面或消极的表达。"},
    };
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(new SvgIcon(QString::fromLatin1(row[0]), 18, c.primary, IconBlendMode::srcIn), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(gridText(QString::fromUtf8(row[1]), 14, 600, c.text, 1, Qt::AlignLeft | Qt::AlignVCenter));
        texts->addWidget(gridText(QString::fromUtf8(row[2]), 13, 400, c.secondaryText, 2, Qt::AlignLeft | Qt::AlignTop));
        line->addLayout(texts, 1);
        examples->addLayout(line);
    }
    auto* examplesBox = welcomeBox(examples, QStringLiteral("capabilityExamples"));
    about->addWidget(examplesBox);
    column->addWidget(welcomeBox(about, QStringLiteral("capabilityAbout")));

    auto* action = new QVBoxLayout;
    action->setSpacing(14);
    action->addWidget(gridText(QStringLiteral("开始创建专属能力吧！"), 16, 600, c.text));
    m_welcomeCreate = new AppButton(ButtonSize::medium, ButtonType::primary, QStringLiteral("立即创建能力"), [this] {
        if (m_inputs.create)
            m_inputs.create();
    });
    action->addWidget(m_welcomeCreate, 0, Qt::AlignHCenter);
    column->addWidget(welcomeBox(action, QStringLiteral("capabilityCallToAction")));
    column->addStretch(1);

    auto* limit = new QWidget;
    auto* limitRow = new QHBoxLayout(limit);
    limitRow->addStretch(1);
    // The stretches 1:4:1 give the content about two thirds of the width until this limit stops
    // it: at 900 px it gets roughly 600, at 1500 px it stays at 760 and the sides take the rest.
    content->setMaximumWidth(760);
    limitRow->addWidget(content, 4);
    limitRow->addStretch(1);
    auto* frame = new ScrollFrame(limit);
    fillScrollFrameBackground(frame, [] { return appColors().windowBackground; });
    return frame;
}

// Replaces all inputs at once, callbacks included, and rebuilds. Card pointers fetched before the
// call must not be used afterwards.
void CapabilityGrid::setInputs(CapabilityGridInputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

// Finds only cards on display; an ability that is filtered out gives null. The pointer is good
// until the next rebuild().
CapabilityCard* CapabilityGrid::card(const QString& abilityId) const
{
    for (CapabilityCard* c : m_cards)
        if (c->ability().id == abilityId)
            return c;
    return nullptr;
}

// Both tests are needed. rebuild() returns before it touches the footer when another page is
// chosen, so the footer keeps its last visibility. isHidden() reads the footer's own flag and does
// not depend on whether the window is on screen.
bool CapabilityGrid::showsFooter() const
{
    return m_view == View::grid && !m_footer->isHidden();
}

QStringList CapabilityGrid::footerTexts() const
{
    if (!showsFooter())
        return {};
    return {m_footerLine[0]->text(), m_footerLine[1]->text(), m_footerLine[2]->text()};
}

// Starts the update and returns at once. The outcome reaches the cards through the holder's state
// and the subscription, not through this call.
void CapabilityGrid::changeStatus(const SoftCapability& ability, CapabilityStatus status)
{
    // The coroutine can outlive both the card and the grid. It therefore gets its own share of the
    // holder, a copy of the id and a QPointer that turns null when the grid is destroyed. The
    // lambda captures nothing, because its closure object is gone after this statement while its
    // parameters live on in the coroutine frame.
    std::shared_ptr<SoftCapabilityCubit> holder = m_holder;
    QPointer<CapabilityGrid> self(this);
    const QString id = ability.id;
    // Not awaited by the card; the holder announces the outcome itself.
    [](std::shared_ptr<SoftCapabilityCubit> h, QString abilityId, CapabilityStatus target,
       QPointer<CapabilityGrid> grid) -> QCoro::Task<> {
        try {
            UpdateSoftCapabilityRequest change = UpdateSoftCapabilityRequest::statusOnly(target);
            (void)co_await h->updateCapability(abilityId, std::move(change));
        } catch (const std::exception& error) {
            logError(QStringLiteral("状态更新失败"), error);
            showErrorToast(grid, QStringLiteral("状态更新失败: ") + exceptionText(error));
        }
    }(holder, id, status, self);
}

// Cards are not updated in place: each run discards them and makes new ones, then lays them out
// and refreshes the footer.
void CapabilityGrid::rebuild()
{
    const SoftCapabilityState& s = m_holder->state();
    const std::vector<SoftCapability> shown = shownCapabilities(s.filteredCapabilities, m_inputs.filters);
    const bool filtering = !m_inputs.filters.searchText.isEmpty() || m_inputs.filters.status
        || (m_inputs.filters.category.has_value());
    // The loading page appears only while the holder has nothing to show. A reload with abilities
    // already in the list keeps the grid on screen.
    if (s.isLoading && s.filteredCapabilities.empty())
        m_view = View::loading;
    else if (shown.empty())
        m_view = filtering ? View::noMatch : View::welcome;
    else
        m_view = View::grid;
    m_stack->setCurrentIndex(int(m_view));

    // deleteLater() rather than delete, because a rebuild can start inside a card's own callback,
    // for instance a tap that makes the page set new inputs.
    for (CapabilityCard* c : m_cards)
        c->deleteLater();
    m_cards.clear();
    // Deleting a layout item leaves its widget alone; the widgets are dealt with just above.
    while (QLayoutItem* item = m_cardsLayout->takeAt(0))
        delete item;
    if (m_view != View::grid)
        return;

    for (const SoftCapability& ability : shown) {
        CapabilityCardInputs in;
        in.ability = ability;
        in.selected = m_inputs.selectedIds.contains(ability.id);
        in.batchMode = m_inputs.batchMode;
        const QString id = ability.id;
        // Batch mode and the callbacks are read at the tap. The id and the ability are copied into
        // the lambda, since `shown` is gone when rebuild() returns.
        in.onTap = [this, id, ability] {
            if (m_inputs.batchMode) {
                if (m_inputs.toggleSelection)
                    m_inputs.toggleSelection(id);
            } else if (m_inputs.edit) {
                m_inputs.edit(ability);
            }
        };
        in.onEdit = [this, ability] {
            if (m_inputs.edit)
                m_inputs.edit(ability);
        };
        in.onDelete = [this, id] {
            if (m_inputs.remove)
                m_inputs.remove(id);
        };
        in.onStatusChange = [this, ability](CapabilityStatus status) { changeStatus(ability, status); };
        in.onMembersChanged = m_inputs.onMembersChanged;
        in.onAbilitiesChanged = m_inputs.onAbilitiesChanged;
        auto* card = new CapabilityCard(std::move(in), m_holder, m_cardsBox);
        m_cards.push_back(card);
        // A card whose ability has already entered stands for the same card rebuilt: it stays
        // at rest. One rebuilt before it was ever drawn still enters.
        CardEntryAnimationSettings entrance;
        entrance.durationMs = CapabilityMetrics::kEnterMs;
        // Ids are added to m_enteredIds and never taken out, so a card that leaves through a
        // filter and comes back later appears at rest too.
        entrance.autoPlay = !m_enteredIds.contains(id);
        auto* entry = new CardEntryAnimation(card, [card](const CardEntryValues& values) { card->setEntryValues(values); },
                                             entrance, m_entryClock);
        // The id is recorded when the entrance really starts, not when the card is made; that lets
        // a card replaced before its start still enter.
        connect(entry, &CardEntryAnimation::started, this, [this, id] { m_enteredIds.insert(id); });
    }
    layoutCards();

    // isLoadingMore keeps the footer up while a page is being fetched, whatever hasMore says
    // meanwhile, so the spinner has a place.
    const bool footer = s.hasMore || s.isLoadingMore;
    m_footer->setVisible(footer);
    // The holder counts pages from 0: currentPage 0 reads "第 1 页".
    m_footerLine[0]->setText(QStringLiteral("第 %1 页").arg(s.currentPage + 1));
    m_footerLine[1]->setText(QStringLiteral("共 %1 个能力").arg(s.totalCount));
    m_footerLine[2]->setText(QStringLiteral("当前显示 %1 个").arg(s.filteredCapabilities.size()));
    m_loadMore->setVisible(!s.isLoadingMore);
    m_loadingMore->setVisible(s.isLoadingMore);
}

// Places the existing cards again without making new ones, so it is cheap enough for each resize.
// With no cards it only brings m_columns up to date.
void CapabilityGrid::layoutCards()
{
    const QWidget* top = window();
    // The column count follows the whole window, while the tile width below follows the viewport,
    // which is narrower when other panels share the window.
    m_columns = capabilityGridColumns(top ? top->width() : width());
    while (QLayoutItem* item = m_cardsLayout->takeAt(0))
        delete item;
    // The frame keeps 16 px on the right for its bar.
    const int available = m_scroll->scrollArea()->viewport()->width() - 16 - 8;
    // The further 8 px taken off above are the card layout's margins, 4 on each side. In one
    // column a 500 px viewport gives 476 px tiles, and a 100 px one would give 76, so the floor of
    // 120 applies. Before the division the gaps between columns are taken off, one fewer than the
    // columns.
    const int tileWidth = std::max(120, (available - (m_columns - 1) * CapabilityMetrics::kGridSpacing) / m_columns);
    const int tileHeight = int(tileWidth / CapabilityMetrics::kTileAspect);
    for (int i = 0; i < int(m_cards.size()); ++i) {
        m_cards[std::size_t(i)]->setFixedSize(tileWidth, tileHeight);
        // Fills row by row: with 4 columns, the card at index 6 goes to row 1, column 2.
        m_cardsLayout->addWidget(m_cards[std::size_t(i)], i / m_columns, i % m_columns);
        // A child created after its parent is visible starts hidden.
        m_cards[std::size_t(i)]->show();
    }
}

void CapabilityGrid::resizeEvent(QResizeEvent*)
{
    layoutCards();
}

// The first layout in the constructor ran before the final sizes were known, so it is repeated
// here. The filter moves along when the grid has come under another top-level window;
// m_watchedWindow is a QPointer, so a destroyed window is not touched.
void CapabilityGrid::showEvent(QShowEvent*)
{
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    layoutCards();
}

// Watches the top-level window, whose width can cross a column step without the grid itself
// changing size. The event is passed on, never consumed.
bool CapabilityGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        layoutCards();
    return QWidget::eventFilter(watched, event);
}

} // namespace ltt::virtual_humans

#include "moc_capability_grid.cpp"
