// Text from the back end, the creator sites, AI answers and crawled pages, put through the fields of
// the screens that show it: each reads as written, and no local file it names is opened.

#include "creation/hot_lists/favourites_panel.h"
#include "creation/hot_lists/hot_detail_page.h"
#include "editor/ai/ai_image_cards.h"
#include "editor/ai/ai_node_data.h"
#include "editor/ai/ui/ai_assistant_views.h"
#include "kit/app_text.h"
#include "market/market_records.h"
#include "market/page/conversation_pieces.h"
#include "support/file_open_watch.h"
#include "support/tool_tip.h"
#include "tasks/planned/calendar_day_cell.h"
#include "tasks/planned_task.h"
#include "virtual_humans/ui/profile_section_views.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ltt {
namespace {

// One field under test: build puts the given text in that field and returns a new widget without a
// parent, which the caller must take over.
struct OutsideTextField {
    const char* name;
    std::function<QWidget*(const QString& outside)> build;
};

// GoogleTest prints a parameter through this operator, so a failure names the field instead of
// dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const OutsideTextField& field)
{
    return out << field.name;
}

// The table is made on the first call, so it is ready whenever the suite's instantiation asks for
// it. A new screen that shows outside text is covered by adding a row here.
const std::vector<OutsideTextField>& fields()
{
    static const std::vector<OutsideTextField> table {
        {"favouriteTitle", [](const QString& outside) -> QWidget* {
             // The record is filled by position: the title is the third value, and the remark,
             // used by the next row, the sixth.
             auto favourite = std::make_shared<hotlists::HotCollection>(
                 hotlists::HotCollection {"9", "zhihu", outside, 5, "https://a.test", "备注", "2024-03-05T08:09:00"});
             return new hotlists::FavouriteCard(favourite, {});
         }},
        {"favouriteRemark", [](const QString& outside) -> QWidget* {
             auto favourite = std::make_shared<hotlists::HotCollection>(
                 hotlists::HotCollection {"9", "zhihu", "题目", 5, "https://a.test", outside, "2024-03-05T08:09:00"});
             return new hotlists::FavouriteCard(favourite, {});
         }},
        {"hotDetailTitle", [](const QString& outside) -> QWidget* {
             // An address the page does not load, so no browser is made.
             auto topic = std::make_shared<const hotlists::HotCollection>(
                 hotlists::HotCollection {"9", "zhihu", outside, 5, "not an address", "", "2024-03-05T08:09:00"});
             // QVariant keeps the exact type it is given, here a shared pointer to a const record;
             // a pointer to a non-const one would be a different type to the page.
             return new hotlists::HotDetailPage(QVariant::fromValue(topic));
         }},
        {"calendarTaskTitle", [](const QString& outside) -> QWidget* {
             tasks::PlannedTask task;
             task.id = QStringLiteral("t1");
             task.title = outside;
             return new tasks::planned::CalendarTaskChip(task, false);
         }},
        {"profileValue", [](const QString& outside) -> QWidget* {
             return new virtual_humans::ProfileRow(QStringLiteral("人设"), outside);
         }},
        {"aiAssistantTitle", [](const QString& outside) -> QWidget* {
             auto* header = new ::ltt::editor::ai::AIAssistantHeader(true);
             ::ltt::editor::ai::AIAssistantNodeData data;
             data.inputText = outside;
             header->setData(data);
             return header;
         }},
        {"aiImageCardText", [](const QString& outside) -> QWidget* {
             return ::ltt::editor::ai::aiImageCardLabel(outside, Qt::black, 13, 400, nullptr);
         }},
        {"cardGreeting", [](const QString& outside) -> QWidget* {
             market::AICard card;
             card.title = QStringLiteral("卡片");
             card.greeting = outside;
             return new market::CardWelcomePanel(card, {}, false, {});
         }},
        {"requestBubble", [](const QString& outside) -> QWidget* { return new market::RequestBubble(outside); }},
    };
    return table;
}

// Every text the widget and its children show, as the user reads them, tooltips included.
QStringList textsAsRead(QWidget* root)
{
    QStringList texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren leaves out the widget it is called on, so the root is added by hand.
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << test::labelAsRead(label);
        if (auto* text = qobject_cast<AppText*>(widget))
            texts << text->text();
        // A tooltip counts only on a visible widget, one the user could point at, so the root must
        // be shown before this is called.
        if (!widget->toolTip().isEmpty() && widget->isVisible())
            texts << test::toolTipAsRead(widget);
    }
    return texts;
}

class OutsideText : public testing::TestWithParam<OutsideTextField> {};

TEST_P(OutsideText, isShownAsWrittenAndOpensNoLocalFile)
{
    test::FileOpenWatch file;
    // If the watch were not running, the check below that the file stayed closed would pass
    // without proving anything.
    ASSERT_TRUE(file.isWatching());
    // Read as rich text, this would lose its tags and load two images: the watched file, which
    // gives the load away, and /dev/zero, which has no end.
    const QString markup = QStringLiteral("<b>x</b><img src=\"/dev/zero\"><img src=\"%1\">").arg(file.path());
    // The repeated character is the one inside the tags, so the line is 10,008 characters long: 8
    // in the tagged part and 10,000 after it.
    const QString longLine = QStringLiteral("<b>长</b>") + QString(10'000, QChar(0x957F));
    for (const QString& outside : {markup, longLine}) {
        auto host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(host.get());
        // The layout gives the built widget to the host as its child, so it goes with the host at
        // the end of each pass.
        column->addWidget(GetParam().build(outside));
        host->resize(480, 360);
        host->show();
        // Showing, laying out and painting happen as events are handled, and a field may shorten
        // its text or load an image only then.
        QApplication::processEvents();

        const QStringList read = textsAsRead(host.get());
        // One text has to hold the whole input, though words may stand around it. A field that
        // cuts the long line on screen therefore passes only if the full line can be read
        // elsewhere, such as in its tooltip.
        EXPECT_TRUE(std::any_of(read.begin(), read.end(), [&](const QString& text) { return text.contains(outside); }))
            << "read: " << read.join(QStringLiteral(" | ")).left(400).toStdString();
        EXPECT_FALSE(file.opened());
    }
}

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(ScreensShowingOutsideText, OutsideText, testing::ValuesIn(fields()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ltt
