/*
 * Checks the file a run journal is kept in: the exact bytes written, and what is recovered when
 * the contents are incomplete or of the wrong kind. One helper writes through the journal and
 * returns the raw file; the other puts raw bytes at the journal's path and reads them through the
 * journal. Both use the same path, so a call replaces what the one before it left.
 */
#include "tasks/run_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt::tasks {
namespace {

class RunJournalBytes : public ::testing::Test {
protected:
    // The temporary directory starts without the task_runs folder, so the journal's write has to
    // create it.
    QByteArray written(const JournalContents& contents) const
    {
        EXPECT_TRUE(m_journal.write(contents));
        QFile file(m_journal.path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    JournalContents readBack(const QByteArray& bytes) const
    {
        // QFile does not create missing folders, so the path is made first.
        QDir().mkpath(QFileInfo(m_journal.path()).absolutePath());
        QFile file(m_journal.path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes, so the journal's own read sees the whole text.
        file.close();
        return m_journal.read();
    }

    // Must stay declared before the journal, whose path is built from it when the members are
    // initialised in order.
    QTemporaryDir m_dir;
    RunJournal m_journal {m_dir.filePath(QStringLiteral("task_runs/user.json"))};
};

TEST_F(RunJournalBytes, aJournalIsWrittenByteForByteAndReadsBackTheSame)
{
    // Putting "b" before "a" shows that a result keeps its key order. A report without a result is
    // written as null and reads back as none.
    const JournalContents full {
        JournalRun {QStringLiteral("t1"), QStringLiteral("早报"), QStringLiteral("executing"),
                    QDateTime(QDate(2024, 5, 1), QTime(10, 0, 5, 120))},
        {JournalReport {QStringLiteral("t0"), QStringLiteral("completed"), Json {{"b", 1}, {"a", "x"}}},
         JournalReport {QStringLiteral("t9"), QStringLiteral("failed"), std::nullopt}}};
    const QByteArray bytes = written(full);
    EXPECT_EQ(bytes, QByteArray("{\n  \"run\": {\n    \"taskId\": \"t1\",\n    \"title\": \"早报\",\n    \"phase\": \"executing\",\n"
                                "    \"startedAt\": \"2024-05-01T10:00:05.120\"\n  },\n  \"unsentReports\": [\n    {\n"
                                "      \"taskId\": \"t0\",\n      \"status\": \"completed\",\n      \"executionResult\": {\n"
                                "        \"b\": 1,\n        \"a\": \"x\"\n      }\n    },\n    {\n      \"taskId\": \"t9\",\n"
                                "      \"status\": \"failed\",\n      \"executionResult\": null\n    }\n  ]\n}"));
    EXPECT_EQ(m_journal.read(), full);
    EXPECT_EQ(written(JournalContents {}), QByteArray("{\n  \"run\": null,\n  \"unsentReports\": []\n}"));
    EXPECT_TRUE(m_journal.read().empty());
}

TEST_F(RunJournalBytes, aJournalReadsWhatItCanAndDropsEntriesWithoutTheirIds)
{
    // Three reports are dropped: the 3 is no object, t2 has an empty status, and the id 7 is not
    // text.
    const JournalContents read = readBack(
        R"({"run":{"taskId":"t1","title":5,"startedAt":"yesterday"},"unsentReports":[3,{"taskId":"t2","status":""},)"
        R"({"taskId":"t3","status":"failed","executionResult":"text"},{"taskId":7,"status":"failed"},)"
        R"({"status":"completed","taskId":"t4","executionResult":null,"extra":1}]})");
    ASSERT_TRUE(read.run);
    EXPECT_EQ(read.run->taskId, QStringLiteral("t1"));
    // An unusable title, phase or start time costs only that field; the run is kept because its id
    // can be read.
    EXPECT_EQ(read.run->title, QString());
    EXPECT_EQ(read.run->phase, QString());
    EXPECT_FALSE(read.run->startedAt.isValid());
    // A result may be any kind of JSON value, here a text, while null means none. Unknown keys are
    // ignored.
    EXPECT_EQ(read.unsentReports,
              (std::vector<JournalReport> {{QStringLiteral("t3"), QStringLiteral("failed"), Json("text")},
                                           {QStringLiteral("t4"), QStringLiteral("completed"), std::nullopt}}));

    // A run needs a non-empty text id, and reports need a list. A root that is no object, or text
    // that does not parse, gives an empty journal, not an error.
    const std::vector<const char*> empties {
        R"({"run":{"taskId":""},"unsentReports":{}})", R"({"run":[],"unsentReports":null})", R"({"run":{"taskId":1}})", "[]", "{",
    };
    for (const char* text : empties)
        EXPECT_TRUE(readBack(text).empty()) << text;
    // The two parts are read independently: with no run, the report is still kept.
    const JournalContents kept = readBack(R"({"run":null,"unsentReports":[{"taskId":"t5","status":"timeout","executionResult":[1]}]})");
    EXPECT_FALSE(kept.run);
    ASSERT_EQ(kept.unsentReports.size(), 1u);
    EXPECT_EQ(kept.unsentReports.front().executionResult, Json::array({1}));
}

} // namespace
} // namespace ltt::tasks
