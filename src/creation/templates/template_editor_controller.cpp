/*
 * Holds an editable copy of a template and turns it back into an immutable record on save. Two
 * stores work side by side: the section list carries structure, order and key points, while the
 * text fields carry what is typed, found by section id plus suffix. Structural edits change the
 * list, adjust the fields to match and then signal the change. Saving validates the field texts
 * first, then merges them over the list into a new record for the callback. After release the
 * field pointers are null, so nothing but destruction may follow.
 */
#include "creation/templates/template_editor_controller.h"

#include <QDebug>

namespace ltt::templates {

namespace {

const QString kTitleSuffix = QStringLiteral("_title");
const QString kDescriptionSuffix = QStringLiteral("_description");
const QString kExampleSuffix = QStringLiteral("_example");

// Answers the first match, or -1 when the section has no point with that id.
int indexOfPoint(const TemplateSection& section, const QString& pointId)
{
    for (std::size_t i = 0; i < section.points.size(); ++i)
        if (section.points[i].id == pointId)
            return int(i);
    return -1;
}

} // namespace

void TemplateTextField::setText(const QString& text)
{
    // An equal text ends here without a signal, which stops the echo when a view writes back the
    // text it has just been told about.
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged(m_text);
}

bool isBlankText(const QString& text)
{
    return text.trimmed().isEmpty();
}

TemplateEditorController::TemplateEditorController(Inputs inputs, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs))
{
    // May be null, which means a new template: the texts then start empty, the icon gets a default
    // and there are no sections.
    const ArticleTemplate* tpl = m_inputs.tpl.get();
    m_name = new TemplateTextField(tpl ? tpl->name : QString(), this);
    m_description = new TemplateTextField(tpl ? tpl->description : QString(), this);
    m_icon = new TemplateTextField(tpl ? tpl->icon : QStringLiteral("📝"), this);
    // A copy, so edits do not touch the shared template that others may be showing.
    if (tpl)
        m_sections = tpl->sections;
    rebuildSectionFields();
}

void TemplateEditorController::rebuildSectionFields()
{
    // Deleting before clearing matters: the map holds guarded pointers that do not own, so
    // clearing alone would leave the old fields alive under the controller. A field already gone
    // reads as null, and deleting null does nothing.
    for (auto& [key, field] : m_sectionFields)
        delete field.data();
    m_sectionFields.clear();
    for (const TemplateSection& s : m_sections)
        registerFields(s);
}

TemplateEditorController::~TemplateEditorController() = default;

void TemplateEditorController::registerFields(const TemplateSection& section)
{
    sectionField(section, kTitleSuffix);
    sectionField(section, kDescriptionSuffix);
    sectionField(section, kExampleSuffix);
}

TemplateTextField* TemplateEditorController::sectionField(const TemplateSection& section, const QString& suffix)
{
    // The lookup inserts an empty slot when the key is new, and the reference lets the new field
    // be stored straight into it. A field that still exists is returned as it is, so typed text is
    // not reset to the section's text.
    QPointer<TemplateTextField>& slot = m_sectionFields[section.id + suffix];
    if (!slot) {
        // Any suffix other than title or description takes the example text; a missing example
        // gives an empty field.
        const QString text = suffix == kTitleSuffix         ? section.title
                             : suffix == kDescriptionSuffix ? section.description
                                                            : section.example.value_or(QString());
        slot = new TemplateTextField(text, this);
    }
    return slot;
}

// Forgets everything kept under a section's id: its fields and its title error, which would
// otherwise keep the error set from being empty.
void TemplateEditorController::dropFields(const QString& sectionId)
{
    for (const QString& suffix : {kTitleSuffix, kDescriptionSuffix, kExampleSuffix}) {
        const auto it = m_sectionFields.find(sectionId + suffix);
        if (it == m_sectionFields.end())
            continue;
        delete it->second.data();
        m_sectionFields.erase(it);
    }
    m_errors.sectionTitles.erase(sectionId);
}

// Keeps each section's order equal to its position, which removing or moving a section would
// break.
void TemplateEditorController::renumber()
{
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        m_sections[i].sortOrder = qint64(i);
}

void TemplateEditorController::addTemplateSection()
{
    TemplateSection s;
    // The id is made from the clock and the current count, for example "temp_1700000000000_2" for
    // a third section. It must exist before the fields are registered, since they are keyed by it.
    s.id = QStringLiteral("temp_%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(m_sections.size());
    s.sortOrder = qint64(m_sections.size());
    m_sections.push_back(s);
    registerFields(s);
    Q_EMIT changed();
}

void TemplateEditorController::removeTemplateSection(int index)
{
    if (index < 0 || index >= int(m_sections.size()))
        return;
    // Copied out first, because erasing the section destroys the string that the field cleanup
    // still needs.
    const QString id = m_sections[std::size_t(index)].id;
    m_sections.erase(m_sections.begin() + index);
    dropFields(id);
    renumber();
    Q_EMIT changed();
}

void TemplateEditorController::reorderTemplateSections(int oldIndex, int newIndex)
{
    if (oldIndex < 0)
        return;
    // Taking the section out shifts later positions down by one. With three sections, moving 0 to
    // 3 becomes 2, the end of the shortened list; moving 2 to 0 needs no shift.
    if (oldIndex < newIndex)
        --newIndex;
    const int count = int(m_sections.size());
    if (newIndex < 0 || oldIndex >= count || newIndex >= count)
        return;
    TemplateSection moved = m_sections[std::size_t(oldIndex)];
    m_sections.erase(m_sections.begin() + oldIndex);
    m_sections.insert(m_sections.begin() + newIndex, std::move(moved));
    renumber();
    Q_EMIT changed();
}

void TemplateEditorController::updateTemplateSection(int index, const TemplateSection& section)
{
    if (index < 0 || index >= int(m_sections.size()))
        return;
    TemplateSection stored = section;
    // The position wins over whatever order the caller's section carries.
    stored.sortOrder = index;
    m_sections[std::size_t(index)] = stored;
    const std::pair<QString, QString> texts[] = {{kTitleSuffix, stored.title},
                                                 {kDescriptionSuffix, stored.description},
                                                 {kExampleSuffix, stored.example.value_or(QString())}};
    // Brings existing fields in line with the stored texts, looking them up by the stored id;
    // fields are not created here.
    for (const auto& [suffix, text] : texts) {
        const auto it = m_sectionFields.find(stored.id + suffix);
        if (it != m_sectionFields.end() && it->second)
            it->second->setText(text);
    }
    Q_EMIT changed();
}

void TemplateEditorController::addKeyPoint(int index, const KeyPointDraft& draft)
{
    if (index < 0 || index >= int(m_sections.size()))
        return;
    const TemplateSection& section = m_sections[std::size_t(index)];
    TemplateKeyPoint point;
    point.id = generateLocalId();
    point.title = draft.title;
    point.description = draft.description;
    point.example = draft.example;
    point.keywords = draft.keywords;
    // The points are copied, extended and passed through the section update, so the fields and the
    // change signal are handled in one place.
    std::vector<TemplateKeyPoint> points = section.points;
    points.push_back(std::move(point));
    updateTemplateSection(index, section.copyWith({.points = std::move(points)}));
}

// Only the texts and keywords change: the point keeps whether it is required, its order and its
// metadata, which the dialog does not show.
void TemplateEditorController::editKeyPoint(int index, const QString& pointId, const KeyPointDraft& draft)
{
    if (index < 0 || index >= int(m_sections.size()))
        return;
    const TemplateSection& section = m_sections[std::size_t(index)];
    // An unknown id leaves the section untouched and sends no signal.
    const int at = indexOfPoint(section, pointId);
    if (at < 0)
        return;
    std::vector<TemplateKeyPoint> points = section.points;
    TemplateKeyPoint& point = points[std::size_t(at)];
    point.title = draft.title;
    point.description = draft.description;
    point.example = draft.example;
    point.keywords = draft.keywords;
    updateTemplateSection(index, section.copyWith({.points = std::move(points)}));
}

void TemplateEditorController::removeKeyPoint(int index, const QString& pointId)
{
    if (index < 0 || index >= int(m_sections.size()))
        return;
    const TemplateSection& section = m_sections[std::size_t(index)];
    std::vector<TemplateKeyPoint> points = section.points;
    // Drops every point with this id; when none matches, the section is still stored again and the
    // change is signalled.
    std::erase_if(points, [&](const TemplateKeyPoint& p) { return p.id == pointId; });
    updateTemplateSection(index, section.copyWith({.points = std::move(points)}));
}

QString TemplateEditorController::fieldText(const QString& sectionId, const QString& suffix, const QString& fallback) const
{
    const auto it = m_sectionFields.find(sectionId + suffix);
    // The fallback covers both a key that is not registered and a field that has since been
    // deleted.
    return it != m_sectionFields.end() && it->second ? it->second->text() : fallback;
}

bool TemplateEditorController::validate()
{
    // Collected afresh and then swapped in whole, so messages of fields that have been filled
    // since the last check disappear. The signal goes out on success too, letting a view clear
    // them.
    TemplateFormErrors errors;
    if (isBlankText(m_name->text()))
        errors.name = QStringLiteral("请输入模版名称");
    if (isBlankText(m_description->text()))
        errors.description = QStringLiteral("请输入模版描述");
    for (const TemplateSection& s : m_sections)
        if (isBlankText(fieldText(s.id, kTitleSuffix, s.title)))
            errors.sectionTitles[s.id] = QStringLiteral("请输入章节标题");
    m_errors = std::move(errors);
    Q_EMIT changed();
    return m_errors.isEmpty();
}

ArticleTemplatePtr TemplateEditorController::build() const
{
    const ArticleTemplate* edited = m_inputs.tpl.get();
    // An edited template keeps what the editor does not show, so the store holds it unchanged.
    auto out = std::make_shared<ArticleTemplate>();
    // Copying the whole record carries over its id, creation time and other members not set below.
    // A new one gets the id "new", which makes the service choose the create call.
    if (edited) {
        *out = *edited;
    } else {
        out->id = QStringLiteral("new");
        out->subDomainId = QStringLiteral("0");
        out->trackId = QStringLiteral("0");
        out->userId.clear();
        out->originalId.clear();
    }
    out->name = m_name->text().trimmed();
    out->description = m_description->text().trimmed();
    out->icon = m_icon->text().trimmed();
    out->domainId = m_inputs.domainId.value_or(QString());
    out->isCustom = true;
    out->updatedAt = QDateTime::currentDateTime();
    out->sections.clear();
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        const TemplateSection& s = m_sections[i];
        // Typed texts are laid over the stored section, whose points, id and metadata stay. An
        // emptied example is passed as an empty string, because a value left out would bring the
        // old example back.
        out->sections.push_back(s.copyWith({.title = fieldText(s.id, kTitleSuffix, s.title).trimmed(),
                                            .description = fieldText(s.id, kDescriptionSuffix, s.description).trimmed(),
                                            .example = fieldText(s.id, kExampleSuffix, s.example.value_or(QString())).trimmed(),
                                            .sortOrder = qint64(i)}));
    }
    return out;
}

bool TemplateEditorController::save()
{
    if (!validate())
        return false;
    // A standard exception thrown while building or by the callback is logged and reported as
    // false. With no callback set, a valid form still answers true.
    try {
        if (m_inputs.onSave)
            m_inputs.onSave(build());
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("保存失败: ") + QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void TemplateEditorController::release()
{
    delete m_name;
    delete m_description;
    delete m_icon;
    // Nulled so that the accessors do not hand out deleted fields.
    m_name = m_description = m_icon = nullptr;
    for (auto& [key, field] : m_sectionFields)
        delete field.data();
    m_sectionFields.clear();
}

void disposeTemplateEditorForm(TemplateEditorController* controller)
{
    if (!controller)
        return;
    // Release comes first because it works on the controller's own members.
    controller->release();
    delete controller;
}

} // namespace ltt::templates

#include "moc_template_editor_controller.cpp"
