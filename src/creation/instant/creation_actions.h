#pragma once

// What the page does with a stored creation and the actions of its side column: showing a
// record in full, following the history holder, charts, score charts, Pixabay searches,
// attached pictures, and the text and script of the AI-content detection. Every action asks the
// back end about the record and then updates the page, unless the page has gone meanwhile.

#include "creation/instant/creation_record.h"

#include <QString>

#include <qcorotask.h>

#include <vector>

namespace ltt::creation {

class InstantCreationPageState;
struct AIAgentState;

inline constexpr const char* kCreateChartsPath = "/api/v1/rag/create-charts";
inline constexpr const char* kCreateScoreChartsPath = "/api/v1/rag/create-score-charts";
inline constexpr const char* kPixabayImagesPath = "/api/v1/rag/get-pixabay";
inline constexpr const char* kPixabayVideosPath = "/api/v1/rag/get-pixabay-video";
inline constexpr const char* kAddAttachmentPath = "/api/v1/rag/add-creation-attachment";
inline constexpr const char* kDeleteAttachmentPath = "/api/v1/rag/delete-creation-attachment";
inline constexpr const char* kCreateAIScorePath = "/api/v1/rag/create-ai-score";

// "无法解析数据，创作数据不完整": a stored creation whose text cannot be read in full.
extern const QString kUnreadableCreationText;
// "没有指定数据": an action without an open creation in the history holder.
extern const QString kNoOpenCreationText;

// The record in full: sources, media, charts and the text of its call record, finished.
void showSavedCreation(InstantCreationPageState& page, const QdwIMAiRagCreation& creation);
// Follows every state of the history holder: another open creation is shown, none closes the view.
void onAgentStateChanged(InstantCreationPageState& page, const AIAgentState& state);

QCoro::Task<> createCharts(InstantCreationPageState* page);
QCoro::Task<> createScoreCharts(InstantCreationPageState* page);
QCoro::Task<> searchPixabayImages(InstantCreationPageState* page);
QCoro::Task<> searchPixabayVideos(InstantCreationPageState* page);
QCoro::Task<> addCreationAttachment(InstantCreationPageState* page, ReferenceImage picture);
QCoro::Task<> deleteCreationAttachment(InstantCreationPageState* page, QdwIMAiRagCreationAttachment attachment);

// The history holder has an open creation; else the toast "没有指定数据" and false.
[[nodiscard]] bool checkOpenCreation(InstantCreationPageState& page);

// The page's text for the detection page: its pieces joined, one "<p>" per paragraph that is not
// blank. The text is the model's and is set as the HTML of an outside page, so every paragraph is
// escaped: it can add no markup and no script of its own.
[[nodiscard]] QString detectionText(const std::vector<editor::ai::TextChunkEvent>& chunks);
// The script that types `html` into the detection page, scans it and leaves the outcome in
// window.gptZeroResult ({success, score} or {success: false, error}); it answers "COMPLETED".
[[nodiscard]] QString detectionScript(const QString& html);
// A new score from the detection: the page's copy shows it at once, and the history holder
// fetches the stored record again.
void applyDetectedScore(InstantCreationPageState& page, qint64 score);
// Stores the score with the creation (the score as decimal text); a failure is only logged.
QCoro::Task<> postAIScore(QString creationId, qint64 score);

} // namespace ltt::creation
