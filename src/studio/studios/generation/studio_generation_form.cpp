/*
 * Turns form input into checked, limited and displayable values with functions that keep no state.
 * Typing passes through limitToCharacters() and the counter functions, the slider through
 * memberCountFromSlider(), and toRequest() builds the request at the end. toRequest() checks
 * nothing itself, so the caller has to run validateStudioDescription() first.
 */
#include "studio/studios/generation/studio_generation_form.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace ltt::studio {

namespace {

// Text of spaces alone counts as absent, so an optional field is either missing or has visible
// content.
std::optional<QString> presentText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

AutoGenerateStudioRequest StudioGenerationForm::toRequest() const
{
    AutoGenerateStudioRequest request;
    request.description = description.trimmed();
    request.targetAudience = presentText(audience);
    request.primaryGoal = presentText(goal);
    // Passed on as it stands; the range 1 to 10 is kept by memberCountFromSlider(), not here.
    request.memberCount = memberCount;
    request.useExistingVirtualHumans = useExistingVirtualHumans;
    if (!selectedCapabilityTypes.isEmpty())
        request.systemCapabilityHints = selectedCapabilityTypes;
    return request;
}

std::optional<QString> validateStudioDescription(const QString& text)
{
    // Trimmed as in toRequest(), so the text checked is the text sent. size() counts UTF-16 units:
    // an emoji outside the basic plane counts as 2, so five of them reach the minimum of 10.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("请输入目标描述");
    if (trimmed.size() < StudioGenerationFormRules::kDescriptionMin)
        return QStringLiteral("描述至少需要10个字符");
    if (trimmed.size() > StudioGenerationFormRules::kDescriptionMax)
        return QStringLiteral("描述不能超过1000个字符");
    return std::nullopt;
}

bool descriptionCounterWarns(int length)
{
    return length < StudioGenerationFormRules::kDescriptionMin || length > StudioGenerationFormRules::kDescriptionMax;
}

bool optionalCounterWarns(int length)
{
    return length > StudioGenerationFormRules::kOptionalMax;
}

QString lengthCounterText(int length, int limit)
{
    return QString::number(length) + QLatin1Char('/') + QString::number(limit);
}

QString limitToCharacters(const QString& text, int limit)
{
    // The finder steps over whole graphemes but returns UTF-16 positions, which is what left()
    // needs.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        // position still marks the end of the last character that fits. For "abc" and limit 2 the
        // third step makes count 3 with position at 2, giving "ab". A text of exactly the limit
        // leaves the loop and is returned whole.
        if (++count > limit)
            return text.left(position);
        position = next;
    }
    return text;
}

int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0 and returns -1 past the end, so each positive result closes one
    // character and an empty text gives 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QStringList toggleCapabilityType(QStringList selection, SystemCapabilityType type)
{
    // The selection holds wire texts, not enum values, so toRequest() can hand it over unchanged.
    // Deselecting and selecting again moves a type to the end.
    const QString wire = toWire(type);
    if (selection.contains(wire))
        selection.removeAll(wire);
    else
        selection.append(wire);
    return selection;
}

bool capabilityTypeSelected(const QStringList& selection, SystemCapabilityType type)
{
    return selection.contains(toWire(type));
}

int memberCountFromSlider(double value)
{
    // Halves round away from zero: 4.5 gives 5. The clamp follows the rounding, so 0.4 rounds to 0
    // and becomes 1.
    return std::clamp(int(std::lround(value)), StudioGenerationFormRules::kMemberMin,
                      StudioGenerationFormRules::kMemberMax);
}

QString memberCountText(int count)
{
    return QString::number(count) + QStringLiteral(" 人");
}

QString generationCountdownText(int seconds)
{
    // Negative seconds show as "00:00". Two digits are a minimum width: 65 gives "01:05", 6000
    // gives "100:00".
    const int shown = std::max(0, seconds);
    return QStringLiteral("%1:%2").arg(shown / 60, 2, 10, QLatin1Char('0')).arg(shown % 60, 2, 10, QLatin1Char('0'));
}

} // namespace ltt::studio
