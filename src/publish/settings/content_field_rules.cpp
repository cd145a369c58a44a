#include "publish/settings/content_field_rules.h"

#include <algorithm>

namespace ltt::publish {

namespace {

ContentFieldVariant makeDouyinVariant()
{
    ContentFieldVariant v;
    v.platform = ContentFieldPlatform::douyin;
    v.platformKey = "douyin";
    v.box = QSize(360, 180);
    v.maxLength = 1000;
    v.variantHint = QStringLiteral("(#添加话题 @好友)");
    v.topics = {"chaName", "viewNumFormat", "", "cid"};
    v.mentions = {"nickName", "", "headImgUrl", "uid"};
    return v;
}

ContentFieldVariant makeKuaishouVariant()
{
    ContentFieldVariant v;
    v.platform = ContentFieldPlatform::kuaishou;
    v.platformKey = "kuaishou";
    v.box = QSize(360, 132);
    v.maxLength = 500;
    v.variantHint = QStringLiteral("(输入：'@' 触发好友选择，'#' 触发话题选择)");
    v.topics = {"name", "viewCount", "", "id"};
    v.mentions = {"userName", "", "headUrl", "userId"};
    v.mentionSendsText = true;
    v.keepMentionsOnEmptyAnswer = true;
    return v;
}

ContentFieldVariant makeShipinhaoVariant()
{
    ContentFieldVariant v;
    v.platform = ContentFieldPlatform::shipinhao;
    v.platformKey = "shipinhao";
    v.box = QSize(360, 180);
    v.maxLength = 1000;
    v.variantHint = QStringLiteral("(输入：'@' 触发好友选择)");
    v.hasTopics = false;
    v.topics = {"name", "view_num_format", "", "id"};
    v.mentions = {"nickName", "", "headImgUrl", "username"};
    v.mentionSendsText = true;
    v.keepMentionsOnEmptyAnswer = true;
    return v;
}

ContentFieldVariant makeXhsVariant()
{
    ContentFieldVariant v;
    v.platform = ContentFieldPlatform::xiaohongshu;
    v.platformKey = "xiaohongshu";
    v.textKey = "publishContent";
    // The note's length is checked when publishing ("正文不能超过1000字"), so the field keeps
    // what was pasted and the user sees how much is too much.
    v.box = QSize(400, 220);
    v.topics = {"name", "view_num_format", "", "id"};
    v.mentions = {"name", "", "", "user_id"};
    return v;
}

} // namespace

const ContentFieldVariant& contentFieldVariant(ContentFieldPlatform platform)
{
    static const ContentFieldVariant douyin = makeDouyinVariant();
    static const ContentFieldVariant kuaishou = makeKuaishouVariant();
    static const ContentFieldVariant shipinhao = makeShipinhaoVariant();
    static const ContentFieldVariant xhs = makeXhsVariant();
    switch (platform) {
    case ContentFieldPlatform::douyin:
        return douyin;
    case ContentFieldPlatform::kuaishou:
        return kuaishou;
    case ContentFieldPlatform::shipinhao:
        return shipinhao;
    case ContentFieldPlatform::xiaohongshu:
        break;
    }
    return xhs;
}

std::optional<ContentFieldPlatform> contentFieldPlatformOf(const QString& platformKey)
{
    for (ContentFieldPlatform platform : {ContentFieldPlatform::douyin, ContentFieldPlatform::kuaishou,
                                          ContentFieldPlatform::shipinhao, ContentFieldPlatform::xiaohongshu}) {
        if (platformKey == QLatin1String(contentFieldVariant(platform).platformKey))
            return platform;
    }
    return std::nullopt;
}

QString mentionQueryBeforeCaret(const QString& text, int caret, QChar trigger)
{
    const int end = std::clamp(caret, 0, int(text.size()));
    const int start = std::max(0, end - kMentionQueryWindow);
    const QString window = text.mid(start, end - start);
    if (!window.contains(trigger))
        return {};
    for (int i = int(window.size()) - 1; i >= 0; --i) {
        const QChar c = window.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            return {};
        if (c == trigger)
            return i == window.size() - 1 ? QStringLiteral(" ") : window.mid(i + 1);
    }
    return {};
}

std::optional<TextWithCaret> insertSuggestionLabel(const QString& text, int caret, QChar trigger, const QString& label)
{
    const int end = std::clamp(caret, 0, int(text.size()));
    const int at = end > 0 ? int(text.lastIndexOf(trigger, end - 1)) : -1;
    if (at < 0)
        return std::nullopt;
    TextWithCaret made;
    made.text = text.left(at) + trigger + label + QLatin1Char(' ') + text.mid(end);
    made.caret = at + int(label.size()) + 2;
    return made;
}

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
    const bool known = !identity.is_null() && std::any_of(list.begin(), list.end(), [&](const Json& kept) {
        return jsonMember(kept, identityKey) == identity;
    });
    if (!known)
        list.push_back(entry);
    return list;
}

QString xhsStickerTooltip(const QString& name)
{
    if (name.endsWith(QLatin1Char('R')) || name.endsWith(QLatin1Char('H')))
        return name.chopped(1);
    return name;
}

TextWithCaret insertXhsSticker(const QString& text, int caret, const QString& name)
{
    const int at = std::clamp(caret, 0, int(text.size()));
    const QString sticker = QLatin1Char('[') + name + QLatin1Char(']');
    return {text.left(at) + sticker + text.mid(at), at + int(sticker.size())};
}

} // namespace ltt::publish
