/*
 * Tracks live QObjects by address in one set guarded by one mutex. startObjectCensus puts two
 * functions into Qt's hook table, which insert and erase addresses as objects come and go;
 * objectCensus then walks the set and tallies class names. Objects made before the start are not
 * in it, and erasing one of those does nothing.
 */
#include "object_census.h"

#include <QObject>

#include <mutex>
#include <unordered_set>

// Qt's hook table (qhooks_p.h, not installed): the calls made for every QObject made and destroyed.
extern "C" Q_CORE_EXPORT quintptr qtHookData[];

namespace ltt::bench {
namespace {

constexpr int kAddQObjectHook = 3;
constexpr int kRemoveQObjectHook = 4;
using ObjectHook = void (*)(QObject*);

std::mutex& censusMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::unordered_set<QObject*>& alive()
{
    static std::unordered_set<QObject*> objects;
    return objects;
}
ObjectHook g_previousAdd = nullptr;
ObjectHook g_previousRemove = nullptr;
bool g_started = false;

void added(QObject* object)
{
    {
        // The lock ends before the previous hook runs, so a hook that makes or destroys a QObject
        // cannot deadlock on this non-recursive mutex.
        std::lock_guard lock(censusMutex());
        // Only the address is kept: the hook runs inside QObject's own constructor, before the
        // derived class's name can be asked for.
        alive().insert(object);
    }
    if (g_previousAdd)
        g_previousAdd(object);
}

void removed(QObject* object)
{
    {
        std::lock_guard lock(censusMutex());
        alive().erase(object);
    }
    if (g_previousRemove)
        g_previousRemove(object);
}

} // namespace

void startObjectCensus()
{
    if (g_started)
        return;
    g_started = true;
    g_previousAdd = reinterpret_cast<ObjectHook>(qtHookData[kAddQObjectHook]);
    g_previousRemove = reinterpret_cast<ObjectHook>(qtHookData[kRemoveQObjectHook]);
    // Removal goes in first, so no object can be recorded while its destruction would still go
    // unnoticed.
    qtHookData[kRemoveQObjectHook] = reinterpret_cast<quintptr>(&removed);
    qtHookData[kAddQObjectHook] = reinterpret_cast<quintptr>(&added);
}

std::map<std::string, int> objectCensus()
{
    std::map<std::string, int> counts;
    std::lock_guard lock(censusMutex());
    for (QObject* object : alive())
        ++counts[object->metaObject()->className()];
    return counts;
}

} // namespace ltt::bench
