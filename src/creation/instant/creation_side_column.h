#pragma once

// Which panels and action items the side column of the instant-creation page shows, in order,
// for the page as it is now. The widgets follow this list; nothing else decides what shows.

#include "models/enum_codec.h"

#include <QColor>

#include <vector>

namespace ltt::creation {

struct InstantCreationPageData;

LTT_ENUM(SideColumnEntry, webPictures, pixabayPictures, searchPictures, pixabayVideos, searchVideos, charts,
         createCharts, scoreCharts, createScoreCharts, aiScore, gptZeroDetection)

// Empty for an embedded page, and for a page whose creation has neither the mode "pro" nor
// "normal" (and no "pro" run streaming).
[[nodiscard]] std::vector<SideColumnEntry> sideColumnEntries(const InstantCreationPageData& page, bool embedded);

// The score of the open creation; -1 (a null score too) means not measured.
[[nodiscard]] qint64 openCreationAIScore(const InstantCreationPageData& page);

// The colour of "AI 可能性 <score>%": amber from 50 up, green below; a dark theme takes the
// lighter shade of each pair.
[[nodiscard]] QColor aiScoreColour(qint64 score, bool dark);

} // namespace ltt::creation
