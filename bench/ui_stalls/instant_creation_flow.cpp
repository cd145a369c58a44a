// An instant creation whose stream brings 20 000 characters in 1 000 pieces, then the call record
// and the creation's record as the back end ends a run, on the page with the live and finished
// views the composition root installs: the flow ends once the live view has typed every piece
// out, the run is finished, its record is in the history and the finished result has painted.

#include "stall_table.h"

#include "app/finished_creation_view_install.h"
#include "app/live_creation_view_install.h"
#include "creation/instant/ui/creation_content_view.h"
#include "creation/instant/ui/instant_creation_page_fixture.h"
#include "creation/instant/ui/live_creation_view.h"

namespace ltt::bench {
namespace {

constexpr int kPieces = 1'000;
// Twenty characters a piece.
const char* const kPiece = "夜跑正在成为年轻人的新社交方式，结伴同行";

class InstantCreationFlow : public creation::test::InstantCreationPageFixture {
protected:
    void SetUp() override
    {
        InstantCreationPageFixture::SetUp();
        installLiveCreationView();
        installFinishedCreationView();
    }
    void TearDown() override
    {
        creation::setLiveCreationViewBuilder({});
        InstantCreationPageFixture::TearDown();
    }
};

TEST_F(InstantCreationFlow, anInstantCreationStreamingTwentyThousandCharacters)
{
    ASSERT_EQ(QString::fromUtf8(kPiece).size(), 20);
    std::vector<std::string> chunks;
    for (int i = 0; i < kPieces; ++i)
        chunks.push_back("data: " + Json {{"event", "text_chunk"}, {"task_id", "t1"}, {"data", {{"text", kPiece}}}}.dump() + "\n\n");
    const Json call = {{"id", "call-1030"}, {"user_id", "u"}, {"card_id", "instant-creation"}, {"status", "succeeded"},
                       {"theme", "城市夜跑"}, {"like", 0}, {"valid_generate_chars", kPieces * 20}, {"final_deduction_power", 1.0},
                       {"raw_request", "{}"}, {"raw_response", "[]"}, {"created_at", "1700000000"}};
    chunks.push_back("CallRecord: " + call.dump() + "\n\n");
    const Json record = {{"id", "1030"}, {"original_theme", "城市夜跑"}};
    chunks.push_back("RagCreation: " + record.dump() + "\n\n");
    backend::CreationRoutes::scriptNextAnswer(m_backend, chunks, 1);

    StallProbe probe([](const QWidget* w) { return qobject_cast<const creation::InstantCreationPage*>(w) != nullptr; });
    FlowRecord flow(Flow::instantCreation, probe);
    probe.start();
    makePage();
    ASSERT_TRUE(test::spinUntil([&] { return bool(submit); }, 60'000)) << "the page offered no input panel";
    submit(QStringLiteral("城市夜跑"), {});
    ASSERT_TRUE(test::spinUntil(
        [&] {
            const auto& history = page->agent()->state().ragCreations;
            return page->state()->data().isFinished && !history.empty() && history.front().id == QStringLiteral("1030")
                   && page->bodyShows() == creation::InstantCreationPage::BodyShows::output && page->contentView()
                   && page->contentView()->shows() == creation::CreationContentView::Shows::finished;
        },
        600'000))
        << "the creation never finished";
    PaintCounter paints(page->contentView());
    page->contentView()->update();
    ASSERT_TRUE(test::spinUntil([&] { return paints.paints() > 0; }, 60'000)) << "the finished result never painted";
    probe.stop();
    QString text;
    for (const auto& chunk : page->state()->data().textChunks)
        text += chunk.text;
    EXPECT_EQ(text.size(), kPieces * 20);
}

} // namespace
} // namespace ltt::bench
