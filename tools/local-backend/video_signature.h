#pragma once

// Whether the first bytes of an upload begin a video container the creator sites take (the ISO
// base media file of MP4 and MOV, Matroska and WebM, AVI, FLV, ASF and WMV, Ogg, MPEG program
// streams, RealMedia). The sites' stand-ins refuse any other upload as the sites do, which
// transcode what they receive and fail on a file that is no video.

#include <string_view>

namespace ltt::backend {

inline bool looksLikeVideoStart(std::string_view bytes)
{
    const auto at = [&](std::size_t offset, std::string_view magic) {
        return bytes.size() >= offset + magic.size() && bytes.substr(offset, magic.size()) == magic;
    };
    using namespace std::string_view_literals;
    return at(4, "ftyp"sv) || at(4, "moov"sv) || at(4, "mdat"sv) || at(4, "wide"sv) || at(4, "free"sv)
        || at(0, "\x1A\x45\xDF\xA3"sv) || (at(0, "RIFF"sv) && at(8, "AVI "sv)) || at(0, "FLV"sv)
        || at(0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11"sv) || at(0, "OggS"sv) || at(0, "\x00\x00\x01\xBA"sv) || at(0, ".RMF"sv);
}

} // namespace ltt::backend
