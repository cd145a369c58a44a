// The user hears of a document the back end refuses to take: one toast naming it, however many
// pushes retry it.

#include "backend_fixture.h"

#include "core/translator.h"
#include "kit/overlay.h"
#include "kit/toasts.h"
#include "workspace/document_push.h"
#include "workspace/ui/cloud_space_install.h"

namespace ltt::workspace::test {
namespace {

class PushRefusalToastTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        m_window.resize(900, 600);
        m_window.show();
        Overlay::setDefaultWindow(&m_window);
    }
    void TearDown() override
    {
        Overlay::setDefaultWindow(nullptr);
        BackendTest::TearDown();
    }
    int toastsNaming(const QString& name) const
    {
        int count = 0;
        for (const ShownToast& toast : shownToasts(&m_window))
            count += toast.kind == ToastKind::error && toast.message.contains(name) ? 1 : 0;
        return count;
    }

    QWidget m_window;
};

TEST_F(PushRefusalToastTest, aRefusedDocumentIsNamedInOneErrorToast)
{
    toastRefusedPushes();
    toastRefusedPushes(); // a second call adds no second toast
    seedView(QStringLiteral("42"), QStringLiteral("1"));
    putRow({QStringLiteral("42"), QStringLiteral("6"), documentText(QStringLiteral("typed")), QStringLiteral("春季选题"), 1});
    WorkspaceRoutes::setRefuseUpdates(m_backend, true);
    for (int push = 0; push < 2; ++push)
        ASSERT_TRUE(await(syncLocalDocumentsToServer(m_registry)).ok());
    EXPECT_EQ(toastsNaming(QStringLiteral("「春季选题」")), 1);
    EXPECT_EQ(localRow(QStringLiteral("42"))->syncRemote, 1);
}

} // namespace
} // namespace ltt::workspace::test
