/*
 * Lists the built-in system capabilities with a switch for each and keeps the switches in step
 * with the studio's enable records. A load awaits two calls in turn, first the catalogue and then
 * the records, and stores them in m_capabilities and m_enables. rebuild() draws the whole body
 * anew from these two and m_isLoading, so state has to be written before it is called. A toggle
 * sends its change first and alters the map only on success; a failure shows a toast and loads
 * again. Both coroutines hold a QPointer to the section, because it can be destroyed while they
 * are suspended.
 */
#include "studio/studios/ui/detail/system_capability_section.h"

#include "core/logging.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/layout_items.h"
#include "kit/studio_palette.h"
#include "kit/toasts.h"
#include "models/errors.h"
#include "studio/capabilities/capability_api.h"
#include "studio/capabilities/capability_type_icon.h"
#include "studio/studios/ui/detail/detail_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace ltt::studio {

namespace {

const QString kSectionHeaderIcon = QStringLiteral("assets/icons/capabilities/system.svg");
const QString kSectionInfoIcon = QStringLiteral("assets/icons/capabilities/info.svg");
const QString kSectionRefreshIcon = QStringLiteral("assets/icons/capabilities/refresh.svg");

// What a failed call shows after its prefix: the error as a raised one prints.
QString shownFailure(const ApiError& error)
{
    return AppException(error.message).textForm();
}

} // namespace

// The row keeps only the capability's id and the switch. What a flip means is left to onToggle,
// which the section binds to the right capability and record.
SystemCapabilityRow::SystemCapabilityRow(const SystemCapability& capability, bool enabled,
                                         std::optional<QString> enableId, std::function<void(bool)> onToggle,
                                         QWidget* parent)
    : QWidget(parent), m_capabilityId(capability.id)
{
    Q_UNUSED(enableId);
    const StudioPalette& palette = studioPalette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(12);
    row->addWidget(detailIconBox(capabilityTypeIcon(capability.type), 36, 18, accentBlue(palette), 0.12));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(detailText(capability.displayName, 14, 600, palette.text));
    texts->addWidget(detailText(capability.description, 12, 400, palette.secondaryText, 2));
    // The stretch of 1 gives the texts the spare width, which pushes the switch to the right edge.
    row->addLayout(texts, 1);
    m_switch = new ToggleSwitch(enabled, std::move(onToggle), studioSwitchOptions());
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
}

SystemCapabilitySection::SystemCapabilitySection(Studio studio, QWidget* parent)
    : QWidget(parent), m_studio(std::move(studio))
{
    const StudioPalette& palette = studioPalette();
    auto* card = detailCard(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    // The cast is unchecked: it relies on detailCard installing a QVBoxLayout on the card.
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(detailIconBox(kSectionHeaderIcon, 40, 20, accentBlue(palette), 0.12));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(detailText(QStringLiteral("系统能力管理"), 16, 600, palette.text));
    titles->addWidget(detailText(QStringLiteral("该工作室创作中可用系统能力"), 12, 400, palette.secondaryText));
    header->addLayout(titles, 1);
    AppIconButtonOptions options;
    options.tooltip = QStringLiteral("刷新");
    options.iconSize = 18;
    // Dropping the task doesn't stop the load. rebuild() disables this button while m_isLoading is
    // set, so it can't start a second load over a running one.
    m_refresh = new AppIconButton(32, kSectionRefreshIcon, [this] { (void)loadStudioSystemCapabilities(); }, options);
    header->addWidget(m_refresh);
    column->addLayout(header);
    // A fixed place for the body: rebuild() swaps the widget in this layout and leaves the header
    // above it alone.
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodyLayout);
    // Gives the section a body before anything is loaded. The load that follows runs up to its
    // first suspension within this constructor, so the spinner replaces this body before the event
    // loop can paint it.
    rebuild();
    (void)loadStudioSystemCapabilities();
}

void SystemCapabilitySection::setStudio(Studio studio)
{
    if (studio == m_studio)
        return;
    m_studio = std::move(studio);
    (void)loadStudioSystemCapabilities();
}

bool SystemCapabilitySection::isEnabled(const QString& capabilityId) const
{
    const auto it = m_enables.find(capabilityId);
    // A record alone isn't enough: one that exists with isEnabled false shows its switch off,
    // while its id is still passed on for a removal.
    return it != m_enables.end() && it->second.isEnabled;
}

QCoro::Task<> SystemCapabilitySection::loadStudioSystemCapabilities()
{
    const QPointer<SystemCapabilitySection> self(this);
    // Taken before the first suspension, because setStudio() may replace m_studio while the
    // catalogue is awaited. The second call asks for the studio this load began with.
    const QString studioId = m_studio.id;
    m_isLoading = true;
    rebuild();
    CapabilityAPI api;
    // A section that went meanwhile (another studio or page shown) ends here without a word:
    // its toast would land on whatever page is shown now.
    auto asking = api.getBuiltInSystemCapabilities();
    const Result<SystemCapabilityCatalog> catalog = co_await std::move(asking);
    if (!self)
        co_return;
    // Without a catalogue the records aren't asked for. m_capabilities keeps its former content,
    // so the rows of an earlier load come back, or the notice appears if there were none.
    if (!catalog.ok()) {
        showErrorToast(this, QStringLiteral("加载系统能力失败：") + shownFailure(catalog.error()));
    } else {
        m_capabilities = catalog->capabilities;
        // m_isLoading is still true here, so this draws the spinner again; the rows first appear
        // with the rebuild at the end.
        rebuild();
        auto reading = api.getStudioSystemCapabilities(studioId);
        const Result<std::vector<StudioSystemCapabilityEnable>> enables = co_await std::move(reading);
        if (!self)
            co_return;
        // On failure the new catalogue stays and m_enables is left as it was. After a first load
        // the map is empty, so all switches show off.
        if (!enables.ok()) {
            writeConsoleLine(QStringLiteral("加载启用状态失败：") + shownFailure(enables.error()));
            showErrorToast(this, QStringLiteral("加载启用状态失败：") + shownFailure(enables.error()));
        } else {
            // Built from nothing rather than merged, so records that are no longer returned
            // disappear. If two records name the same capability, the later one wins.
            std::map<QString, StudioSystemCapabilityEnable> byCapability;
            for (const StudioSystemCapabilityEnable& e : *enables)
                byCapability[e.systemCapabilityId] = e;
            m_enables = std::move(byCapability);
            rebuild();
        }
    }
    // Reached after success and after either failure, so the spinner ends and the refresh button
    // works again. Only a destroyed section skips it.
    m_isLoading = false;
    rebuild();
}

// Takes its arguments by value because rebuild() retires the row whose lambda started this
// coroutine. References into that lambda's captures could dangle after a suspension.
QCoro::Task<> SystemCapabilitySection::toggleCapability(QString capabilityId, std::optional<QString> enableId,
                                                        bool value)
{
    const QPointer<SystemCapabilitySection> self(this);
    const QString studioId = m_studio.id;
    CapabilityAPI api;
    std::optional<ApiError> failure;
    if (value) {
        // Named, not a braced temporary in the awaited call: the compiler destroys such a
        // temporary twice across the suspension.
        const EnableSystemCapabilityRequest request {capabilityId, true, 0, std::nullopt, std::nullopt};
        const Result<StudioSystemCapabilityEnable> enabled = co_await api.enableStudioSystemCapability(studioId, request);
        // The failure is noted even when the section is gone; the check further down decides
        // whether anyone is left to see it.
        if (!enabled.ok()) {
            failure = enabled.error();
        } else if (self) {
            auto next = self->m_enables;
            next[capabilityId] = *enabled;
            self->m_enables = std::move(next);
            self->rebuild();
        }
    } else {
        // Without a record id no call is made and failure stays empty, so the local entry is
        // dropped just as after a successful removal.
        if (enableId) {
            const Status removed = co_await api.removeStudioSystemCapability(studioId, *enableId);
            if (!removed.ok())
                failure = removed.error();
        }
        if (!failure && self) {
            auto next = self->m_enables;
            next.erase(capabilityId);
            self->m_enables = std::move(next);
            self->rebuild();
        }
    }
    // m_enables was not touched on failure, and the reload builds new switches. They show the
    // records just fetched, or the unchanged map if that fetch fails too, instead of the position
    // the user tried to set.
    if (failure && self) {
        showErrorToast(self, QStringLiteral("操作失败：") + shownFailure(*failure));
        co_await self->loadStudioSystemCapabilities();
    }
}

void SystemCapabilitySection::rebuild()
{
    const StudioPalette& palette = studioPalette();
    m_refresh->setEnabled(!m_isLoading);
    retireWidget(m_body);
    // The row and notice pointers lead into the body being retired, so they are cleared together
    // with it. Pointers taken from rows() or notice() don't survive a rebuild either.
    m_rows.clear();
    m_notice = nullptr;
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_isLoading) {
        column->addSpacing(32);
        column->addWidget(new Spinner(24, 2.5, accentBlue(palette)), 0, Qt::AlignCenter);
        column->addSpacing(32);
    } else if (!m_capabilities.empty()) {
        for (std::size_t i = 0; i < m_capabilities.size(); ++i) {
            const SystemCapability& capability = m_capabilities[i];
            if (i > 0)
                column->addWidget(detailDivider());
            // The row's lambda captures the record id as it is now. After a capability is switched
            // on, the rebuild is what gives its row the new id; without it the next switch-off
            // would carry no id and send nothing.
            const auto record = m_enables.find(capability.id);
            const std::optional<QString> enableId =
                record != m_enables.end() ? std::optional(record->second.id) : std::nullopt;
            auto* row = new SystemCapabilityRow(capability, isEnabled(capability.id), enableId,
                                                [this, id = capability.id, enableId](bool value) {
                                                    (void)toggleCapability(id, enableId, value);
                                                });
            m_rows.push_back(row);
            column->addWidget(row);
        }
    } else {
        m_notice = new QWidget;
        m_notice->setObjectName(QStringLiteral("capabilityNotice"));
        m_notice->setAttribute(Qt::WA_StyledBackground);
        // The selector names the object so the fill isn't inherited by the icon and text inside.
        // HexArgb keeps the colour's alpha, which Qt style sheets read as #AARRGGBB.
        m_notice->setStyleSheet(QStringLiteral("#capabilityNotice { background: %1; border-radius: 10px; }")
                                    .arg(palette.mutedFill.name(QColor::HexArgb)));
        auto* row = new QHBoxLayout(m_notice);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(8);
        row->addWidget(detailIconBox(kSectionInfoIcon, 20, 16, palette.secondaryText, 0));
        row->addWidget(detailText(QStringLiteral("未获取到系统能力目录，请稍后重试。"), 13, 400, palette.secondaryText, 2), 1);
        column->addWidget(m_notice);
    }
    m_bodyLayout->addWidget(m_body);
}

} // namespace ltt::studio

#include "moc_system_capability_section.cpp"
