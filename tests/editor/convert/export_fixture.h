/*
 * Sets up export tests inside one process: an HTTP server for the two font routes, a parent
 * window, a temporary output folder and stubbed services. ExportTest puts the server's origin into
 * the application's settings before each test and clears it afterwards. The stubs write suggested
 * names and signed keys back into the fixture, and the server counts its requests, so a test can
 * check what an export asked for. The stubs hold a pointer to the fixture and must not outlive it.
 */
#pragma once

// Exports against the local back end, with a font stand-in on 127.0.0.1 that serves fonts from
// Debian's packages under the application's font names, and a save dialog that answers a path.

#include "core/app_config.h"
#include "editor/convert/document_export.h"
#include "kit/toasts.h"
#include "local-backend/background_listener.h"
#include "support/backend_test.h"
#include "support/temp_data_dir.h"
#include "workspace/oss_signer.h"

#include <httplib.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

namespace ltt::convert::test {

// A file that can't be opened gives empty bytes, not an error, so a machine without one of the
// fonts serves an empty body for it.
inline QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Serves "/fonts/<name>" for both application fonts.
class FontStandIn {
public:
    enum class Mode { fonts, missing, notAFont };

    FontStandIn()
    {
        const std::string base = readFileBytes(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")).toStdString();
        const std::string emoji = readFileBytes(QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")).toStdString();
        // Each handler keeps its own copy of the font bytes, because the constructor's strings are
        // gone by the time requests arrive.
        auto serve = [this](std::string bytes) {
            return [this, bytes](const httplib::Request&, httplib::Response& response) {
                // Counted before the mode is looked at, so a 404 or a bad font is a hit too.
                ++m_hits;
                // Closed after each answer, so that stop() waits on no idle connection.
                response.set_header("Connection", "close");
                switch (m_mode.load()) {
                case Mode::fonts: response.set_content(bytes, "font/ttf"); break;
                case Mode::missing: response.status = 404; response.set_content("not here", "text/plain"); break;
                case Mode::notAFont: response.set_content("these bytes are no font", "font/ttf"); break;
                }
            };
        };
        m_server.Get("/fonts/AlibabaPuHuiTi-3-55-Regular.ttf", serve(base));
        m_server.Get("/fonts/NotoColorEmoji.ttf", serve(emoji));
        m_server.set_keep_alive_timeout(1);
        m_server.set_read_timeout(1, 0);
        // Binding comes before the listening thread starts, so the port is known and origin() is
        // usable once the constructor returns.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = backend::listenInBackground(m_server);
    }
    ~FontStandIn()
    {
        m_server.stop();
        // A std::thread destroyed while still joinable ends the process, and the handlers use
        // members that must outlive them.
        m_thread.join();
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    void setMode(Mode mode) { m_mode = mode; }
    int hits() const { return m_hits; }

private:
    httplib::Server m_server;
    int m_port = -1;
    std::thread m_thread;
    // Atomic because the test's thread sets the mode while server threads read it; a change
    // applies from the next request on.
    std::atomic<Mode> m_mode {Mode::fonts};
    std::atomic<int> m_hits {0};
};

class ExportTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        AppConfig::instance().set(QString::fromLatin1(AppConfig::kDownloadStorageUrl), m_fonts.origin());
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 400);
        m_window->show();
    }
    void TearDown() override
    {
        AppConfig::instance().set(QString::fromLatin1(AppConfig::kDownloadStorageUrl), QString());
        BackendTest::TearDown();
    }

    // Services whose save dialog answers `path` (and records the suggested name) and whose
    // signer answers "signed:" + the key.
    ExportServices services(const QString& path)
    {
        ExportServices s;
        s.chooseSavePath = [this, path](QWidget*, const QString& suggested) {
            m_suggested.push_back(suggested);
            return path;
        };
        // The captured pointer lives in the lambda, not in the coroutine's frame, so the
        // ExportServices must stay alive until the task has finished. The key is taken by value
        // and lives in the frame.
        s.signObjectUrl = [this](QString key) -> QCoro::Task<Result<QString>> {
            // Recorded before the refusal below, so keys containing "unsignable" show up here as
            // well.
            m_signedKeys.push_back(key);
            if (key.contains(QStringLiteral("unsignable")))
                co_return ApiError(ErrorCode::Internal, QStringLiteral("refused"));
            co_return QStringLiteral("https://storage.invalid/") + key + QStringLiteral("?security-token=t");
        };
        // The user's storage serves cdn.example.invalid; a text without a scheme is an object key.
        s.ownObjectKey = [](const QString& address) -> std::optional<QString> {
            const QUrl url(address);
            if (url.scheme().isEmpty() || url.host() == QLatin1String("cdn.example.invalid"))
                return workspace::OssSigner::objectKeyOf(address);
            return std::nullopt;
        };
        return s;
    }

    QString target(const QString& name) const { return m_out.filePath(name); }

    std::vector<QString> toastTexts() const
    {
        std::vector<QString> texts;
        for (const auto& toast : shownToasts(m_window.get()))
            texts.push_back(toast.message);
        return texts;
    }

    ltt::test::TempDataDir m_data;
    FontStandIn m_fonts;
    QTemporaryDir m_out;
    std::unique_ptr<QWidget> m_window;
    std::vector<QString> m_suggested;
    std::vector<QString> m_signedKeys;
};

} // namespace ltt::convert::test
