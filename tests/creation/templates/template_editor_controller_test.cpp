// The template editor's working copy.

#include "creation/templates/template_editor_controller.h"
#include "template_samples.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ltt::templates {
namespace {

// What the editor does not show is set too, to see that a save keeps it.
ArticleTemplatePtr editedTemplate()
{
    // Held as a pointer to a plain ArticleTemplate so that its fields can be filled in before it
    // is handed out.
    std::shared_ptr<ArticleTemplate> t = sampleThreeSectionTemplate();
    t->name = QStringLiteral("旧名");
    t->subDomainId = QStringLiteral("11");
    t->trackId = QStringLiteral("111");
    t->isEnabled = false;
    t->creationCount = 7;
    t->createdAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4));
    t->userId = QStringLiteral("u1");
    t->originalId = QStringLiteral("9");
    t->domain = CreationDomain {QStringLiteral("1"), QStringLiteral("科技"), {}, {}, {}, {}};
    for (int i = 0; i < 3; ++i) {
        TemplateKeyPoint& p = t->sections[std::size_t(i)].points[0];
        // A newly added key point is required, so false here would expose a save or edit that
        // rebuilt the point instead of changing it. The metadata differs per section, which would
        // show points that were mixed up.
        p.isRequired = false;
        p.sortOrder = 4;
        p.metadata = Json {{"m", i}};
    }
    return t;
}

// saved stays null until a save succeeds, and a later successful save replaces it. The callback
// holds this, so a controller must not outlive the fixture.
struct ControllerFixture : testing::Test {
    ArticleTemplatePtr saved;
    TemplateEditorController make(ArticleTemplatePtr tpl)
    {
        // A QObject can be neither copied nor moved, so the controller has to be built directly in
        // the return statement; a named local would not compile.
        return TemplateEditorController({std::move(tpl), QStringLiteral("1"), std::nullopt, std::nullopt,
                                         [this](ArticleTemplatePtr t) { saved = std::move(t); }});
    }
};

QStringList sectionIds(const TemplateEditorController& c)
{
    QStringList ids;
    // Joins id and order, so one comparison covers both: s1 in first place reads "s1@0".
    for (const TemplateSection& s : c.sections())
        ids << s.id + QLatin1Char('@') + QString::number(s.sortOrder);
    return ids;
}

TEST_F(ControllerFixture, opensWithTheTemplatesTextsAndThreeFieldsPerSection)
{
    TemplateEditorController blank({});
    EXPECT_EQ(blank.iconField()->text(), "📝");
    EXPECT_TRUE(blank.nameField()->text().isEmpty());
    EXPECT_TRUE(blank.sections().empty());

    TemplateEditorController c({editedTemplate()});
    EXPECT_EQ(c.nameField()->text(), "旧名");
    // Three sections with three fields each make 9, keyed by section id and a suffix such as
    // "_title".
    EXPECT_EQ(c.sectionFields().size(), 9u);
    EXPECT_EQ(c.sectionFields().at("s1_title")->text(), "章节1");
    EXPECT_EQ(c.sectionFields().at("s1_example")->text(), "");
}

TEST_F(ControllerFixture, disposingReleasesTheTemplatesThreeFieldsThenTheSectionsFieldsThenItself)
{
    // On the heap because disposeTemplateEditorForm deletes the controller; a local one would be
    // destroyed twice.
    auto* c = new TemplateEditorController({editedTemplate()});
    QStringList released;
    const auto watch = [&](QObject* object, const QString& name) {
        // A QObject emits destroyed before it deletes its children. Fields left to the
        // controller's own destructor would therefore be listed after it and fail the test.
        QObject::connect(object, &QObject::destroyed, [&released, name] { released << name; });
    };
    watch(c->nameField(), QStringLiteral("name"));
    watch(c->descriptionField(), QStringLiteral("description"));
    watch(c->iconField(), QStringLiteral("icon"));
    // The section fields share one name, so their order among themselves is left open.
    for (const auto& [key, field] : c->sectionFields())
        watch(field, QStringLiteral("section"));
    watch(c, QStringLiteral("controller"));
    disposeTemplateEditorForm(c);
    QStringList expected {QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("icon")};
    for (int i = 0; i < 9; ++i)
        expected << QStringLiteral("section");
    expected << QStringLiteral("controller");
    EXPECT_EQ(released, expected);
}

TEST_F(ControllerFixture, rebuiltFieldsTakeTheSectionsTextsAndReleaseTheOldOnes)
{
    TemplateEditorController c({editedTemplate()});
    // Turns null once the old field is deleted, which has to happen during the rebuild, as no
    // event loop runs here.
    const QPointer<TemplateTextField> before = c.sectionFields().at("s1_title");
    before->setText(QStringLiteral("改过的"));
    c.rebuildSectionFields();
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(c.sectionFields().size(), 9u);
    EXPECT_EQ(c.sectionFields().at("s1_title")->text(), c.sections()[1].title);
}

TEST_F(ControllerFixture, reorderAndRemoveRenumberTheSectionsAndDropTheirFields)
{
    TemplateEditorController c({editedTemplate()});
    QSignalSpy changed(&c, &TemplateEditorController::changed);
    // The target is a gap counted before the section is taken out: with three sections, 3 means
    // behind the last, so s0 ends at index 2.
    c.reorderTemplateSections(0, 3);
    EXPECT_EQ(sectionIds(c), QStringList({"s1@0", "s2@1", "s0@2"}));
    const struct {
        int from, to;
    } ignored[] = {{-1, 1}, {0, 0 - 1}, {3, 0}, {0, 4}};
    // A negative index, a source of 3 and a target of 4 all lie out of range for three sections.
    // Each is ignored without a signal, which keeps the count at 1.
    for (const auto& row : ignored)
        c.reorderTemplateSections(row.from, row.to);
    EXPECT_EQ(sectionIds(c), QStringList({"s1@0", "s2@1", "s0@2"}));
    EXPECT_EQ(changed.count(), 1);

    // After the move index 1 is s2. Its three fields go with it, 9 - 3 = 6, and s0 moves up from
    // order 2 to 1.
    c.removeTemplateSection(1);
    EXPECT_EQ(sectionIds(c), QStringList({"s1@0", "s0@1"}));
    EXPECT_EQ(c.sectionFields().size(), 6u);
    EXPECT_FALSE(c.sectionFields().contains("s2_title"));

    c.addTemplateSection();
    const TemplateSection& added = c.sections().back();
    EXPECT_TRUE(added.id.startsWith("temp_"));
    // Two sections are left, so the new one gets order 2 and its id ends in the same number.
    EXPECT_TRUE(added.id.endsWith("_2"));
    EXPECT_EQ(added.sortOrder, 2);
    EXPECT_TRUE(added.points.empty());
    EXPECT_EQ(c.sectionFields().size(), 9u);
}

TEST_F(ControllerFixture, requiredTextsOfWhiteSpaceOnlyFailWithTheirFieldsMessages)
{
    TemplateEditorController c = make(editedTemplate());
    c.nameField()->setText(QStringLiteral("   "));
    c.descriptionField()->setText(QString());
    // Only s2 loses its title, so the map of title errors must hold that one entry and none for
    // the valid sections.
    c.sectionFields().at("s2_title")->setText(QStringLiteral("   "));
    EXPECT_FALSE(c.save());
    // A failed save must not reach the callback.
    EXPECT_EQ(saved, nullptr);
    EXPECT_EQ(c.errors().name, QStringLiteral("请输入模版名称"));
    EXPECT_EQ(c.errors().description, QStringLiteral("请输入模版描述"));
    ASSERT_EQ(c.errors().sectionTitles.size(), 1u);
    EXPECT_EQ(c.errors().sectionTitles.at("s2"), "请输入章节标题");
    EXPECT_TRUE(isBlankText(QStringLiteral("\t \n")));
    EXPECT_FALSE(isBlankText(QStringLiteral(" a ")));
}

TEST_F(ControllerFixture, editingAKeyPointChangesOnlyItsTextsAndKeywords)
{
    TemplateEditorController c({editedTemplate()});
    c.editKeyPoint(0, QStringLiteral("p0"), {QStringLiteral("新点"), QStringLiteral("描述"), QString(), {QStringLiteral("k")}});
    const TemplateKeyPoint& p = c.sections()[0].points[0];
    EXPECT_EQ(p.id, "p0");
    EXPECT_EQ(p.title, "新点");
    EXPECT_EQ(p.keywords, QStringList({"k"}));
    // These three values come from editedTemplate and are not part of the edit, so they have to
    // survive it.
    EXPECT_FALSE(p.isRequired);
    EXPECT_EQ(p.sortOrder, 4);
    EXPECT_EQ(p.metadata, (Json {{"m", 0}}));

    // Two points are added back to back to show that their ids differ even when made in quick
    // succession.
    c.addKeyPoint(0, {QStringLiteral("加的"), QString(), QString(), {}});
    c.addKeyPoint(0, {QStringLiteral("又加"), QString(), QString(), {}});
    // Fetched anew after the additions: growing the list can move its elements, so the earlier
    // reference p is no longer used.
    const auto& points = c.sections()[0].points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(points[1].isRequired);
    EXPECT_NE(points[1].id, points[2].id);
    c.removeKeyPoint(0, points[1].id);
    EXPECT_EQ(c.sections()[0].points.size(), 2u);
}

TEST_F(ControllerFixture, saveHandsATrimmedCopyThatKeepsWhatTheEditorDoesNotShow)
{
    TemplateEditorController fresh = make(nullptr);
    fresh.nameField()->setText(QStringLiteral("  新模版 "));
    fresh.descriptionField()->setText(QStringLiteral("用途"));
    fresh.addTemplateSection();
    fresh.sectionFields().begin()->second->setText(QStringLiteral("x"));
    // The new section's id is made at run time, so its title field is found by the key's suffix.
    for (const auto& [key, field] : fresh.sectionFields())
        if (key.endsWith("_title"))
            field->setText(QStringLiteral(" 引言 "));
    ASSERT_TRUE(fresh.save());
    // Without a source template the id is "new", the domain is the "1" passed by make, and the sub
    // domain, for which nothing was given, becomes "0".
    EXPECT_EQ(saved->id, "new");
    EXPECT_EQ(saved->name, "新模版");
    EXPECT_TRUE(saved->isCustom);
    EXPECT_EQ(saved->domainId, "1");
    EXPECT_EQ(saved->subDomainId, "0");
    EXPECT_EQ(saved->userId, "");
    ASSERT_EQ(saved->sections.size(), 1u);
    EXPECT_EQ(saved->sections[0].title, "引言");
    EXPECT_EQ(saved->sections[0].example, QString());

    TemplateEditorController edit = make(editedTemplate());
    ASSERT_TRUE(edit.save());
    EXPECT_EQ(saved->id, "42");
    // make gives no sub domain or track here either, yet the template's own values stay and are
    // not reset to "0".
    EXPECT_EQ(saved->subDomainId, "11");
    EXPECT_EQ(saved->trackId, "111");
    EXPECT_FALSE(saved->isEnabled);
    EXPECT_EQ(saved->creationCount, 7);
    EXPECT_EQ(saved->createdAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4)));
    EXPECT_TRUE(saved->domain.has_value());
    EXPECT_EQ(saved->userId, "u1");
    EXPECT_EQ(saved->sections[2].sortOrder, 2);
    // The key point's id has to reach the update body as well, not just the saved object.
    EXPECT_EQ(templateToUpdateJson(*saved)["sections"][0]["points"][0]["id"], "p0");
}

} // namespace
} // namespace ltt::templates
