#pragma once

// The box "创作领域": the chosen virtual human's creation domains, the chosen domain's
// sub-domains and the chosen sub-domain's tracks, each level a row of chips. Every tap reports
// the new selection of each level it touches, from the top level down.

#include "virtual_humans/virtual_human.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ltt {
class AppChip;
}

namespace ltt::creation {

class CreationSectionBox;

struct CreationDomainPickerCallbacks {
    std::function<void(const std::optional<virtual_humans::CreationDomain>&)> onDomainChanged;
    std::function<void(const std::optional<virtual_humans::CreationSubDomain>&)> onSubDomainChanged;
    std::function<void(const std::optional<virtual_humans::CreationTrack>&)> onTrackChanged;
};

struct CreationDomainSelection {
    std::optional<virtual_humans::CreationDomain> domain;
    std::optional<virtual_humans::CreationSubDomain> subDomain;
    std::optional<virtual_humans::CreationTrack> track;
};

// Also the CardOptionsForm of the task editor and the creation panel.
class CreationDomainPicker : public QWidget {
    Q_OBJECT
public:
    CreationDomainPicker(virtual_humans::VirtualHumanPtr virtualHuman, CreationDomainPickerCallbacks callbacks,
                         CreationDomainSelection initial = {}, std::optional<QColor> backgroundColor = std::nullopt,
                         QWidget* parent = nullptr);

    // New inputs: another virtual human (by id; none is a value of its own) takes the initial
    // selections and expands the box; the same one keeps the picker's own selections.
    void setInputs(virtual_humans::VirtualHumanPtr virtualHuman, CreationDomainSelection initial);
    void rebuild();

    const CreationDomainSelection& selection() const { return m_selection; }
    bool isExpanded() const;
    QWidget* toggleButton() const;
    QWidget* summaryArea() const { return m_summaryArea; }
    std::vector<AppChip*> domainChips() const { return m_domainChips; }
    std::vector<AppChip*> subDomainChips() const { return m_subDomainChips; }
    std::vector<AppChip*> trackChips() const { return m_trackChips; }
    // The example text shown for the chosen track; empty when none is shown.
    QString shownExample() const { return m_shownExample; }
    bool showsNoVirtualHumanText() const;

private:
    void tapDomain(const virtual_humans::CreationDomain& domain);
    void tapSubDomain(const virtual_humans::CreationSubDomain& subDomain);
    void tapTrack(const virtual_humans::CreationTrack& track);
    void takeInitial(const CreationDomainSelection& initial);

    virtual_humans::VirtualHumanPtr m_virtualHuman;
    CreationDomainPickerCallbacks m_callbacks;
    CreationDomainSelection m_selection;
    CreationSectionBox* m_box;
    QWidget* m_noVirtualHuman;
    QWidget* m_summaryArea = nullptr;
    std::vector<AppChip*> m_domainChips;
    std::vector<AppChip*> m_subDomainChips;
    std::vector<AppChip*> m_trackChips;
    QString m_shownExample;
};

} // namespace ltt::creation
