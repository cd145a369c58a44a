#pragma once

struct _FcConfig;

namespace ltt {

// The system's font configuration read as FcInit reads it, without FcInit's pass over the
// configuration templates; null where it cannot be read so. The caller owns the reference.
[[nodiscard]] _FcConfig* readFontConfiguration();

// Makes that configuration fontconfig's current one, which the first text measured would otherwise
// make through FcInit. Leaves the start to fontconfig where the configuration cannot be read so.
// Called before the QApplication exists.
void loadFontConfiguration();

} // namespace ltt
