#include "workspace/app_database.h"

#include "workspace/document_dao.h"

namespace ltt::workspace {

AppDatabase::AppDatabase(QString path) : m_path(std::move(path))
{
    m_worker.setMaxThreadCount(1);
    // The worker thread stays for the run instead of being re-created after each idle spell.
    m_worker.setExpiryTimeout(-1);
}

AppDatabase::~AppDatabase()
{
    m_worker.waitForDone();
    m_connection.close();
}

DocumentDao& AppDatabase::documentDao()
{
    if (!m_documentDao)
        m_documentDao = std::make_unique<DocumentDao>(*this);
    return *m_documentDao;
}

} // namespace ltt::workspace
