#pragma once

// The rules of the description fields of the Douyin, Kuaishou and WeChat Channels panels and of
// the Xiaohongshu note field: what each variant holds, the query typed after "@" or "#" before
// the caret, how a picked suggestion is written into the text, how the picked entries add up in
// the pending post, and the Xiaohongshu stickers. No widgets and no timers.

#include "models/json.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace ltt::publish {

enum class ContentFieldPlatform { douyin, kuaishou, shipinhao, xiaohongshu };
enum class SuggestionKind { topic, mention };

inline constexpr QChar kTopicTrigger = QLatin1Char('#');
inline constexpr QChar kMentionTrigger = QLatin1Char('@');
// Characters before the caret in which a trigger is looked for.
inline constexpr int kMentionQueryWindow = 20;

// How one kind of suggestion shows and what identifies a picked entry.
struct SuggestionKeys {
    const char* title = "";
    const char* subtitle = ""; // "" when the rows have none
    const char* avatar = "";   // "" for no avatar
    const char* identity = ""; // the key two entries of one person or topic share
};

struct ContentFieldVariant {
    ContentFieldPlatform platform = ContentFieldPlatform::douyin;
    const char* platformKey = "";
    const char* textKey = "videoDesc"; // the pending post's text under its data key
    QSize box;
    int maxLength = 0;                 // 0: the field does not limit the text
    QString variantHint;               // grey, on the bottom edge of the box; "" for none
    bool hasTopics = true;
    SuggestionKeys topics;
    SuggestionKeys mentions;
    // A mention pick also sends the new text (the post's description would otherwise wait for
    // the field to lose the focus).
    bool mentionSendsText = false;
    // The site answers an empty list for "nobody new"; the suggestions shown stay.
    bool keepMentionsOnEmptyAnswer = false;
};

[[nodiscard]] const ContentFieldVariant& contentFieldVariant(ContentFieldPlatform platform);
// The variant of a pending post's platform key; none for the platforms without a content field.
[[nodiscard]] std::optional<ContentFieldPlatform> contentFieldPlatformOf(const QString& platformKey);

[[nodiscard]] inline QChar triggerOf(SuggestionKind kind)
{
    return kind == SuggestionKind::mention ? kMentionTrigger : kTopicTrigger;
}

// What was typed after the trigger before the caret, looked for in the 20 characters before
// it: "" when the trigger is not there or a blank, newline or tab comes first walking back
// from the caret; a single blank when the trigger stands right before the caret.
[[nodiscard]] QString mentionQueryBeforeCaret(const QString& text, int caret, QChar trigger = kTopicTrigger);

struct TextWithCaret {
    QString text;
    int caret = 0;
    friend bool operator==(const TextWithCaret&, const TextWithCaret&) = default;
};

// The text with the query between the last trigger at or before the caret and the caret
// replaced by the label and one blank, the caret behind that blank; none without a trigger.
[[nodiscard]] std::optional<TextWithCaret> insertSuggestionLabel(const QString& text, int caret, QChar trigger,
                                                                 const QString& label);

// The picked entries as the pending post keeps them, a JSON list. The stored text reads as a
// list: "" or "{}" as none, a single object (written by older versions) as a list of it, a list
// as it is. The new entry is appended unless one with the same identity value is there.
[[nodiscard]] Json accumulatePickedEntries(const std::optional<QString>& stored, const Json& entry,
                                           const char* identityKey);

// The stickers of the note field are Xiaohongshu's own emoji (editor/platform_emoji.h), in
// the order of its palette.
// The name without its last character when that is "R" or "H".
[[nodiscard]] QString xhsStickerTooltip(const QString& name);
// "[" + name + "]" at the caret, the caret after the closing bracket.
[[nodiscard]] TextWithCaret insertXhsSticker(const QString& text, int caret, const QString& name);

} // namespace ltt::publish
