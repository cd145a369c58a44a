#pragma once

// The rules behind making a persona, without widgets: the creation domains a form offers, the
// built-in avatars in the two orders the screens show them, the example descriptions, the age
// and number readings of the fields, the seeding of basic information, and the request bodies
// of the one-click generation, the hand-made create and update, and the AI fill-in.

#include "models/api_result.h"
#include "models/json.h"
#include "virtual_humans/virtual_human.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace ltt::virtual_humans {

inline constexpr const char* kCreationDomainsPath = "/api/v1/ai/get-all-creation-domains";
inline constexpr const char* kGenerateCompletePath = "/api/v1/ai/generate-complete-virtual-human";
inline constexpr const char* kCreateSimplePath = "/api/v1/ai/create-simple-virtual-human";
inline constexpr const char* kUpdateSimplePath = "/api/v1/ai/update-simple-virtual-human";
inline constexpr const char* kGeneratePropertyPath = "/api/v1/ai/generate-virtual-human-property";

// One creation domain as a form offers it. Pickers hold the very objects of the loaded list and
// compare them by identity.
struct CreationDomainOption {
    QString id;
    QString name;
};
using CreationDomainOptionPtr = std::shared_ptr<const CreationDomainOption>;
using CreationDomainOptions = std::vector<CreationDomainOptionPtr>;

// The elements of the domain list, each by its "id" and "name" read as texts, in order.
Result<CreationDomainOptions> creationDomainOptionsFromJson(const Json& data);
// GET the domain list with the stored user's token; a refusal fails with "Failed to load domains".
[[nodiscard]] QCoro::Task<Result<CreationDomainOptions>> loadCreationDomainOptions();
// The text a refused persona request shows after "Exception: ": the back end's message, or
// `fallback` where it gave none to show (a refusal without "msg", an empty-bodied 5xx, an expired
// login, whose body is no message for the user).
QString refusalMessage(const ApiError& error, const QString& fallback);
// The `id` of every option, in the given order.
Json domainIdsJson(const CreationDomainOptions& options);
// The names joined with ","; none for no option.
std::optional<QString> domainNamesText(const CreationDomainOptions& options);

inline constexpr const char* kAvatarFolder = "assets/images/lottie/";

// A built-in avatar: its asset path and the style name the generation shows as its tooltip.
struct AvatarStyle {
    QString path;
    QString name;
};
// The 28 avatars in the one-click generation's order; the first is its initial choice.
const std::vector<AvatarStyle>& generationAvatarStyles();
// The same 28 paths in the order of the hand-made forms.
const QStringList& profileFormAvatars();

// The 15 example descriptions of the one-click generation, before shuffling.
const QStringList& exampleDescriptions();

// The age field's rule for each change: an empty text, a text that does not read as an integer
// and a value from 0 to 100 stay; anything else loses its last character once.
QString limitAgeInput(const QString& text);
// A trimmed text read as an integer (a sign allowed, no point, no exponent).
std::optional<qint64> readWholeNumber(const QString& text);
// A trimmed text read as a real number.
std::optional<double> readRealNumber(const QString& text);
// The height as the profile shows it: decimal, at least one decimal place.
QString heightText(double value);

// `property` with basic_info built from the form: name and full name the name, age the age text's
// number (0 when empty or unreadable), birthday "<year − age>-01-01" (empty without an age) and
// the gender. Nationality, ethnicity, birthplace, residence and tags have no control in the form
// and keep what the property holds.
VirtualHumanProperty seedBasicInfo(VirtualHumanProperty property, const QString& name, const QString& ageText,
                                   const QString& gender, int currentYear);

// The texts an extra attribute's value shows: none for null, each element's text for a list,
// "key: value" per entry for a map, else the value's one text.
QStringList attributeValueTexts(const Json& value);

// The body of the one-click generation.
Json generateCompleteBody(const QString& trimmedDescription, const QString& avatar, const CreationDomainOptions& domains);

// What a hand-made form sends.
struct ProfileFormValues {
    std::optional<QString> avatar;
    QString name;
    QString sex;
    QString ageText;
    CreationDomainOptions domains;
    QString dialogue;
    QString personality;
    VirtualHumanProperty property;
};

// The first failing save check as its warning (avatar, name, gender, age, domains), or none.
std::optional<QString> profileFormProblem(const ProfileFormValues& values);
// The create body, or the update body with "id" first; an age that does not read as an integer fails.
Result<Json> simpleVirtualHumanBody(const ProfileFormValues& values, const std::optional<QString>& id = std::nullopt);

// The inputs of the AI fill-in as the form holds them.
struct FillInInputs {
    QString name;
    QString ageText;
    QString gender;
    QString dialogue;
    QString personality;
    std::optional<QString> domainNames;
};
// The first failing fill-in check as its warning, or none.
std::optional<QString> fillInProblem(const FillInInputs& inputs);
// The fill-in body; an age that does not read as an integer fails.
Result<Json> fillInBody(const FillInInputs& inputs);
// The answer's data read as a property: null gives the empty property, anything unreadable fails.
Result<VirtualHumanProperty> readFillInAnswer(const Json& data);

} // namespace ltt::virtual_humans
