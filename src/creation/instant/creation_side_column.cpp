/*
 * Works out from the page's data which side-column entries to show, and turns the open creation's
 * score into a number and a colour. sideColumnEntries leaves early for an embedded page or another
 * mode, puts the "pro" entries first and lets appendNormalEntries add the chart and score entries
 * for both modes. Nothing is stored between calls, so the list must be computed again after the
 * data changes.
 */
#include "creation/instant/creation_side_column.h"

#include "creation/instant/instant_creation_page_state.h"

namespace ltt::creation {

namespace {

qint64 countOf(const std::optional<qint64>& count)
{
    return count.value_or(0);
}

// A result entry and its create entry exclude each other: the first needs loaded items on a
// finished page or a positive count, the second needs neither, plus a finished page and an open
// creation. With no charts loaded but chartsCreateCount 2, charts is listed, even before the page
// is finished.
void appendNormalEntries(const InstantCreationPageData& page, std::vector<SideColumnEntry>& entries)
{
    const bool finished = page.isFinished;
    const std::optional<QdwIMAiRagCreation>& open = page.openCreation;
    const qint64 chartsCount = open ? countOf(open->chartsCreateCount) : 0;
    const qint64 scoreCount = open ? countOf(open->scoreChartsCreateCount) : 0;
    if ((finished && !page.charts.empty()) || chartsCount > 0)
        entries.push_back(SideColumnEntry::charts);
    if (finished && page.charts.empty() && open && chartsCount == 0)
        entries.push_back(SideColumnEntry::createCharts);
    if ((finished && !page.scoreCharts.empty()) || scoreCount > 0)
        entries.push_back(SideColumnEntry::scoreCharts);
    if (finished && page.scoreCharts.empty() && open && scoreCount == 0)
        entries.push_back(SideColumnEntry::createScoreCharts);
    // Only -1 offers the detection; a measured score of 0 is shown as a score.
    if (finished && open)
        entries.push_back(openCreationAIScore(page) == -1 ? SideColumnEntry::gptZeroDetection : SideColumnEntry::aiScore);
}

} // namespace

qint64 openCreationAIScore(const InstantCreationPageData& page)
{
    return page.openCreation && page.openCreation->aiScore ? *page.openCreation->aiScore : -1;
}

std::vector<SideColumnEntry> sideColumnEntries(const InstantCreationPageData& page, bool embedded)
{
    std::vector<SideColumnEntry> entries;
    if (embedded)
        return entries;
    const std::optional<QdwIMAiRagCreation>& open = page.openCreation;
    const QString mode = open ? open->creationMode.value_or(QString()) : QString();
    // isProRunning stands in for the mode while a run streams and no creation is open.
    const bool pro = mode == QLatin1String("pro") || page.isProRunning;
    if (!pro && mode != QLatin1String("normal"))
        return entries;
    if (pro) {
        const bool finished = page.isFinished;
        const qint64 pictureCount = open ? countOf(open->pixabaySearchCount) : 0;
        const qint64 videoCount = open ? countOf(open->pixabaySearchVideoCount) : 0;
        // Listed for "pro" without a condition; the picture and video pairs below follow the same
        // either-or rule as the charts.
        entries.push_back(SideColumnEntry::webPictures);
        if ((finished && !page.pixabayImages.empty()) || pictureCount > 0)
            entries.push_back(SideColumnEntry::pixabayPictures);
        if (finished && page.pixabayImages.empty() && open && pictureCount == 0)
            entries.push_back(SideColumnEntry::searchPictures);
        if ((finished && !page.pixabayVideos.empty()) || videoCount > 0)
            entries.push_back(SideColumnEntry::pixabayVideos);
        if (finished && page.pixabayVideos.empty() && open && videoCount == 0)
            entries.push_back(SideColumnEntry::searchVideos);
    }
    appendNormalEntries(page, entries);
    return entries;
}

QColor aiScoreColour(qint64 score, bool dark)
{
    // Material amber and green, each band's pair as {dark theme, light theme}.
    struct Band {
        qint64 from;
        const char* dark;
        const char* light;
    };
    // Must stay sorted from the highest bound down, since the first match wins: 70 misses 80,
    // meets 65 and gives #FFB300 on dark, #FFA000 on light. Scores under 20, -1 included, take the
    // last pair.
    static constexpr Band bands[] = {
        {80, "#FFA000", "#FF8F00"}, // amber 700 / 800
        {65, "#FFB300", "#FFA000"}, // amber 600 / 700
        {50, "#FFCA28", "#FFC107"}, // amber 400 / 500
        {35, "#66BB6A", "#4CAF50"}, // green 400 / 500
        {20, "#43A047", "#388E3C"}, // green 600 / 700
    };
    for (const Band& band : bands)
        if (score >= band.from)
            return QColor(QLatin1String(dark ? band.dark : band.light));
    return QColor(QLatin1String(dark ? "#388E3C" : "#2E7D32")); // green 700 / 800
}

} // namespace ltt::creation
