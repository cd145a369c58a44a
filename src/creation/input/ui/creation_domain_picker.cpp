/*
 * Shows a virtual human's domains, sub-domains and tracks as dependent rows of chips and keeps the
 * choice in m_selection. A tap alters m_selection, calls rebuild(), which empties the box and
 * fills it again from m_virtualHuman, m_selection and the expansion flag, and then reports through
 * the callbacks. The flag lives in the CreationSectionExpansion singleton, not in the picker, so a
 * flip made elsewhere shows here after the next rebuild().
 */
#include "creation/input/ui/creation_domain_picker.h"

#include "creation/input/creation_section_expansion.h"
#include "creation/input/ui/creation_section_box.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/wrap_layout.h"
#include "kit/app_chip.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::creation {

using virtual_humans::CreationDomain;
using virtual_humans::CreationSubDomain;
using virtual_humans::CreationTrack;

namespace {

// Gives none for no virtual human, so two results can be compared directly: a reloaded object with
// the same id counts as unchanged, none against an id counts as a change.
std::optional<QString> idOf(const virtual_humans::VirtualHumanPtr& human)
{
    return human ? std::optional<QString>(human->id) : std::nullopt;
}

// The track's example in a bordered box.
class TrackExampleBox : public OutlinedBox {
public:
    TrackExampleBox(const QString& example, QWidget* parent) : OutlinedBox(outlinedLook(8), parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        auto* header = new QHBoxLayout;
        auto* icon = new SvgIcon(QStringLiteral("assets/icons/creation/example.svg"), 16, std::nullopt, IconBlendMode::srcIn, this);
        topics::followTheme(icon, [icon] { icon->setColor(appColors().primary); });
        header->addWidget(icon);
        header->addWidget(topics::topicText(QStringLiteral("创作示例"), [] { return appColors().text; }, 13, 700, this));
        header->addStretch(1);
        column->addLayout(header);
        column->addWidget(topics::topicText(example, [] { return appColors().secondaryText; }, 13, 400, this, 0));
    }
};

// A wrapping row of chips inside its own widget.
QWidget* chipWrap(QWidget* parent, WrapLayout** wrap)
{
    // Hands back two things: the holder, which the caller puts into the body, and through wrap the
    // layout inside it, which takes the chips. wrap must not be null.
    auto* holder = new QWidget(parent);
    *wrap = new WrapLayout(8, 8, holder);
    (*wrap)->setContentsMargins(0, 0, 0, 0);
    return holder;
}

// "细分领域" / "创作赛道" with a small tag of the level above.
QHBoxLayout* levelLabel(const QString& label, const QString& parentName, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(topics::topicText(label, [] { return appColors().text; }, 13, 700, parent));
    auto* tag = new AppChip(parentName, {}, parent);
    tag->setSmall(true);
    tag->setSelected(true);
    row->addWidget(tag);
    row->addStretch(1);
    return row;
}

} // namespace

// The hint text and the box are both created once, here; rebuild() shows one and hides the other,
// depending on whether there is a virtual human.
CreationDomainPicker::CreationDomainPicker(virtual_humans::VirtualHumanPtr virtualHuman, CreationDomainPickerCallbacks callbacks,
                                           CreationDomainSelection initial, std::optional<QColor> backgroundColor,
                                           QWidget* parent)
    : QWidget(parent), m_virtualHuman(std::move(virtualHuman)), m_callbacks(std::move(callbacks))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_noVirtualHuman = topics::topicText(QStringLiteral("请先选择虚拟人"), [] { return appColors().secondaryText; }, 13, 400, this);
    static_cast<AppText*>(m_noVirtualHuman)->setAlignment(Qt::AlignCenter);
    column->addWidget(m_noVirtualHuman);
    m_box = new CreationSectionBox(QStringLiteral("assets/icons/creation/domain.svg"), QStringLiteral("创作领域"), [this] {
        bool& expanded = CreationSectionExpansion::instance().domainPickerExpanded;
        expanded = !expanded;
        rebuild();
    }, this);
    m_box->setBackgroundColor(backgroundColor);
    column->addWidget(m_box);
    // The selection has to be in place before the first rebuild(), which draws from it.
    takeInitial(initial);
    rebuild();
}

// Keeps the chain whole: a level is taken only when the levels above it are set. A domain with a
// track but no sub-domain yields the domain alone; a sub-domain without a domain yields nothing.
void CreationDomainPicker::takeInitial(const CreationDomainSelection& initial)
{
    m_selection = {};
    m_selection.domain = initial.domain;
    if (initial.domain)
        m_selection.subDomain = initial.subDomain;
    if (initial.domain && initial.subDomain)
        m_selection.track = initial.track;
}

void CreationDomainPicker::setInputs(virtual_humans::VirtualHumanPtr virtualHuman, CreationDomainSelection initial)
{
    const bool another = idOf(virtualHuman) != idOf(m_virtualHuman);
    m_virtualHuman = std::move(virtualHuman);
    if (another) {
        m_selection = {initial.domain, initial.subDomain, initial.track};
        CreationSectionExpansion::instance().domainPickerExpanded = true;
    }
    // Runs for the same virtual human too, since its domain list may differ and the shared flag
    // may have changed.
    rebuild();
}

bool CreationDomainPicker::isExpanded() const
{
    return CreationSectionExpansion::instance().domainPickerExpanded;
}

QWidget* CreationDomainPicker::toggleButton() const
{
    return m_box->toggleButton();
}

bool CreationDomainPicker::showsNoVirtualHumanText() const
{
    return !m_virtualHuman;
}

// Builds level by level and stops at the first one without a choice, so a row appears only below a
// chosen parent. It also returns early with no virtual human or when collapsed.
void CreationDomainPicker::rebuild()
{
    m_box->clearBody();
    // The accessors hand these out; they are reset before the early returns so that none keeps
    // pointing at a widget of the cleared body or reports an example no longer shown.
    m_summaryArea = nullptr;
    m_domainChips.clear();
    m_subDomainChips.clear();
    m_trackChips.clear();
    m_shownExample.clear();
    m_noVirtualHuman->setVisible(!m_virtualHuman);
    m_box->setVisible(bool(m_virtualHuman));
    if (!m_virtualHuman)
        return;
    const bool expanded = isExpanded();
    m_box->setExpanded(expanded);
    QVBoxLayout* body = m_box->body();
    if (!expanded) {
        // Collapsed with no domain chosen leaves the body empty and m_summaryArea null.
        if (!m_selection.domain)
            return;
        auto* area = new TapArea([] {}, m_box);
        area->setOnTap([this] {
            CreationSectionExpansion::instance().domainPickerExpanded = true;
            rebuild();
        });
        auto* row = new QHBoxLayout(area);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // Chosen domain A, sub-domain B and track C read as A, arrow, B, arrow, C: the arrow
        // precedes every chip but the first, which carries the icon instead. The chips have no tap
        // handler of their own.
        const auto addChip = [&](const QString& name, bool first) {
            if (!first) {
                auto* chevron = new SvgIcon(QStringLiteral("assets/icons/kit/chevron_right.svg"), 14, std::nullopt,
                                            IconBlendMode::srcIn, area);
                row->addWidget(chevron);
            }
            auto* chip = new AppChip(name, {}, area);
            if (first)
                chip->setIcon(QStringLiteral("assets/icons/creation/domain.svg"));
            chip->setSelected(true);
            row->addWidget(chip);
        };
        addChip(m_selection.domain->name, true);
        if (m_selection.subDomain)
            addChip(m_selection.subDomain->name, false);
        if (m_selection.track)
            addChip(m_selection.track->name, false);
        row->addStretch(1);
        m_summaryArea = area;
        body->addWidget(area);
        return;
    }

    WrapLayout* wrap = nullptr;
    body->addWidget(chipWrap(m_box, &wrap));
    for (const CreationDomain& domain : m_virtualHuman->domains) {
        // The chip captures a copy of the domain, so its tap does not depend on the list being
        // iterated, which setInputs() can replace.
        auto* chip = new AppChip(domain.name, [this, domain] { tapDomain(domain); });
        chip->setSelected(m_selection.domain && m_selection.domain->id == domain.id);
        m_domainChips.push_back(chip);
        wrap->addWidget(chip);
    }
    if (!m_selection.domain)
        return;
    body->addLayout(levelLabel(QStringLiteral("细分领域"), m_selection.domain->name, m_box));
    body->addWidget(chipWrap(m_box, &wrap));
    for (const CreationSubDomain& subDomain : m_selection.domain->subDomains) {
        auto* chip = new AppChip(subDomain.name, [this, subDomain] { tapSubDomain(subDomain); });
        chip->setSelected(m_selection.subDomain && m_selection.subDomain->id == subDomain.id);
        m_subDomainChips.push_back(chip);
        wrap->addWidget(chip);
    }
    if (!m_selection.subDomain)
        return;
    body->addLayout(levelLabel(QStringLiteral("创作赛道"), m_selection.subDomain->name, m_box));
    body->addWidget(chipWrap(m_box, &wrap));
    for (const CreationTrack& track : m_selection.subDomain->tracks) {
        auto* chip = new AppChip(track.name, [this, track] { tapTrack(track); });
        chip->setSelected(m_selection.track && m_selection.track->id == track.id);
        m_trackChips.push_back(chip);
        wrap->addWidget(chip);
    }
    if (!m_selection.track)
        return;
    m_shownExample = m_selection.track->example;
    body->addWidget(new TrackExampleBox(m_selection.track->example, m_box));
}

// Tapping the chosen domain again clears it; either way the lower levels go, because they belonged
// to the old domain. With A, B and C chosen, tapping A leaves nothing and tapping D leaves D
// alone.
void CreationDomainPicker::tapDomain(const CreationDomain& domain)
{
    const bool same = m_selection.domain && m_selection.domain->id == domain.id;
    m_selection = {};
    if (!same)
        m_selection.domain = domain;
    // The argument lives in the tapped chip's handler, so it is copied before rebuild() clears the
    // chips; the callbacks below read m_selection instead.
    rebuild();
    if (m_callbacks.onDomainChanged)
        m_callbacks.onDomainChanged(m_selection.domain);
    if (m_callbacks.onSubDomainChanged)
        m_callbacks.onSubDomainChanged(std::nullopt);
    if (m_callbacks.onTrackChanged)
        m_callbacks.onTrackChanged(std::nullopt);
}

// The domain stays as it is and is not reported. A second tap on the chosen sub-domain clears it,
// and the track goes in both cases.
void CreationDomainPicker::tapSubDomain(const CreationSubDomain& subDomain)
{
    const bool same = m_selection.subDomain && m_selection.subDomain->id == subDomain.id;
    m_selection.subDomain = same ? std::nullopt : std::optional<CreationSubDomain>(subDomain);
    m_selection.track.reset();
    rebuild();
    if (m_callbacks.onSubDomainChanged)
        m_callbacks.onSubDomainChanged(m_selection.subDomain);
    if (m_callbacks.onTrackChanged)
        m_callbacks.onTrackChanged(std::nullopt);
}

// The lowest level: toggles the track alone and reports nothing else; the rebuild shows or removes
// the example.
void CreationDomainPicker::tapTrack(const CreationTrack& track)
{
    const bool same = m_selection.track && m_selection.track->id == track.id;
    m_selection.track = same ? std::nullopt : std::optional<CreationTrack>(track);
    rebuild();
    if (m_callbacks.onTrackChanged)
        m_callbacks.onTrackChanged(m_selection.track);
}

} // namespace ltt::creation

#include "moc_creation_domain_picker.cpp"
