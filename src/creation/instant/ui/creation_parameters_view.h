#pragma once

// "创作参数": the options the user chose for the creation, read from the call record's raw
// request and written in the words of the option form ("字数：1500", "虚拟人：林晓"). The
// topic, the time, the creation mode, ids and unset values are left out; with nothing left, or
// a request that cannot be read, the view shows nothing.

#include "creation/input/creation_parameter_text.h"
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

// The chips shown, in the request's order; empty when the request cannot be read.
[[nodiscard]] QStringList creationParameterValues(const std::optional<QdwIMAiCardCallRecord>& callRecord,
                                                  const CreationParameterNames& names = {});

class CreationParametersView : public QWidget {
    Q_OBJECT
public:
    CreationParametersView(const std::optional<QdwIMAiCardCallRecord>& callRecord, const CreationParameterNames& names,
                           QWidget* parent = nullptr);

    const QStringList& values() const { return m_values; }
    bool showsNothing() const { return m_values.isEmpty(); }

private:
    QStringList m_values;
};

} // namespace ltt::creation
