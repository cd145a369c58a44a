#pragma once

// AI picture blocks against the local back end: the demo user signed in with a storage domain,
// the cloud space registered over the object-storage stand-in, which also holds the pictures
// the back end generates, and a document of one "ai_image_generator" block above "abc".

#include "cloud_storage_fixture.h"
#include "toolbar_test_documents.h"

#include "core/service_registry.h"
#include "editor/ai/ai_image_generation.h"
#include "editor/ai/ai_image_service.h"
#include "editor/ai_entries.h"
#include "editor/core/document.h"
#include "editor/core/editor_state.h"
#include "kit/toasts.h"
#include "local-backend/ai_image_routes.h"

#include <QWidget>

namespace ltt::editor::ai {

using backend::AIImageRoutes;

class AIImageTest : public workspace::test::CloudStorageTest {
protected:
    static constexpr const char* kDomain = "https://cdn.example.com";

    void SetUp() override
    {
        CloudStorageTest::SetUp();
        setUserConfigs(demoConfigs(kDomain));
        ServiceRegistry::instance().registerSingleton<workspace::CloudStorageService>(m_service);
        AIImageRoutes::publishPicturesTo(m_backend, [this](const std::string& key, const std::string& bytes) {
            m_storage.putObject(key, bytes);
        });
        AIImageServiceRegistry::instance().reset();
        m_window = std::make_unique<QWidget>();
        m_window->show();
        m_state = testing::stateOfBlocks({testing::storedParagraph("abc")});
        m_state->updateSelection(Selection {{Path {0}, 3}, {Path {0}, 3}});
        ASSERT_TRUE(insertAIImageBlock(*m_state));
        // The block goes in at the caret's block, which moves down.
        ASSERT_EQ(m_state->document().nodeAtPath(Path {0})->type(), kAIImageNodeType);
        m_node = m_state->document().nodeAtPath(Path {0})->id();
    }
    void TearDown() override
    {
        m_window.reset();
        AIImageServiceRegistry::instance().reset();
        CloudStorageTest::TearDown();
        ServiceRegistry::instance().reset();
    }

    void setAttributes(const Json& attributes)
    {
        Transaction transaction = m_state->transaction();
        transaction.updateNode(block(), attributes).setRecordInHistory(false);
        ASSERT_TRUE(m_state->apply(std::move(transaction)).isApplied());
    }

    const Node& block() const { return *m_state->document().nodeById(m_node); }
    const Json& attribute(const char* key) const { return block().attribute(key); }
    QString text(const char* key) const { return jsonString(block().attributes(), key); }

    static void finish(QCoro::Task<> task) { ASSERT_TRUE(test::spinUntil([&] { return task.isReady(); })); }

    QStringList toasts() const
    {
        QStringList texts;
        for (const ShownToast& toast : shownToasts(m_window.get()))
            texts << toast.message;
        return texts;
    }

    std::size_t requestCount(const char* path) const { return m_backend.requests(path).size(); }

    static Json statusList(Json entries) { return Json {{"status_list", std::move(entries)}}; }

    std::unique_ptr<EditorState> m_state;
    NodeId m_node = 0;
    std::unique_ptr<QWidget> m_window;
};

} // namespace ltt::editor::ai
