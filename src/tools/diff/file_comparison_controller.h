#pragma once

// The state of the comparison page: the two files in the slots, the result of the last finished
// comparison, whether one runs, the text of the last failure and which view shows the result.
// Every change emits changed(); the page rebuilds its body from the state each time.

#include "tools/diff/diff_alignment.h"
#include "tools/diff/diff_file_info.h"

#include <QObject>

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <stop_token>

namespace ltt::diff {

class FileComparisonController : public QObject {
    Q_OBJECT
public:
    // Runs on a worker thread; a failure is thrown, its text shown to the user. `stop` is asked
    // for when the result is no longer wanted: a later comparison started, or the controller
    // closed.
    using DiffFunction = std::function<DiffResult(const QString& left, const QString& right, std::stop_token stop)>;

    explicit FileComparisonController(DiffFunction diff = computeFileDiff, QObject* parent = nullptr);
    ~FileComparisonController() override;

    [[nodiscard]] const std::optional<DiffFileInfo>& leftFile() const { return m_leftFile; }
    [[nodiscard]] const std::optional<DiffFileInfo>& rightFile() const { return m_rightFile; }
    [[nodiscard]] const std::optional<DiffResult>& comparisonResult() const { return m_result; }
    [[nodiscard]] bool isComputing() const { return m_computing; }
    [[nodiscard]] const std::optional<QString>& errorMessage() const { return m_error; }
    [[nodiscard]] bool showRenderedView() const { return m_showRendered; }
    // The number of the latest comparison started: the one a stored result comes from.
    [[nodiscard]] quint64 latestRun() const { return m_latestRun; }
    [[nodiscard]] bool hasBothFiles() const { return m_leftFile && m_rightFile; }

    // Keep the last result: it stays shown, under the new names, until a new one replaces it.
    void setLeftCompareFile(std::optional<DiffFileInfo> file);
    void setRightCompareFile(std::optional<DiffFileInfo> file);
    // The file list's report: both slots; with two files the comparison starts after the next
    // frame, unless the controller is gone by then.
    void handleFilesSelected(std::optional<DiffFileInfo> left, std::optional<DiffFileInfo> right);
    // Compares the two slots' contents off the UI thread. Of two comparisons that overlap, only
    // the one started later is stored. Nothing happens without two files.
    QCoro::Task<> runFileComparison();
    void retryComparison();
    void toggleRenderedView();
    // Comparisons still running are dropped when they finish, and no change is emitted any more.
    void close();

Q_SIGNALS:
    void changed();

private:
    void notify();

    DiffFunction m_diff;
    std::optional<DiffFileInfo> m_leftFile;
    std::optional<DiffFileInfo> m_rightFile;
    std::optional<DiffResult> m_result;
    bool m_computing = false;
    std::optional<QString> m_error;
    bool m_showRendered = false;
    bool m_closed = false;
    quint64 m_latestRun = 0;
    std::stop_source m_running;  // of the latest comparison
};

} // namespace ltt::diff
