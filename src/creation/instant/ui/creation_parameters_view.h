#pragma once

// "创作参数": the options the user chose for the creation, read from the call record's raw
// request. The topic, the time, the creation mode, the virtual human and empty values are left
// out; with nothing left, or a request that cannot be read, the view shows nothing.

#include "creation/instant/creation_record.h"

#include <QStringList>
#include <QWidget>

#include <optional>

namespace ltt::creation {

struct CreationParametersMetrics {
    static constexpr int kIconSize = 24;
    static constexpr int kHeaderSize = 20;
    static constexpr int kChipSize = 14;
    static constexpr int kGap = 8;
};

// The values shown, in the request's order: every input but the left-out keys and "" values,
// each in its text form; empty when the request cannot be read.
[[nodiscard]] QStringList creationParameterValues(const std::optional<QdwIMAiCardCallRecord>& callRecord);

class CreationParametersView : public QWidget {
    Q_OBJECT
public:
    explicit CreationParametersView(const std::optional<QdwIMAiCardCallRecord>& callRecord, QWidget* parent = nullptr);

    const QStringList& values() const { return m_values; }
    bool showsNothing() const { return m_values.isEmpty(); }

private:
    QStringList m_values;
};

} // namespace ltt::creation
