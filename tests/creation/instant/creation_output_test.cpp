/*
 * Checks how a creation's text and pictures are put together for output: image markers become
 * Markdown pictures or disappear, the text is cut into parts, and a reasoning model's thinking is
 * split from its answer. The last two tests follow the polling that brings unfinished pictures to
 * an end state, against replies routed in the fixture's backend. Coroutines are run to their end
 * with awaitTask, so the expectations see finished values. Tests that use the backend, the log or
 * the storage domain build on the fixture class; the others are plain tests.
 */
#include "instant_creation_fixture.h"

#include "support/spin.h"

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

// The record id gets a "g-" prefix so that it differs from the image id. A marker with id:p1 can
// therefore match only through imageId.
QdwIMAiRagCreationImage picture(const QString& imageId, const QString& status, std::optional<QString> url)
{
    QdwIMAiRagCreationImage image;
    image.id = QStringLiteral("g-") + imageId;
    image.imageId = imageId;
    image.prompt = QString::fromUtf8("猫");
    image.status = status;
    image.url = std::move(url);
    return image;
}

QdwIMAiRagCreation creationWith(std::vector<QdwIMAiRagCreationImage> images)
{
    QdwIMAiRagCreation creation;
    creation.id = QStringLiteral("9");
    creation.images = std::move(images);
    return creation;
}

QdwIMAiCardCallRecord callRecordOf(const QString& rawRequest)
{
    QdwIMAiCardCallRecord record;
    record.rawRequest = rawRequest;
    return record;
}

class CreationOutputTest : public InstantCreationTest {};

TEST_F(CreationOutputTest, markersBecomeTheirSuccessfulPicturesOrVanish)
{
    const QString text = QString::fromUtf8("甲[type:image,id:p1,prompt:猫]乙");
    struct Row {
        std::vector<QdwIMAiRagCreationImage> images;
        QString expected;
    };
    // Only status "success" together with a url yields a picture. A processing picture is dropped
    // although it has a url, and so is a marker whose id no picture has. An inserted picture gets
    // a blank line before it but nothing after it, so 乙 follows directly.
    const std::vector<Row> rows = {
        {{picture(QStringLiteral("p1"), QStringLiteral("success"), QStringLiteral("a/p1.png"))},
         QString::fromUtf8("甲\n\n![](https://cdn.test/a/p1.png)乙")},
        {{picture(QStringLiteral("p1"), QStringLiteral("processing"), QStringLiteral("a/p1.png"))}, QString::fromUtf8("甲乙")},
        {{picture(QStringLiteral("p1"), QStringLiteral("success"), std::nullopt)}, QString::fromUtf8("甲乙")},
        {{}, QString::fromUtf8("甲乙")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ltt::test::awaitTask(composeFinalCreationText(creationWith(row.images), text)), row.expected);

    // Two markers may share one id, and each gets the picture. Surrounding whitespace is trimmed,
    // so no blank line precedes the first picture, and the run of newlines between the two shrinks
    // to exactly two.
    const QString twice = QString::fromUtf8("[type:image,id:p1,prompt:a]\n\n\n\n[type:image,id:p1,prompt:b] ");
    EXPECT_EQ(ltt::test::awaitTask(composeFinalCreationText(
                  creationWith({picture(QStringLiteral("p1"), QStringLiteral("success"), QStringLiteral("x.png"))}), twice)),
              QStringLiteral("![](https://cdn.test/x.png)\n\n![](https://cdn.test/x.png)"));

    // Given picture states win over the record's own.
    GeneratedImageMap infos;
    // The creation passed below has no pictures, so b/p1.png in the result can only come from this
    // map.
    infos.put({QStringLiteral("p1"), QString::fromUtf8("猫"), QStringLiteral("b/p1.png"), std::nullopt, GeneratedImageStatus::success});
    EXPECT_EQ(ltt::test::awaitTask(composeFinalCreationText(creationWith({}), text, infos)),
              QString::fromUtf8("甲\n\n![](https://cdn.test/b/p1.png)乙"));
}

TEST_F(CreationOutputTest, withoutAStorageDomainTheMarkerIsRemovedAndTheFailureLogged)
{
    // The picture is successful and has a url, so the missing domain alone makes the marker go.
    // The source must be swapped before the text is composed.
    storageDomainSource() = [] { return std::optional<QString>(); };
    const QdwIMAiRagCreation creation = creationWith({picture(QStringLiteral("p1"), QStringLiteral("success"), QStringLiteral("a.png"))});
    EXPECT_EQ(ltt::test::awaitTask(composeFinalCreationText(creation, QString::fromUtf8("甲[type:image,id:p1,prompt:猫]乙"))),
              QString::fromUtf8("甲乙"));
    EXPECT_TRUE(log.text().contains(QString::fromUtf8("无法获取存储域名，图片未插入: a.png")));
}

TEST(CreationOutputPartsTest, textIsCutIntoSegmentsAndPictureItems)
{
    // Empty text gives an empty list, not a list holding one empty segment.
    EXPECT_EQ(splitImagePlaceholders(QString()), Json::array());
    EXPECT_EQ(splitImagePlaceholders(QStringLiteral("plain")), Json::array({"plain"}));
    // The marker's id comes back as "key". The text ends with a marker and the list ends with its
    // item, so no empty segment is added.
    EXPECT_EQ(splitImagePlaceholders(QStringLiteral("a[type:image,id:1,prompt:p]b[type:image,id:2,prompt:q]")),
              Json::parse(R"(["a",{"type":"image_prompt","prompt":"p","key":"1"},"b",{"type":"image_prompt","prompt":"q","key":"2"}])"));
    // A marker never spans a line break.
    EXPECT_EQ(splitImagePlaceholders(QStringLiteral("[type:image,id:1\n,prompt:p]")).size(), 1u);
}

TEST(CreationOutputBuilderTest, aReasoningModelSplitsOffItsThinkingAndTheStoredTextWinsOverTheChunks)
{
    // The model name has other characters on both sides of DeepSeek-R1, so the match must work on
    // a part of the name.
    const QString r1Request = QStringLiteral(
        R"({"card_id":"c","raw_text":"r","inputs":{"model":"x-DeepSeek-R1-y"},"response_mode":"s","user":"u"})");
    const std::vector<TextChunkEvent> chunks = {{QStringLiteral("text_chunk"), {}, {}, QStringLiteral("<details><summary>Thinking...</summary>想</details>")},
                                                {QStringLiteral("text_chunk"), {}, {}, QStringLiteral("正文")}};
    const CreationOutput thinking = buildCreationOutput(chunks, std::nullopt, callRecordOf(r1Request));
    EXPECT_TRUE(thinking.deepThinking);
    EXPECT_TRUE(thinking.reasoning && thinking.reasoning->contains(QString::fromUtf8("想")));
    EXPECT_EQ(thinking.text.trimmed(), QString::fromUtf8("正文"));

    // QString::replace edits in place, hence the copy. With "r1" in the model name the same chunks
    // give no reasoning at all.
    QString lower = r1Request;
    const CreationOutput caseSensitive = buildCreationOutput(chunks, std::nullopt, callRecordOf(lower.replace(QStringLiteral("R1"), QStringLiteral("r1"))));
    EXPECT_FALSE(caseSensitive.deepThinking);
    EXPECT_FALSE(caseSensitive.reasoning);

    QdwIMAiRagCreation stored;
    stored.outputText = QStringLiteral("存[type:image,id:1,prompt:p]");
    // A request that is not JSON does not throw here; it just counts as no reasoning model. The
    // two parts are the text 存 and the picture item.
    const CreationOutput fromRecord = buildCreationOutput(chunks, stored, callRecordOf(QStringLiteral("not json")));
    EXPECT_EQ(fromRecord.text, QStringLiteral("存[type:image,id:1,prompt:p]"));
    EXPECT_EQ(fromRecord.parts.size(), 2u);
    EXPECT_FALSE(fromRecord.deepThinking);
}

TEST_F(CreationOutputTest, aPollAsksOnlyForUnfinishedPicturesAndStopsAfterTwentyPolls)
{
    // The reply stays "processing" for ever, so only the poll limit can end the wait.
    m_backend.route("POST", kCheckImageStatusPath, [](const Call&) {
        return Reply::ok(Json {{"status_list", Json::array({{{"image_id", "p1"}, {"status", "processing"}}})}});
    });
    // One picture is successful, one pending and one failed. The request body below names p1
    // alone, so a failed picture counts as finished and is not asked for again.
    GeneratedImageMap images;
    images.put({QStringLiteral("p0"), QString(), QStringLiteral("0.png"), std::nullopt, GeneratedImageStatus::success});
    images.put({QStringLiteral("p1"), QString(), std::nullopt, std::nullopt, GeneratedImageStatus::pending});
    images.put({QStringLiteral("p2"), QString(), std::nullopt, std::nullopt, GeneratedImageStatus::failed});
    ImageStatusPoller poller;
    // The poller and the map are passed by reference and live in the test body, so they outlast
    // the awaited coroutine, and the new state can be read from the map afterwards.
    ltt::test::awaitTask([](ImageStatusPoller& p, GeneratedImageMap& m) -> QCoro::Task<bool> {
        co_await waitForGeneratedImages(p, m, QStringLiteral("9"));
        co_return true;
    }(poller, images));
    // The wait ends on the tick after the last poll, which may still be on its way.
    ltt::test::spinUntil([this] { return requestsOf(kCheckImageStatusPath).size() >= 20; });
    // The spin above ends at 20 or more requests; the exact comparison also catches a surplus poll
    // sent by then.
    const auto polls = requestsOf(kCheckImageStatusPath);
    EXPECT_EQ(polls.size(), 20u);
    EXPECT_EQ(polls.front().body, R"({"image_ids":["p1"],"rag_creation_id":"9"})");
    EXPECT_EQ(images.find(QStringLiteral("p1"))->status, GeneratedImageStatus::processing);
    EXPECT_FALSE(poller.isRunning());
}

TEST_F(CreationOutputTest, aPollTakesTheNewStatesAndEndsWhenNothingIsUnfinished)
{
    GeneratedImageMap images;
    images.put({QStringLiteral("p1"), QString(), std::nullopt, std::nullopt, GeneratedImageStatus::processing});
    std::vector<GeneratedImageMap> updates;
    // The map is captured by reference, so each step polls whatever images holds at that moment.
    // The result tells whether polling has to go on.
    const auto step = [&]() { return ltt::test::awaitTask(checkImageStatuses(images, QStringLiteral("9"), [&](const GeneratedImageMap& m) { updates.push_back(m); })); };
    // The reply also reports zz, which was not in the map. The size of 1 checked below shows that
    // unknown ids are not added.
    m_backend.route("POST", kCheckImageStatusPath, [](const Call&) {
        return Reply::ok(Json {{"status_list", Json::array({{{"image_id", "p1"}, {"status", "success"}, {"image_url", "p/1.png"}}, {{"image_id", "zz"}, {"status", "success"}}})}});
    });
    EXPECT_FALSE(step());
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(*updates[0].find(QStringLiteral("p1"))->url, QStringLiteral("p/1.png"));
    EXPECT_EQ(updates[0].size(), 1u);

    // A failed reply is no reason to stop: the step still returns true, so a later poll can try
    // again.
    m_backend.route("POST", kCheckImageStatusPath, [](const Call&) { return Reply::fail(1, "busy"); });
    EXPECT_TRUE(step());
    // With an empty map there is nothing to wait for, so the step returns false although the route
    // still fails.
    images = GeneratedImageMap();
    EXPECT_FALSE(step());
}

} // namespace
} // namespace ltt::creation::test
