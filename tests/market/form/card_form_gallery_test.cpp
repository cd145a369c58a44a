// Screenshots of the card form in both themes, for looking at.

#include "card_form_fixture.h"
#include "support/screenshots.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTest>

namespace ltt::market::test {
namespace {

// Runs each gallery test once per theme, with the brightness as the parameter.
class CardFormGallery : public CardFormTest, public ::testing::WithParamInterface<Brightness> {
protected:
    void SetUp() override
    {
        // The base makes the window, so it has to come first; the palette below is read from that
        // window.
        CardFormTest::SetUp();
        ThemeController::instance().setBrightness(GetParam(), false);
        QPalette palette = m_window->palette();
        // The colour is asked for after the brightness is set, so it belongs to the theme being
        // shot. The window fills its background itself, which puts the form on the theme's surface
        // colour in the picture.
        palette.setColor(QPalette::Window, appColors().surface);
        m_window->setPalette(palette);
        m_window->setAutoFillBackground(true);
    }
    void TearDown() override
    {
        // The theme controller is one instance shared by the whole test program, so it goes back
        // to light for the tests that follow.
        ThemeController::instance().setBrightness(Brightness::light, false);
        CardFormTest::TearDown();
    }
    void shoot(const QString& name)
    {
        const QString dark = GetParam() == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Lets the event loop run for a while, so that pending changes are drawn before the window
        // is grabbed.
        ltt::test::spinFor(300);
        // The theme is part of the name, as in card-form/closed-dark.png, so the two runs do not
        // overwrite each other.
        EXPECT_TRUE(m_window->grab().save(ltt::test::galleryFile(QStringLiteral("card-form/%1-%2.png").arg(name, dark))));
    }
    std::vector<AIConfig> everyKind()
    {
        AIConfig outline = config("outline", "rich_text", true, 10, 200);
        outline.configName = QStringLiteral("提纲");
        AIConfig topic = config("topic", "input", true, 2, 50);
        topic.configName = QStringLiteral("主题");
        topic.description = QStringLiteral("说说你想写的主题");
        AIConfig sections = config("sections", "number", false, 1, 10);
        sections.configName = QStringLiteral("段落数");
        AIConfig length = config("length", "slider", false, 100, 1000);
        length.configName = QStringLiteral("字数");
        AIConfig tone = config("tone", "single_select", false, 0, 0, 4);
        tone.configName = QStringLiteral("语气");
        AIConfig platform = config("platform", "single_select", true, 0, 0, 8);
        platform.configName = QStringLiteral("平台");
        // The topic comes first and so becomes the main input; the rest goes to the panel. Tone
        // has few enough options for a row of choices, while the eight of platform make a
        // drop-down.
        return {topic, outline, sections, length, tone, platform, config("hidden", "hidden")};
    }
};

TEST_P(CardFormGallery, closedForm)
{
    CardConfigForm* form = makeForm(everyKind());
    // The stretch above the form pushes it to the bottom of the window. The cast holds because
    // makeForm created this layout.
    static_cast<QVBoxLayout*>(m_window->layout())->insertStretch(0, 1);
    form->mainInput()->setFocus();
    QTest::keyClicks(form->mainInput(), QStringLiteral("Spring outing in the mountains"));
    shoot(QStringLiteral("closed"));
}

TEST_P(CardFormGallery, openFormWithMessages)
{
    CardConfigForm* form = makeForm(everyKind());
    static_cast<QVBoxLayout*>(m_window->layout())->insertStretch(0, 1);
    // The required topic is empty, and a press on the button would then do nothing. Calling the
    // submit directly gets it refused, which opens the panel with the messages.
    form->submitForm();
    shoot(QStringLiteral("open-messages"));
    auto* platform = static_cast<ConfigSingleSelectField*>(form->control(QStringLiteral("platform")));
    QTest::mouseClick(platform->dropdown(), Qt::LeftButton);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return platform->openList() != nullptr; }));
    shoot(QStringLiteral("dropdown-open"));
}

TEST_P(CardFormGallery, generatingAndFewFields)
{
    AIConfig topic = config("topic", "input", true, 2, 50);
    AIConfig extra = config("extra", "rich_text", false, 0, 500);
    // Makes the extra field a text area with several lines.
    extra.maxLens = 4;
    CardConfigForm* form = makeForm({topic, extra}, true);
    static_cast<QVBoxLayout*>(m_window->layout())->insertStretch(0, 1);
    QTest::mouseClick(form->advancedToggle(), Qt::LeftButton);
    shoot(QStringLiteral("generating-two-fields"));
}

// Both themes run through the same three tests, which makes six runs.
INSTANTIATE_TEST_SUITE_P(Themes, CardFormGallery, ::testing::Values(Brightness::light, Brightness::dark));

} // namespace
} // namespace ltt::market::test
