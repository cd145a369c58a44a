/*
 * Holds what differs between the platforms' content fields and the text rules those fields share.
 * The table gives each platform its limits, hints and the JSON keys of its suggestions. While
 * typing, mentionQueryBeforeCaret() finds what to look up, insertSuggestionLabel() writes the
 * picked label into the text and accumulatePickedEntries() adds the picked record to the stored
 * list. The functions keep no state: each returns a new value for the caller to apply.
 */
#include "publish/settings/content_field_rules.h"

#include "publish/settings/article_settings_panel.h"

#include <algorithm>

namespace ltt::publish {

namespace {

// In the order of ContentFieldPlatform.
const ContentFieldVariant kVariants[] = {
    {.platform = ContentFieldPlatform::douyin,
     .platformKey = "douyin",
     .box = QSize(360, 180),
     .maxLength = 1000,
     .variantHint = QStringLiteral("(#添加话题 @好友)"),
     .topics = {"chaName", "viewNumFormat", "", "cid"},
     .mentions = {"nickName", "", "headImgUrl", "uid"}},
    {.platform = ContentFieldPlatform::kuaishou,
     .platformKey = "kuaishou",
     .box = QSize(360, 132),
     .maxLength = 500,
     .variantHint = QStringLiteral("(输入：'@' 触发好友选择，'#' 触发话题选择)"),
     .topics = {"name", "viewCount", "", "id"},
     .mentions = {"userName", "", "headUrl", "userId"},
     .mentionSendsText = true,
     .keepMentionsOnEmptyAnswer = true},
    {.platform = ContentFieldPlatform::shipinhao,
     .platformKey = "shipinhao",
     .box = QSize(360, 180),
     .maxLength = 1000,
     .variantHint = QStringLiteral("(输入：'@' 触发好友选择)"),
     .hasTopics = false,
     .topics = {"name", "view_num_format", "", "id"},
     .mentions = {"nickName", "", "headImgUrl", "username"},
     .mentionSendsText = true,
     .keepMentionsOnEmptyAnswer = true},
    // The note's length is checked when publishing ("正文不能超过1000字"), so the field keeps
    // what was pasted and the user sees how much is too much.
    {.platform = ContentFieldPlatform::xiaohongshu,
     .platformKey = "xiaohongshu",
     .textKey = "publishContent",
     .box = QSize(ArticlePanelMetrics::kFieldWidth, 220), // the article panels' column
     .variantHint = {},
     .topics = {"name", "view_num_format", "", "id"},
     .mentions = {"name", "", "", "user_id"}},
};

} // namespace

const ContentFieldVariant& contentFieldVariant(ContentFieldPlatform platform)
{
    // The enum value is the index, so a platform added or moved in the enum needs the same change
    // in the table, or this returns another platform's row or reads past the end.
    return kVariants[std::size_t(platform)];
}

std::optional<ContentFieldPlatform> contentFieldPlatformOf(const QString& platformKey)
{
    for (const ContentFieldVariant& variant : kVariants) {
        if (platformKey == QLatin1String(variant.platformKey))
            return variant.platform;
    }
    return std::nullopt;
}

// For "hi @bob" with the caret at 7 and the trigger @ the query is "bob". The caret is clamped to
// the text, and a trigger further back than kMentionQueryWindow characters is not found.
QString mentionQueryBeforeCaret(const QString& text, int caret, QChar trigger)
{
    const int end = std::clamp(caret, 0, int(text.size()));
    const int start = std::max(0, end - kMentionQueryWindow);
    const QString window = text.mid(start, end - start);
    if (!window.contains(trigger))
        return {};
    for (int i = int(window.size()) - 1; i >= 0; --i) {
        const QChar c = window.at(i);
        // Whitespace between trigger and caret ends the mention: "@bob x" with the caret at its
        // end gives no query.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            return {};
        // A trigger right before the caret gives a single space, because an empty result already
        // means that there is no mention.
        if (c == trigger)
            return i == window.size() - 1 ? QStringLiteral(" ") : window.mid(i + 1);
    }
    return {};
}

// For "hi @bo there" with the caret at 6 and the label "bob", the trigger is found at 3, "@bo"
// becomes "@bob " and the caret moves to 8. Without a trigger before the caret there is no result.
std::optional<TextWithCaret> insertSuggestionLabel(const QString& text, int caret, QChar trigger, const QString& label)
{
    const int end = std::clamp(caret, 0, int(text.size()));
    // At caret 0 the search is skipped, since lastIndexOf() takes a start of -1 as the last
    // character and would find triggers behind the caret.
    const int at = end > 0 ? int(text.lastIndexOf(trigger, end - 1)) : -1;
    if (at < 0)
        return std::nullopt;
    TextWithCaret made;
    made.text = text.left(at) + trigger + label + QLatin1Char(' ') + text.mid(end);
    // The 2 covers the trigger and the space added after the label.
    made.caret = at + int(label.size()) + 2;
    return made;
}

// The stored text may be an array or a single object, which becomes the first element; any other
// content starts an empty list. Picking uid 1 again when the list holds uid 1 leaves it as it was,
// with the earlier record kept.
Json accumulatePickedEntries(const std::optional<QString>& stored, const Json& entry, const char* identityKey)
{
    Json list = Json::array();
    if (stored) {
        const std::optional<Json> parsed = parseJson(*stored);
        if (parsed && parsed->is_array())
            list = *parsed;
        else if (parsed && parsed->is_object() && !parsed->empty())
            list.push_back(*parsed);
    }
    const Json& identity = jsonMember(entry, identityKey);
    // An entry whose identity is null is never treated as known, so it is added each time;
    // otherwise two unrelated entries without one would match.
    const bool known = !identity.is_null() && std::any_of(list.begin(), list.end(), [&](const Json& kept) {
        return jsonMember(kept, identityKey) == identity;
    });
    if (!known)
        list.push_back(entry);
    return list;
}

QString xhsStickerTooltip(const QString& name)
{
    // At most one letter is removed, and only a capital: "abcR" gives "abc" and "abcRH" gives
    // "abcR".
    if (name.endsWith(QLatin1Char('R')) || name.endsWith(QLatin1Char('H')))
        return name.chopped(1);
    return name;
}

// For "ab" with the caret at 1 and the name "x" the text becomes "a[x]b" and the caret 4, right
// after the closing bracket. The full name is inserted, not the shortened one of the tooltip.
TextWithCaret insertXhsSticker(const QString& text, int caret, const QString& name)
{
    const int at = std::clamp(caret, 0, int(text.size()));
    const QString sticker = QLatin1Char('[') + name + QLatin1Char(']');
    return {text.left(at) + sticker + text.mid(at), at + int(sticker.size())};
}

} // namespace ltt::publish
