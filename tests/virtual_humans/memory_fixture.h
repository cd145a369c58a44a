/*
 * Sets up and takes down what a memory test needs around the local back end. SetUp starts the
 * object storage, puts its address into the application's settings and registers the cloud storage
 * service, in that order after the base fixture; a test then seeds documents, makes blocs and runs
 * events on them. The settings and the registry are shared by the whole process, so TearDown has
 * to clear both or the next test would inherit them.
 */
#pragma once

// The memory tests' ground: the virtual-human tests' window and signed-in demo user, the object
// storage stand-in behind a registered cloud storage service (uploads go through both), and
// helpers that seed the own persona's documents in the local back end.

#include "core/service_registry.h"
#include "local-backend/cloud_space_routes.h"
#include "local-backend/memory_routes.h"
#include "support/fake_object_storage.h"
#include "support/temp_data_dir.h"
#include "virtual_human_fixture.h"
#include "virtual_humans/memory_bloc.h"
#include "workspace/cloud_storage_service.h"
#include "workspace/object_storage_client.h"

#include <QFile>

#include <memory>

namespace ltt::test {

class MemoryTest : public VirtualHumanTest {
protected:
    static constexpr const char* kPersona = "vh-own-1";
    static constexpr const char* kDocumentsPath = "/api/v1/ai/memory/documents";
    static constexpr const char* kSegmentsPath = "/api/v1/ai/memory/document/segments";
    static constexpr const char* kDeletePath = "/api/v1/ai/memory/delete-document";
    static constexpr const char* kCreatePath = "/api/v1/ai/memory/create-document";
    static constexpr const char* kEditPath = "/api/v1/edit-resource";

    void SetUp() override
    {
        VirtualHumanTest::SetUp();
        // The storage must be running before its origin is read for the setting below.
        ASSERT_GT(m_storage.start(), 0);
        AppConfig::instance().set(QString::fromLatin1(workspace::kObjectStorageUrlSetting), QString::fromStdString(m_storage.origin()));
        workspace::CloudStorageOptions options;
        const QString folder = m_dir.path();
        // The folder is captured by value, so the callback depends neither on this local nor on
        // the fixture.
        options.dataDirectory = [folder] { return folder; };
        ServiceRegistry::instance().registerSingleton<workspace::CloudStorageService>(
            std::make_shared<workspace::CloudStorageService>(std::move(options)));
    }
    void TearDown() override
    {
        // The fixture's hold on the blocs is given up before the base fixture takes its own parts
        // down.
        m_blocs.clear();
        VirtualHumanTest::TearDown();
        AppConfig::instance().set(QString::fromLatin1(workspace::kObjectStorageUrlSetting), QString());
        ServiceRegistry::instance().reset();
    }

    // `count` documents "doc-1" … of the own persona, newest ("doc-1") first in the answers.
    void seedDocuments(int count)
    {
        // Counting down pushes doc-1 last: for a count of 2 the list is doc-2 at 1700000002, then
        // doc-1 at 1700000001. The blank line in the text splits it into two segments, which the
        // preview test relies on.
        backend::Json list = backend::Json::array();
        for (int i = count; i >= 1; --i)
            list.push_back(backend::MemoryRoutes::document("doc-" + std::to_string(i), "文档" + std::to_string(i) + ".txt",
                                                           1700000000 + i, "第一段\n\n第二段"));
        backend::MemoryRoutes::setDocuments(m_backend, kPersona, list);
    }

    std::shared_ptr<virtual_humans::MemoryBloc> makeBloc(const QString& persona = QString::fromLatin1(kPersona))
    {
        auto bloc = std::make_shared<virtual_humans::MemoryBloc>(persona);
        // The fixture keeps a share, so a bloc outlives the test body's own pointer and ends in
        // TearDown.
        m_blocs.push_back(bloc);
        return bloc;
    }

    // Runs `event` and waits for the holder's answer to it.
    void run(virtual_humans::MemoryBloc& bloc, const virtual_humans::MemoryEvent& event)
    {
        // Connected before the event is added, so an answer that comes at once is counted too. The
        // wait is an EXPECT so that a failure still reaches the disconnect; the handler refers to
        // this local counter and must not outlive it.
        int finished = 0;
        auto connection = QObject::connect(&bloc, &virtual_humans::MemoryBloc::requestFinished, [&] { ++finished; });
        bloc.add(event);
        EXPECT_TRUE(spinUntil([&] { return finished > 0; }));
        QObject::disconnect(connection);
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Members are destroyed in reverse order, so the folder goes last, after the blocs, the routes
    // and the storage.
    TempDataDir m_dir;
    FakeObjectStorage m_storage {"local-bucket", "local-access-key", "local-access-secret", "local+security/token="};
    backend::CloudSpaceRoutes m_cloud {m_backend};
    std::vector<std::shared_ptr<virtual_humans::MemoryBloc>> m_blocs;
};

} // namespace ltt::test
