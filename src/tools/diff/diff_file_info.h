#pragma once

// One comparable file of the comparison page, filled in by whoever opens the page. Its name is
// also its identity on the page: two files with equal names are one file to the file list.

#include "models/value_record.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ltt::diff {

struct DiffFileInfo {
    QString name;
    QString content;
    QString language;      // picks the file icon; the callers pass "markdown"
    QDateTime lastModified;

    // The map form carried in navigation extras: "name", "content", "language", "lastModified"
    // (a date-time, or ISO-8601 text).
    [[nodiscard]] QVariantMap toVariantMap() const;
    // A map as above, or a QVariant that holds a DiffFileInfo; none for anything else. A missing
    // text key reads as "", a missing or unreadable time as an invalid date-time.
    [[nodiscard]] static std::optional<DiffFileInfo> fromVariant(const QVariant& value);

    LTT_FIELDS(DiffFileInfo, name, content, language, lastModified)
    friend bool operator==(const DiffFileInfo&, const DiffFileInfo&) = default;
};

// Every entry of the list that reads as a file, in order; the others are dropped.
[[nodiscard]] QList<DiffFileInfo> diffFilesFromVariantList(const QVariantList& list);

} // namespace ltt::diff

Q_DECLARE_METATYPE(ltt::diff::DiffFileInfo)
