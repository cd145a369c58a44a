#include "studio/streaming/fake_streaming_timers.h"
#include "studio/streaming/streaming_chunk_source.h"
#include "studio/streaming/ui/growing_text_view.h"
#include "studio/streaming/ui/streaming_text_frame.h"
#include "studio/streaming/ui/streaming_text_view.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ltt::studio {
namespace {

// A long creation typed out in the page's own setting: the framed view in a scroll area that
// fits its width to the view, as the instant-creation page holds it.
TEST(GrowingTextView, aPieceOfALongCreationCostsNoMoreLayoutThanOneOfAShortOne)
{
    constexpr int kPieces = 1'000;
    const QString piece = QStringLiteral("夜跑正在成为年轻人的新社交方式，结伴同行");
    auto timers = std::make_shared<test::FakeStreamingTimers>();
    auto source = std::make_shared<StreamingChunkSource>();
    for (int i = 0; i < kPieces; ++i)
        source->addPiece(piece);
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(800, 600);
    auto* view = new StreamingTextView(source, [] {}, StreamingTextVariant::longText, timers);
    area.setWidget(new StreamingTextFrame(view, false, 0, timers));
    area.show();
    auto* content = view->findChild<GrowingTextView*>(QStringLiteral("streamingContent"));
    ASSERT_TRUE(content);

    // What each piece cost, from its showing to the end of its pause, with the layouts and
    // paints the event loop ran in between.
    std::vector<qint64> units;
    const int pause = int(piece.size()) * streamingDelayPerUnit(StreamingTextVariant::longText);
    for (int i = 0; i < kPieces; ++i) {
        const qint64 before = content->laidOutUnits();
        timers->advance(pause);
        QApplication::processEvents();
        units.push_back(content->laidOutUnits() - before);
    }
    ASSERT_EQ(view->contentText().size(), kPieces * piece.size());
    ASSERT_GT(content->height(), 5'000) << "the text wraps over hundreds of lines";
    const auto costliest = [&](int from, int to) { return *std::max_element(units.begin() + from, units.begin() + to); };
    const qint64 early = costliest(100, 200);
    const qint64 late = costliest(kPieces - 100, kPieces);
    EXPECT_LE(late, 2 * early) << "pieces 100 to 200 laid out at most " << early << " units each";
    EXPECT_LT(late, 2'000);
}

// Pieces of Latin words, Chinese, punctuation and line feeds, each shown first with "..." and then
// without, and once a cut from the middle (as the reasoning's opening tag takes its text out of
// the content): at every step the view paints what a view given the whole text at once paints.
TEST(GrowingTextView, aTextBuiltPieceByPieceLooksAsTheWholeTextLaidOutAtOnce)
{
    const QStringList words = {QStringLiteral("night "), QStringLiteral("running"), QStringLiteral(" "), QStringLiteral("夜跑"),
                               QStringLiteral("正在成为年轻人的新社交方式"), QStringLiteral("，"), QStringLiteral("。"),
                               QStringLiteral("\n"), QStringLiteral("\n\n"), QStringLiteral("https://example.com/a/very/long/address")};
    for (const double lineHeight : {0.0, 1.5}) {
        std::mt19937 random(7);
        GrowingTextView grown;
        if (lineHeight > 0)
            grown.setLineHeight(lineHeight);
        // Measured at its width first, as a layout does, so that every piece after lays out on what it has.
        ASSERT_EQ(grown.heightForWidth(240), 0);
        QString text;
        for (int step = 1; step <= 400; ++step) {
            QString piece;
            for (int n = int(random() % 4) + 1; n > 0; --n)
                piece += words[qsizetype(random() % std::size_t(words.size()))];
            text += piece;
            grown.setText(text + QStringLiteral("..."));
            if (step == 250)
                text.remove(text.size() / 2, 40);
            grown.setText(text);
            if (step % 50 != 0)
                continue;
            GrowingTextView whole;
            if (lineHeight > 0)
                whole.setLineHeight(lineHeight);
            whole.setText(text);
            const int height = whole.heightForWidth(240);
            ASSERT_EQ(grown.heightForWidth(240), height) << step << " " << lineHeight;
            grown.resize(240, height);
            whole.resize(240, height);
            ASSERT_EQ(grown.grab().toImage(), whole.grab().toImage()) << step << " " << lineHeight;
        }
    }
}

} // namespace
} // namespace ltt::studio
