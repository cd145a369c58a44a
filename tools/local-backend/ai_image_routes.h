#pragma once

// The AI picture endpoints of the local back end. A create checks its four keys and answers a
// picture record whose "id" names the task; each poll of the task answers the next status list
// of its sequence (the last one repeats): a sequence a test queued (scriptNextTask), else the
// demo's one "processing" answer and then "success" with the object key of a picture that the
// back end hands to its object storage (publishPicturesTo). The first "success" a task answers
// charges the engine's points. Everything lives in the state under "aiImages".

#include "local-backend/local_backend.h"

#include <functional>
#include <string>
#include <vector>

namespace ltt::backend {

class AIImageRoutes {
public:
    static constexpr const char* kGeneratePath = "/api/v1/ai/generate-images";
    static constexpr const char* kPollPath = "/api/v1/ai/poll-generate-images";
    static constexpr int kRefusedCode = 1;
    static constexpr const char* kBadRequest = "请求参数错误";
    static constexpr const char* kUnknownTask = "任务不存在";

    // Stores a picture under an object key (the object storage's putObject).
    using PictureSink = std::function<void(const std::string& key, const std::string& bytes)>;

    static void install(LocalBackend& backend);

    // The next task created answers these poll data ({"status_list": [...]}) in turn.
    static void scriptNextTask(LocalBackend& backend, std::vector<Json> pollAnswers);
    // Where the demo's pictures go; without a sink the keys name nothing.
    static void publishPicturesTo(LocalBackend& backend, PictureSink sink);
    // The object key of a task's demo picture.
    static std::string pictureKey(const std::string& userId, const std::string& taskId);
    // A small PNG picture (a gradient) of the given size.
    static std::string demoPicture(int width, int height);
    // Points one picture of an engine costs.
    static double pointsOf(const std::string& engineWireValue);
};

} // namespace ltt::backend
