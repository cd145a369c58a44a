/*
 * Holds the logic behind making a persona: loading domain options, the avatar and example tables,
 * number parsing, input checks and request bodies. The problem functions return the message to
 * show, or nullopt when the inputs may go on to the matching body function. They test the age only
 * for presence, so the body functions parse it themselves and can still fail. Failures raised here
 * carry ErrorCode::Internal, whatever caused them.
 */
#include "virtual_humans/virtual_human_making.h"

#include "core/api_client.h"
#include "models/value_record.h"

namespace ltt::virtual_humans {

namespace {

QString avatarPath(const char* file)
{
    // The two parts are joined with nothing between them, so the folder constant has to bring its
    // own trailing separator.
    return QString::fromLatin1(kAvatarFolder) + QString::fromLatin1(file);
}

ApiError makingError(const QString& message)
{
    return ApiError(ErrorCode::Internal, message);
}

// "12" -> 12; "+3" and "-3" read, "1.0", "1e3", "" and text do not.
std::optional<qint64> integerOf(const QString& trimmed)
{
    // toLongLong returns 0 on failure, so only `ok` tells "0" from unreadable text. A number too
    // large for qint64 also fails and gives nullopt.
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QString refusalMessage(const ApiError& error, const QString& fallback)
{
    // An unauthorized error gets the fallback even when it carries a message, as does a message of
    // nothing but spaces. Any other message is returned untrimmed.
    return error.isUnauthorized() || error.message.trimmed().isEmpty() ? fallback : error.message;
}

Result<CreationDomainOptions> creationDomainOptionsFromJson(const Json& data)
{
    if (!data.is_array())
        return makingError(QStringLiteral("creation domains: not an array"));
    CreationDomainOptions out;
    for (const Json& item : data) {
        if (!item.is_object())
            return makingError(QStringLiteral("creation domains: an element is not an object"));
        const auto text = [&](const char* key) {
            // A missing key and a null both give an empty text instead of failing; other kinds go
            // through valueText, so an id sent as a number is accepted too.
            const auto it = item.find(key);
            return it == item.end() || it->is_null() ? QString() : valueText(*it);
        };
        out.push_back(std::make_shared<const CreationDomainOption>(CreationDomainOption {text("id"), text("name")}));
    }
    return out;
}

QCoro::Task<Result<CreationDomainOptions>> loadCreationDomainOptions()
{
    // The client is a local of the coroutine and so stays alive while the request it started is
    // awaited. If none can be had, its message is kept but its error code is replaced.
    const Result<TokenApiClient> client = signedInClient();
    if (!client)
        co_return makingError(client.error().message);
    QCoro::Task<Result<ApiResponse>> sent = client->get(QString::fromLatin1(kCreationDomainsPath));
    const Result<ApiResponse> answer = co_await std::move(sent);
    // The cause of a failed request is dropped here; the caller sees only this fixed text.
    if (!answer.ok())
        co_return makingError(QStringLiteral("Failed to load domains"));
    co_return creationDomainOptionsFromJson(answer.value().data);
}

Json domainIdsJson(const CreationDomainOptions& options)
{
    // Starting from an explicit array makes an empty selection [] rather than null.
    Json ids = Json::array();
    for (const CreationDomainOptionPtr& o : options)
        ids.push_back(toStd(o->id));
    return ids;
}

std::optional<QString> domainNamesText(const CreationDomainOptions& options)
{
    // nullopt, not an empty text, stands for no selection, and fillInProblem relies on that
    // difference. Two options named A and B give "A,B".
    if (options.empty())
        return std::nullopt;
    QStringList names;
    for (const CreationDomainOptionPtr& o : options)
        names << o->name;
    return names.join(QLatin1Char(','));
}

const std::vector<AvatarStyle>& generationAvatarStyles()
{
    // Built once on the first call and kept until the program ends, so references to it stay
    // valid. Row order matters beyond display: profileFormAvatars picks rows by position, so
    // inserting or moving one changes the avatars it lists.
    static const std::vector<AvatarStyle> styles = [] {
        const std::pair<const char*, const char*> table[] = {
            {"ai_virtual_exclusive_engineer.json", "工程师"},
            {"ai_virtual_exclusive_chemist.json", "科学家"},
            {"ai_virtual_exclusive_php.json", "程序员"},
            {"ai_virtual_exclusive_nurse.json", "医护人员"},
            {"ai_virtual_technology.json", "科技达人"},
            {"ai_virtual_exclusive_podcast_man.json", "主播主持"},
            {"ai_virtual_journalism.json", "新闻记者"},
            {"ai_virtual_entertainment_reporter.json", "娱乐记者"},
            {"ai_virtual_exclusive_women_yoga.json", "瑜伽导师"},
            {"ai_virtual_exclusive_women_motobike.json", "摩托骑手"},
            {"ai_virtual_exclusive_skater_boy.json", "滑板少年"},
            {"ai_virtual_exclusive_man_with_dog.json", "宠物达人"},
            {"ai_virtual_exclusive_women4.json", "商务精英"},
            {"ai_virtual_finance.json", "金融专家"},
            {"ai_virtual_culture_and_arts.json", "文艺创作者"},
            {"ai_virtual_exclusive_women3.json", "时尚设计师"},
            {"ai_virtual_history.json", "历史学者"},
            {"ai_virtual_exclusive_question_man.json", "哲学思考者"},
            {"ai_virtual_exclusive_oldman.json", "智慧长者"},
            {"ai_virtual_farmer.json", "农业专家"},
            {"ai_virtual_society.json", "社会工作者"},
            {"ai_virtual_exclusive_new_dad.json", "新手父亲"},
            {"ai_virtual_exclusive_women.json", "现代女性"},
            {"ai_virtual_exclusive_women1.json", "知识女性"},
            {"ai_virtual_exclusive_women2.json", "活力女孩"},
            {"ai_virtual_exclusive_black_girl.json", "国际女性"},
            {"ai_virtual_emotion.json", "情感顾问"},
            {"ai_virtual_mysterious.json", "神秘角色"},
        };
        std::vector<AvatarStyle> out;
        for (const auto& [file, name] : table)
            out.push_back({avatarPath(file), QString::fromUtf8(name)});
        return out;
    }();
    return styles;
}

const QStringList& profileFormAvatars()
{
    // Rows of the generation's table, one-based, in the forms' own order.
    static const QStringList paths = [] {
        // The first entry, 2, becomes index 1 and picks the chemist file. Each of the 28 rows
        // appears once; a new row in the table needs its number added here, and a number beyond
        // the table would index past its end.
        const int rows[] = {2, 10, 6, 9, 1, 13, 16, 12, 25, 23, 3, 26, 19, 24, 22, 4, 11, 18, 20, 7, 5, 21, 15, 27, 14, 17, 8, 28};
        QStringList out;
        for (int row : rows)
            out << generationAvatarStyles()[std::size_t(row - 1)].path;
        return out;
    }();
    return paths;
}

const QStringList& exampleDescriptions()
{
    static const QStringList examples = {
        QStringLiteral("一个25岁的女性软件工程师，性格开朗活泼，喜欢瑜伽和旅行，有丰富的编程经验，擅长Python和JavaScript，梦想是创建自己的科技公司。"),
        QStringLiteral("一位35岁的男性创业者，精通商业策略，热爱户外运动，曾在硅谷工作过，现在专注于人工智能领域的创新，喜欢阅读和思考。"),
        QStringLiteral("一个28岁的女性设计师，充满创意和想象力，喜欢艺术和音乐，擅长UI/UX设计，梦想是设计出改变世界的产品。"),
        QStringLiteral("一位30岁的男性医生，温和耐心，专注于儿科医学，喜欢与孩子们相处，业余时间喜欢弹钢琴和园艺。"),
        QStringLiteral("一个22岁的女性学生，正在攻读心理学博士，对人类行为充满好奇，喜欢写作和摄影，梦想成为心理咨询师。"),
        QStringLiteral("一位40岁的男性教师，风趣幽默，热爱历史和文学，擅长讲故事，课堂气氛活跃，深受学生喜爱，业余时间喜欢收藏古籍。"),
        QStringLiteral("一个26岁的女性记者，机智敏锐，善于观察和分析，热衷于调查报道，关注社会议题，梦想是用文字改变世界。"),
        QStringLiteral("一位32岁的男性摄影师，艺术感强，热爱大自然，专门拍摄风景和野生动物，经常独自旅行到偏远地区寻找完美的镜头。"),
        QStringLiteral("一个29岁的女性金融分析师，理性冷静，数学能力强，善于风险评估，工作之余喜欢健身和做瑜伽，追求工作与生活的平衡。"),
        QStringLiteral("一位27岁的男性chef，热情洋溢，创意无限，精通各国料理，梦想开一家融合菜餐厅，喜欢尝试新食材和烹饪技法。"),
        QStringLiteral("一个24岁的女性运动员，坚韧不拔，专注于长跑项目，训练刻苦，目标是参加奥运会，平时喜欢听音乐和阅读励志书籍。"),
        QStringLiteral("一位38岁的男性建筑师，严谨细致，注重环保理念，设计了多个绿色建筑项目，业余时间喜欢画画和制作建筑模型。"),
        QStringLiteral("一个31岁的女性律师，雄辩有力，正义感强，专注于公益法律援助，帮助弱势群体维权，空闲时间喜欢看书和练习书法。"),
        QStringLiteral("一个33岁的女性心理咨询师，温暖包容，善于倾听，专门帮助青少年解决心理问题，业余时间喜欢园艺和冥想练习。"),
        QStringLiteral("一位23岁的男性音乐人，才华横溢，会多种乐器，正在创作自己的专辑，风格偏向独立音乐，梦想在音乐节上演出。"),
    };
    return examples;
}

QString limitAgeInput(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Text that is not an integer, such as a lone "-", is left for later checks. An integer
    // outside 0 to 100 loses its last character: "101" becomes "10" and "-5" becomes "-".
    const std::optional<qint64> value = integerOf(text);
    if (!value || (*value >= 0 && *value <= 100))
        return text;
    return text.left(text.size() - 1);
}

std::optional<qint64> readWholeNumber(const QString& text)
{
    return integerOf(text.trimmed());
}

std::optional<double> readRealNumber(const QString& text)
{
    bool ok = false;
    // Unlike the whole-number reader this accepts fractions and exponents, so "1.5" and "1e3" both
    // read.
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString heightText(double value)
{
    return doubleText(value);
}

VirtualHumanProperty seedBasicInfo(VirtualHumanProperty property, const QString& name, const QString& ageText,
                                   const QString& gender, int currentYear)
{
    // `property` is the function's own copy, so the caller's object is untouched unless it was
    // moved in. The five fields below are overwritten even if already filled; everything else is
    // kept.
    VirtualHumanBasicInfo& info = property.basicInfo;
    info.name = name;
    info.fullName = name;
    const std::optional<qint64> age = ageText.isEmpty() ? std::nullopt : integerOf(ageText);
    info.age = age.value_or(0);
    // With currentYear 2024 and age "30" the birthday is "1994-01-01". An unreadable age gives age
    // 0 and no birthday, whereas a typed "0" gives the first of January of the current year.
    info.birthday = age ? QString::number(currentYear - *age) + QStringLiteral("-01-01") : QString();
    info.gender = gender;
    return property;
}

QStringList attributeValueTexts(const Json& value)
{
    // Null, an empty array and an empty object all give no lines. An array gives one line per
    // item, an object lines such as "city: Paris", and a single value one line.
    QStringList out;
    if (value.is_null())
        return out;
    if (value.is_array()) {
        for (const Json& item : value)
            out << valueText(item);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            out << toQString(it.key()) + QStringLiteral(": ") + valueText(it.value());
    } else {
        out << valueText(value);
    }
    return out;
}

Json generateCompleteBody(const QString& trimmedDescription, const QString& avatar, const CreationDomainOptions& domains)
{
    return {{"description", toStd(trimmedDescription)}, {"avatar", toStd(avatar)}, {"domain_ids", domainIdsJson(domains)}};
}

std::optional<QString> profileFormProblem(const ProfileFormValues& values)
{
    // Checks run in a fixed order and only the first problem is reported. An avatar that is absent
    // and one that is empty count the same.
    if (!values.avatar || values.avatar->isEmpty())
        return QStringLiteral("请选择一个人物形象");
    if (values.name.trimmed().isEmpty())
        return QStringLiteral("请输入姓名");
    if (values.sex.isEmpty())
        return QStringLiteral("请选择性别");
    if (values.ageText.trimmed().isEmpty())
        return QStringLiteral("请输入年龄");
    if (values.domains.empty())
        return QStringLiteral("请至少选择一个创作领域");
    return std::nullopt;
}

Result<Json> simpleVirtualHumanBody(const ProfileFormValues& values, const std::optional<QString>& id)
{
    // An age like "abc" passes profileFormProblem, which only asks for some text, and is stopped
    // here before a body is built.
    const std::optional<qint64> age = integerOf(values.ageText.trimmed());
    if (!age)
        return makingError(QStringLiteral("年龄不是有效的整数: ") + values.ageText.trimmed());
    Json body = Json::object();
    // Without an id the key is left out altogether, not sent as null.
    if (id)
        body["id"] = toStd(*id);
    body["avatar"] = toStd(values.avatar.value_or(QString()));
    // The name is trimmed as it was for the check, while dialogue and personality go out exactly
    // as entered.
    body["name"] = toStd(values.name.trimmed());
    body["sex"] = toStd(values.sex);
    body["age"] = *age;
    body["domain_ids"] = domainIdsJson(values.domains);
    body["dialogue"] = toStd(values.dialogue);
    body["personality"] = toStd(values.personality);
    // The back end takes the profile as one JSON text, not as a nested object.
    body["property"] = values.property.toJson().dump();
    return body;
}

std::optional<QString> fillInProblem(const FillInInputs& inputs)
{
    // These tests do not trim, so a name of spaces counts as filled in, unlike in
    // profileFormProblem.
    if (inputs.name.isEmpty())
        return QStringLiteral("请先填写姓名");
    if (inputs.ageText.isEmpty())
        return QStringLiteral("请先填写年龄");
    if (inputs.gender.isEmpty())
        return QStringLiteral("请先选择性别");
    if (!inputs.domainNames)
        return QStringLiteral("请选择创作领域");
    return std::nullopt;
}

Result<Json> fillInBody(const FillInInputs& inputs)
{
    const std::optional<qint64> age = integerOf(inputs.ageText);
    if (!age)
        return makingError(QStringLiteral("年龄不是有效的整数: ") + inputs.ageText);
    // The domains travel here as one comma-separated text of names, not as the id array the other
    // bodies use.
    return Json {{"name", toStd(inputs.name)},
                 {"age", *age},
                 {"gender", toStd(inputs.gender)},
                 {"dialogue", toStd(inputs.dialogue)},
                 {"personality", toStd(inputs.personality)},
                 {"creation_domains", toStd(inputs.domainNames.value_or(QString()))}};
}

Result<VirtualHumanProperty> readFillInAnswer(const Json& data)
{
    // Null data reads as the empty property, so an answer without content is a success and not an
    // error.
    return VirtualHumanProperty::fromJson(data);
}

} // namespace ltt::virtual_humans
