/*
 * Runs the Markdown export against a temporary folder, with clock, save dialog and downloads
 * folder replaced by lambdas in m_services. A test first sets the dialog's reply with answer(),
 * then calls run(), and finally compares the outcome with the recorded dialog requests, the files
 * on disk or the toasts on the page. Covered are a chosen path, cancelling, the fallback when no
 * dialog is available, and failures in reading the payload or writing the file.
 */
#include "studio/knowledge/ui/knowledge_export.h"

#include "kit/toasts.h"
#include "knowledge_view_helpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <csignal>
#include <sys/resource.h>

namespace ltt::studio {
namespace {

using convert::SavePathAnswer;
using test::knowledgeArtifact;

class KnowledgeExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_page.resize(400, 300);
        m_page.show();
        // The fixed clock makes the suggested file name predictable; its one-digit month, day,
        // minute and second show the padding.
        m_services.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
        m_services.downloadsFolder = [this] { return std::optional<QString>(m_dir.path()); };
    }

    void answer(SavePathAnswer::Kind kind, const QString& path = {})
    {
        // Records the request before replying, so an empty m_asked proves that the dialog was not
        // reached.
        m_services.askSavePath = [this, kind, path](QWidget*, const convert::SavePathRequest& request) {
            m_asked.push_back(request);
            return SavePathAnswer {kind, path};
        };
    }

    KnowledgeExportOutcome run(std::vector<KnowledgeArtifact> artifacts = {knowledgeArtifact("scratchpad", {{"workflow_log", {"一"}}})})
    {
        return exportKnowledgeMarkdown(&m_page, QStringLiteral("任务"), artifacts, m_services);
    }

    QStringList toasts() const
    {
        QStringList out;
        for (const auto& toast : shownToasts(&m_page)) {
            EXPECT_EQ(toast.kind, ToastKind::info);
            // Prepending reverses the order in which shownToasts hands them over, so expectations
            // can list the notices in the order they came up.
            out.prepend(toast.message);
        }
        return out;
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so a comparison with non-empty bytes also
        // catches a missing file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QWidget m_page;
    KnowledgeExportServices m_services;
    std::vector<convert::SavePathRequest> m_asked;
};

TEST_F(KnowledgeExportTest, writesThePathAsTheDialogReturnsIt)
{
    // The name has no .md ending: the export must write to exactly this path, without adding the
    // extension it asked the dialog for.
    const QString path = m_dir.filePath(QStringLiteral("导出"));
    answer(SavePathAnswer::Kind::chosen, path);
    EXPECT_EQ(run(), KnowledgeExportOutcome::written);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].title, QStringLiteral("选择保存位置"));
    EXPECT_EQ(m_asked[0].suggestedName, QStringLiteral("知识库数据_2024年03月05日 14时07分09秒.md"));
    EXPECT_EQ(m_asked[0].extensions, QStringList {QStringLiteral("md")});
    EXPECT_TRUE(contents(path).startsWith("# 知识库数据导出\n\n**任务标题**: 任务\n"));
    // The saving notice ended with the save: the outcome stands alone.
    EXPECT_EQ(toasts(), (QStringList {kSavedTo + path}));
}

TEST_F(KnowledgeExportTest, nothingToExportOpensNoDialog)
{
    // A reply is prepared all the same, so that a dialog opened by mistake would show up in
    // m_asked.
    answer(SavePathAnswer::Kind::chosen, m_dir.filePath(QStringLiteral("x.md")));
    EXPECT_EQ(run({}), KnowledgeExportOutcome::nothingToExport);
    EXPECT_TRUE(m_asked.empty());
    EXPECT_EQ(toasts(), QStringList {kNothingToDownload});
}

TEST_F(KnowledgeExportTest, cancelWritesNothing)
{
    answer(SavePathAnswer::Kind::cancelled);
    EXPECT_EQ(run(), KnowledgeExportOutcome::cancelled);
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
    EXPECT_EQ(toasts(), QStringList {kExportCancelled});
}

TEST_F(KnowledgeExportTest, unavailableDialogFallsBackToDownloads)
{
    // Without a dialog the file goes to the downloads folder under the suggested name, and two
    // toasts tell first of the missing dialog, then of the saved path.
    answer(SavePathAnswer::Kind::unavailable);
    EXPECT_EQ(run(), KnowledgeExportOutcome::written);
    const QString path = m_dir.path() + QStringLiteral("/知识库数据_2024年03月05日 14时07分09秒.md");
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(toasts(), (QStringList {kDialogUnavailable, kSavedTo + path}));
}

TEST_F(KnowledgeExportTest, unavailableDialogWithoutDownloadsFails)
{
    answer(SavePathAnswer::Kind::unavailable);
    m_services.downloadsFolder = [] { return std::optional<QString>(); };
    EXPECT_EQ(run(), KnowledgeExportOutcome::failed);
    EXPECT_EQ(toasts(), (QStringList {kDialogUnavailable, kNoDownloadsFolder}));
}

TEST_F(KnowledgeExportTest, unreadablePayloadFailsBeforeAsking)
{
    answer(SavePathAnswer::Kind::chosen, m_dir.filePath(QStringLiteral("x.md")));
    // rounds must be an integer, so the text makes the payload unreadable; that has to come out
    // before the user is asked for a path.
    EXPECT_EQ(run({knowledgeArtifact("article_draft", {{"rounds", "x"}})}), KnowledgeExportOutcome::failed);
    EXPECT_TRUE(m_asked.empty());
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_TRUE(toasts().front().startsWith(kSaveFailed));
}

// The process may write no file larger than a few bytes while it lives (root ignores file
// permissions, so a size limit is what makes the write itself fail).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // A write past the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored the write returns an error instead, which the export then has to handle.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Just the soft limit is lowered; the hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back up before the signal handler does, so no write here meets the low
        // limit with the default action in force.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved {};
    void (*m_handler)(int) = nullptr;
};

TEST_F(KnowledgeExportTest, failingWriteLeavesTheExistingFileByteForByte)
{
    const QString path = m_dir.filePath(QStringLiteral("旧文件.md"));
    const QByteArray old = "old";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    answer(SavePathAnswer::Kind::chosen, path);
    KnowledgeExportOutcome outcome;
    {
        // 8 bytes are far below the size of the exported document, so its write must fail. The
        // inner scope lifts the limit before the checks, which may write output of their own.
        FileSizeLimit limit(8);
        outcome = run();
    }
    EXPECT_EQ(outcome, KnowledgeExportOutcome::failed);
    EXPECT_EQ(contents(path), old);
    // The listing must hold the old file alone: a partial file left beside it under another name
    // would appear here.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("旧文件.md")});
    const QStringList shown = toasts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(kSaveFailed));
    EXPECT_FALSE(shown.contains(kSavedTo + path));
}

} // namespace
} // namespace ltt::studio
