/*
 * Keeps the page's state on the controller's own thread and sends only the diff itself to a
 * worker. A run clears the old outcome, announces that it is computing, starts the worker and
 * suspends; when it resumes, it stores a result or an error text, provided it is still the latest
 * run. Closing and destruction ask the worker to stop but do not wait for it.
 */
#include "tools/diff/file_comparison_controller.h"

#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <variant>

namespace ltt::diff {

namespace {

using Outcome = std::variant<DiffResult, QString>;

// Turns every exception into a text value. One escaping into the future would be rethrown at the
// co_await, skipping the code that ends the computing state.
Outcome runDiff(const FileComparisonController::DiffFunction& diff, const QString& left, const QString& right,
               std::stop_token stop)
{
    try {
        return diff(left, right, std::move(stop));
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

FileComparisonController::FileComparisonController(DiffFunction diff, QObject* parent)
    : QObject(parent), m_diff(std::move(diff))
{
}

FileComparisonController::~FileComparisonController()
{
    m_running.request_stop();
}

void FileComparisonController::notify()
{
    if (!m_closed)
        Q_EMIT changed();
}

void FileComparisonController::setLeftCompareFile(std::optional<DiffFileInfo> file)
{
    m_leftFile = std::move(file);
    notify();
}

void FileComparisonController::setRightCompareFile(std::optional<DiffFileInfo> file)
{
    m_rightFile = std::move(file);
    notify();
}

void FileComparisonController::handleFilesSelected(std::optional<DiffFileInfo> left, std::optional<DiffFileInfo> right)
{
    setLeftCompareFile(std::move(left));
    setRightCompareFile(std::move(right));
    // The timer is bound to this object, so destruction cancels it. The run reads the slots when
    // the timer fires, so a later change to them counts.
    if (hasBothFiles())
        QTimer::singleShot(0, this, [this] {
            if (!m_closed)
                (void)runFileComparison();
        });
}

QCoro::Task<> FileComparisonController::runFileComparison()
{
    if (!hasBothFiles() || m_closed)
        co_return;
    const quint64 run = ++m_latestRun;
    m_computing = true;
    m_error.reset();
    m_result.reset();
    notify();

    // The comparison before this one would be thrown away when it ends: it ends now.
    m_running.request_stop();
    // A stop request cannot be withdrawn, so each run needs a fresh source. The worker gets copies
    // of the function and both texts and never touches the controller.
    m_running = std::stop_source();
    const QPointer<FileComparisonController> self(this);
    QFuture<Outcome> future = QtConcurrent::run(runDiff, m_diff, m_leftFile->content, m_rightFile->content, m_running.get_token());
    Outcome outcome = co_await future;
    // The pointer comes first, since no member may be read after destruction. If run 2 starts
    // while run 1 waits, run 1 finds 1 != 2 and leaves the computing flag to run 2.
    if (!self || m_closed || run != m_latestRun)
        co_return;
    m_computing = false;
    if (auto* result = std::get_if<DiffResult>(&outcome))
        m_result = std::move(*result);
    else
        m_error = QStringLiteral("计算差异时出错: ") + std::get<QString>(outcome);
    notify();
}

void FileComparisonController::retryComparison()
{
    (void)runFileComparison();
}

void FileComparisonController::toggleRenderedView()
{
    m_showRendered = !m_showRendered;
    notify();
}

void FileComparisonController::close()
{
    m_closed = true;
    m_running.request_stop();
}

} // namespace ltt::diff

#include "moc_file_comparison_controller.cpp"
