#pragma once

// The recommended scenario templates of one-click studio generation: the built-in catalogue of
// 100 texts "name|description|goal|audience", the preset they read as, and the paging of the
// preset panel (ten a page, "换一批" moving on and selecting the page's first preset).

#include "models/api_result.h"
#include "models/value_record.h"

#include <QString>

#include <optional>
#include <vector>

namespace ltt::studio {

struct StudioGenerationPreset {
    QString name;
    QString description;
    QString goal;
    QString audience;

    LTT_FIELDS(StudioGenerationPreset, name, description, goal, audience)
    friend bool operator==(const StudioGenerationPreset&, const StudioGenerationPreset&) = default;
};

// The built-in texts in catalogue order.
const std::vector<QString>& studioGenerationPresetTexts();

// Exactly four parts split at "|"; any other text is a defect of the catalogue and fails with
// "Invalid preset entry: " + the whole text.
Result<StudioGenerationPreset> parseStudioGenerationPreset(const QString& text);
// Every built-in text read; an entry that does not read is logged and left out.
std::vector<StudioGenerationPreset> loadStudioGenerationPresets();

// Where the preset panel stands: the page (from 0) and the selected preset, if any.
struct StudioGenerationPresetCursor {
    static constexpr int kPerPage = 10;

    int page = 0;
    std::optional<int> selected;

    // The first preset selected when there is one.
    static StudioGenerationPresetCursor opening(int presetCount);
    // The larger of 1 and ceil(n / 10).
    static int pageCount(int presetCount);
    // [first, end) of the presets the page shows.
    static std::pair<int, int> pageRange(int page, int presetCount);

    // The preset at `index` selected, on its page.
    StudioGenerationPresetCursor selecting(int index) const;
    // The next page (after the last the first) with its first preset selected; unchanged without presets.
    StudioGenerationPresetCursor nextPage(int presetCount) const;

    LTT_FIELDS(StudioGenerationPresetCursor, page, selected)
    friend bool operator==(const StudioGenerationPresetCursor&, const StudioGenerationPresetCursor&) = default;
};

// "换一批 (p/n)" with p counted from 1.
QString nextPresetPageLabel(int page, int presetCount);

} // namespace ltt::studio
