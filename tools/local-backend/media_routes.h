#pragma once

// The media stand-in: "/local/media/<name>" answers small pictures and a short video of our
// own, as the media servers behind a creation's pictures and Pixabay records do. "picture.png",
// "picture.jpg", "picture.gif" and "picture.webp" are pictures of those formats, "clip.mp4" is a
// one-second video and "thumbnail.jpg" its still; a name starting with "missing" answers 404
// with an HTML page, any other name an HTML page with 200, as a site's error page does. Every
// request is recorded with its headers (the "Referer" of a thumbnail). A test that needs the
// media on another origin starts a second local back end.

#include "local-backend/local_backend.h"

#include <optional>
#include <string>

namespace ltt::backend {

class MediaRoutes {
public:
    static constexpr const char* kPrefix = "/local/media/";

    struct Media {
        std::string contentType;
        std::string bytes;
    };

    static void install(LocalBackend& backend);
    // The bytes a known name answers; none for an unknown one.
    static std::optional<Media> media(const std::string& name);
    // `origin` + kPrefix + `name`.
    static std::string address(const std::string& origin, const std::string& name);
    // Pixabay records of the stand-in's media, as the back end's search answers them.
    static Json pixabayImages(const std::string& origin, int count);
    static Json pixabayVideos(const std::string& origin, int count);
};

} // namespace ltt::backend
