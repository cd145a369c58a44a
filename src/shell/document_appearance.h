#pragma once

// How documents look in the editor: the font size and the default text direction of new text.

#include "core/state_holder.h"
#include "models/value_record.h"
#include "shell/appearance_settings.h"

#include <optional>

namespace ltt {

struct DocumentAppearance {
    double fontSize = 16;
    std::optional<AppTextDirection> defaultTextDirection;

    LTT_FIELDS(DocumentAppearance, fontSize, defaultTextDirection)
    friend bool operator==(const DocumentAppearance&, const DocumentAppearance&) = default;
};

class DocumentAppearanceCubit : public StateHolder<DocumentAppearance> {
    Q_OBJECT
public:
    explicit DocumentAppearanceCubit(QObject* parent = nullptr) : StateHolder(DocumentAppearance {}, parent) {}

    void syncFontSize(double fontSize);
    void syncDefaultTextDirection(std::optional<AppTextDirection> direction);
};

} // namespace ltt
