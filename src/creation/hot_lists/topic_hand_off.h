#pragma once

// The hand-off of a hot topic's title to a creation mode: the AI studios, instant creation or
// planned creation. The target page reads the title from its route's extra.

#include "models/enum_codec.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

class QWidget;

namespace ltt::hotlists {

LTT_ENUM(AICreationType, studio, agent, planned)

struct TopicHandOffEntry {
    AICreationType type;
    QString icon;
    QString text;
};
// The menu's three entries, always in this order.
const std::vector<TopicHandOffEntry>& topicHandOffMenu();

struct HandOffTarget {
    QString path;
    QVariantMap extra;
};

// The clock of the planned entry: `date` and `timestamp` are read from it one after the other.
struct HandOffClock {
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    std::function<qint64()> epochMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
};
HandOffClock& handOffClock();

// Where a topic of `title` goes for `type`, and what it takes along.
HandOffTarget handOffTarget(AICreationType type, const QString& title);

// Navigates there through the navigation history; returns at once.
void handOffTopic(const QWidget* context, AICreationType type, const QString& title);

} // namespace ltt::hotlists
