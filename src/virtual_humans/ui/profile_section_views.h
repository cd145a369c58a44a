#pragma once

// The read-only bodies of the profile's sections: rows of "label：value", the key-event cards,
// the future-plans card and the extra-attribute chips.

#include "virtual_humans/virtual_human.h"

#include <QWidget>

#include <functional>

namespace ltt {
class AppText;
}

namespace ltt::virtual_humans {

using FieldLabel = std::function<QString(const QString& key)>;

// One row: the label and "：" in bold, the value in the remaining width.
class ProfileRow : public QWidget {
    Q_OBJECT
public:
    ProfileRow(QString label, QString value, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QString value() const { return m_value; }

private:
    QString m_label;
    QString m_value;
};

namespace profile_section_views {

// The header line (the animation at 120 × 120 when there is one, the hint text in bold) and
// the eight basic rows.
QWidget* basicInfo(const VirtualHuman& human, const VirtualHumanBasicInfo& info, const FieldLabel& label);
QWidget* appearance(const VirtualHumanAppearance& section, const FieldLabel& label);
QWidget* familyBackground(const VirtualHumanFamilyBackground& section, const FieldLabel& label);
QWidget* education(const VirtualHumanEducation& section, const FieldLabel& label);
QWidget* career(const VirtualHumanCareer& section, const FieldLabel& label);
QWidget* personality(const VirtualHumanPersonality& section, const FieldLabel& label);
QWidget* socialCircle(const VirtualHumanSocialCircle& section, const FieldLabel& label);
QWidget* lifestyle(const VirtualHumanLifestyle& section, const FieldLabel& label);
QWidget* innerConflict(const VirtualHumanInnerConflict& section, const FieldLabel& label);
QWidget* keyEvents(const std::vector<VirtualHumanKeyEvent>& events);
QWidget* futurePlans(const QStringList& plans, const FieldLabel& label);
QWidget* extraAttributes(const Json& attributes);

} // namespace profile_section_views

} // namespace ltt::virtual_humans
