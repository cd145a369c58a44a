#pragma once

// The rules of the one-click generation form: what the user typed and chose, the description's
// check, the counters' colours, the typing limits and the request the form turns into. The
// check and the counters count UTF-16 units, as the back end does; the typing limits count the
// characters the user sees (an emoji with its modifiers is one), so a limit never cuts one apart.

#include "studio/studios/studio.h"
#include "studio/studios/studio_generation.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ltt::studio {

struct StudioGenerationFormRules {
    static constexpr int kDescriptionMin = 10;
    static constexpr int kDescriptionMax = 1000;
    static constexpr int kOptionalMax = 200; // goal and audience
    static constexpr int kMemberMin = 1;
    static constexpr int kMemberMax = 10;
    static constexpr int kMemberDefault = 5;
};

struct StudioGenerationForm {
    QString description;
    QString goal;
    QString audience;
    int memberCount = StudioGenerationFormRules::kMemberDefault;
    bool useExistingVirtualHumans = false;
    QStringList selectedCapabilityTypes; // wire texts of SystemCapabilityType, in the order tapped

    // Texts trimmed, goal and audience absent when empty, the hints absent when none is chosen.
    AutoGenerateStudioRequest toRequest() const;

    LTT_FIELDS(StudioGenerationForm, description, goal, audience, memberCount, useExistingVirtualHumans,
               selectedCapabilityTypes)
    friend bool operator==(const StudioGenerationForm&, const StudioGenerationForm&) = default;
};

// The message under the description field, on the trimmed text; none when it is valid.
std::optional<QString> validateStudioDescription(const QString& text);
// The counter "n/1000" is in the secondary colour inside 10..1000 and red outside.
bool descriptionCounterWarns(int length);
// "n/200" turns red above 200.
bool optionalCounterWarns(int length);
QString lengthCounterText(int length, int limit);

// The text cut after `limit` user-perceived characters (grapheme clusters).
QString limitToCharacters(const QString& text, int limit);
int characterCount(const QString& text);

// The selection with the capability's type removed when it held it, else appended at the end.
QStringList toggleCapabilityType(QStringList selection, SystemCapabilityType type);
bool capabilityTypeSelected(const QStringList& selection, SystemCapabilityType type);

// The nearest whole member count to a slider value, kept within 1..10.
int memberCountFromSlider(double value);
// "5 人".
QString memberCountText(int count);

// "05:00" for 300, "04:59" for 299.
QString generationCountdownText(int seconds);

} // namespace ltt::studio
