/*
 * Sums memory over a process tree by reading /proc. footprint() takes one snapshot of parent and
 * child pids, walks it down from this process, adds up each process's rollup and converts the sums
 * to MiB, then asks the allocator for its own count. keptFootprint() does the same after a trim.
 */
#include "process_footprint.h"

#include <QDir>
#include <QFile>

#include <map>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace ltt::bench {
namespace {

// Both in KiB, the unit smaps_rollup prints.
struct KiB {
    long long pss = 0;
    long long anonymous = 0;
};

// Returns zeros when the rollup cannot be opened, as when the process ended after the snapshot, so
// the sums simply go without it.
KiB rollupOf(long long pid)
{
    KiB sizes;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return sizes;
    // Files of /proc tell no size: read to the end rather than up to a size.
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // "Pss:    1234 kB" gives the name "Pss" and the value 1234. Names are compared whole, so
        // "Pss_Anon" is not taken for "Pss".
        const QByteArray name = line.left(colon);
        const long long value = line.mid(colon + 1).trimmed().split(' ').value(0).toLongLong();
        if (name == "Pss")
            sizes.pss = value;
        else if (name == "Anonymous")
            sizes.anonymous = value;
    }
    return sizes;
}

// Every process's parent, from /proc/N/stat (the name may hold spaces and parentheses: the
// parent follows the last ")").
std::multimap<long long, long long> childrenByParent()
{
    std::multimap<long long, long long> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const long long pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "42 (a b) S 7 ..." leaves "S 7 ...": field 0 is the state and field 1 the parent, 7.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 1).trimmed().split(' ');
        if (fields.size() > 1)
            children.emplace(fields[1].toLongLong(), pid);
    }
    return children;
}

} // namespace

Footprint footprint()
{
    const auto children = childrenByParent();
    KiB total;
    long long helpersAnonymous = 0;
    int helpers = 0;
    const long long self = ::getpid();
    // Pids still to visit. Each one popped pushes its children, so helpers of helpers are counted
    // too.
    std::vector<long long> todo {self};
    while (!todo.empty()) {
        const long long pid = todo.back();
        todo.pop_back();
        const KiB sizes = rollupOf(pid);
        total.pss += sizes.pss;
        total.anonymous += sizes.anonymous;
        if (pid != self) {
            helpersAnonymous += sizes.anonymous;
            ++helpers;
        }
        const auto [from, to] = children.equal_range(pid);
        for (auto it = from; it != to; ++it)
            todo.push_back(it->second);
    }
    const struct mallinfo2 allocator = ::mallinfo2();
    // hblkhd is added because blocks that malloc maps on their own are not part of uordblks. The
    // sums are in KiB, so 51200 becomes 50 MiB; the allocator's figures are in bytes and are
    // divided twice.
    return {double(total.pss) / 1024.0, double(total.anonymous) / 1024.0, double(helpersAnonymous) / 1024.0, helpers,
            double(allocator.uordblks + allocator.hblkhd) / (1024.0 * 1024.0)};
}

} // namespace ltt::bench

namespace ltt::bench {

Footprint keptFootprint()
{
    // Trims this process's heap only; the helpers are measured as they stand.
    malloc_trim(0);
    return footprint();
}

} // namespace ltt::bench
