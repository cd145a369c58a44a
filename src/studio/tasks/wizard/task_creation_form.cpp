/*
 * Works on plain values: a change makes a copy of the form or the state with some fields replaced,
 * and the caller decides whether that copy becomes the current one. The two texts are measured
 * after trimming, while the request is filled from the form as it stands.
 */
#include "studio/tasks/wizard/task_creation_form.h"

#include "core/formatting.h"

namespace ltt::studio {

namespace {

constexpr int kTitleMin = 2;
constexpr int kTitleMax = 255;
constexpr int kDescriptionMin = 10;
constexpr int kDescriptionMax = 2000;

// U+FEFF is a format character, not a space, in Unicode, so isSpace() alone would leave it in
// place.
bool isTrimmed(QChar c)
{
    return c.isSpace() || c == QChar(0xFEFF);
}

// Emptiness is tested first, so a text of blanks alone is reported as missing, not as too short.
// Both bounds are inclusive: a title of 2 or 255 units passes, "  a " counts as 1 and fails.
std::optional<QString> lengthError(const QString& text, const QString& field, int min, int max)
{
    const QString trimmed = trimTaskText(text);
    if (trimmed.isEmpty())
        return requiredMessage(field);
    if (trimmed.size() < min)
        return minLengthMessage(field, min);
    if (trimmed.size() > max)
        return maxLengthMessage(field, max);
    return std::nullopt;
}

} // namespace

QString trimTaskText(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // The bound keeps a text of blanks alone from being read past its end; start then equals end
    // and the result is empty.
    while (start < end && isTrimmed(text.at(start)))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

TaskCreationForm TaskCreationForm::copyWith(Changes changes) const
{
    TaskCreationForm next = *this;
    if (changes.title)
        next.title = *changes.title;
    if (changes.description)
        next.description = *changes.description;
    if (changes.type)
        next.type = *changes.type;
    if (changes.priority)
        next.priority = *changes.priority;
    if (changes.complexity)
        next.complexity = *changes.complexity;
    // This field is itself optional, so it is assigned whole; the test before it is what keeps an
    // absent change from clearing the choice.
    if (changes.selectedStudioId)
        next.selectedStudioId = changes.selectedStudioId;
    if (changes.isPrimaryModel)
        next.isPrimaryModel = *changes.isPrimaryModel;
    return next;
}

std::optional<QString> TaskCreationForm::titleError(const QString& title)
{
    return lengthError(title, QStringLiteral("任务标题"), kTitleMin, kTitleMax);
}

std::optional<QString> TaskCreationForm::descriptionError(const QString& description)
{
    return lengthError(description, QStringLiteral("任务描述"), kDescriptionMin, kDescriptionMax);
}

// The texts are tested untrimmed, so a single space already makes the form not blank.
bool TaskCreationForm::isBlank() const
{
    return title.isEmpty() && description.isEmpty() && type == TaskType::contentCreation
        && priority == TaskPriority::medium && complexity == TaskComplexity::medium && !selectedStudioId;
}

TaskCreationState TaskCreationState::copyWith(Changes changes) const
{
    TaskCreationState next = *this;
    // `changes` is this function's own copy, so the form and the studio list can be moved out of
    // it.
    if (changes.data)
        next.data = std::move(*changes.data);
    if (changes.currentStep)
        next.currentStep = *changes.currentStep;
    if (changes.isLoading)
        next.isLoading = *changes.isLoading;
    if (changes.studios)
        next.studios = std::move(*changes.studios);
    if (changes.isLoadingStudios)
        next.isLoadingStudios = *changes.isLoadingStudios;
    if (changes.hasMoreStudios)
        next.hasMoreStudios = *changes.hasMoreStudios;
    if (changes.isLoadingMoreStudios)
        next.isLoadingMoreStudios = *changes.isLoadingMoreStudios;
    return next;
}

// The pointer leads into this state's own list and is good only until that list changes or the
// state is replaced. Null when no studio has the id.
const Studio* TaskCreationState::studio(const QString& id) const
{
    for (const Studio& s : studios)
        if (s.id == id)
            return &s;
    return nullptr;
}

CreateGlobalTaskRequest taskRequestFromForm(const TaskCreationForm& form, const QDateTime& now)
{
    CreateGlobalTaskRequest request;
    request.title = form.title;
    request.description = form.description;
    request.assignedStudioId = form.selectedStudioId.value_or(QString());
    // Five minutes are added first and the result is converted: 10:58 at UTC+8 becomes 03:03 UTC.
    request.scheduledTime = now.addSecs(5 * 60).toUTC();
    request.type = form.type;
    request.priority = form.priority;
    request.complexity = form.complexity;
    request.isPrimaryModel = form.isPrimaryModel;
    request.configuration = Json::object();
    return request;
}

} // namespace ltt::studio
