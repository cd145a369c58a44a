/*
 * Turns a persona's profile data into display text, with fixed labels for known keys and one text
 * form for each kind of value. Label lookups scan a single table that is built on first use and
 * only read afterwards. Free-form JSON values are written recursively, and their lists go through
 * the same joining as plain string lists.
 */
#include "virtual_humans/profile_field_labels.h"

#include "models/value_record.h"

namespace ltt::virtual_humans {

const std::vector<std::pair<QString, QString>>& profileFieldLabels()
{
    // Built once, on the first call; the language makes that initialisation thread-safe, and the
    // returned reference stays valid until the program's static objects are destroyed.
    static const std::vector<std::pair<QString, QString>> table = [] {
        const char* rows[][2] = {
            {"Title", "领域"}, {"Name", "姓名"}, {"Full Name", "全名"}, {"Gender", "性别"},
            {"Nationality", "国籍"}, {"Ethnicity", "种族"}, {"Age", "年龄"}, {"Tags", "标签"},
            {"Body Type", "体型"}, {"Hair Style", "发型"}, {"Height (CM)", "身高（厘米）"},
            {"Dress Style", "穿衣风格"}, {"Facial Features", "面部特征"}, {"Father's Name", "父亲姓名"},
            {"Father's Age", "父亲年龄"}, {"Father's Career", "父亲职业"}, {"Mother's Name", "母亲姓名"},
            {"Mother's Age", "母亲年龄"}, {"Mother's Career", "母亲职业"}, {"Family Ethos", "家庭信条"},
            {"Siblings", "兄弟姐妹"}, {"Schools", "学校"}, {"Degrees", "学位"}, {"Major", "专业"},
            {"Achievements", "成就"}, {"Exchange Experiences", "交换经历"}, {"Early Jobs", "早期工作"},
            {"Current Job", "当前工作"}, {"Industry", "所在行业"}, {"Key Projects", "关键项目"},
            {"Traits", "性格特征"}, {"Core Values", "价值观"}, {"Strengths", "优势"}, {"Weaknesses", "劣势"},
            {"Friends", "朋友"}, {"Mentors", "导师"}, {"Networking", "人脉"}, {"Social Media", "社交媒体"},
            {"Hobbies", "爱好"}, {"Diet Preferences", "饮食偏好"}, {"Exercise Routine", "锻炼习惯"},
            {"Financial Habits", "消费习惯"}, {"Living Condition", "居住条件"},
            {"Work-Life Balance", "工作与生活平衡"}, {"Anxiety Triggers", "焦虑触发点"},
            {"Ethical Dilemmas", "道德困境"}, {"Future Plans", "未来规划"},
        };
        std::vector<std::pair<QString, QString>> out;
        for (const auto& row : rows)
            out.emplace_back(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]));
        return out;
    }();
    return table;
}

QString profileFieldLabel(const QString& key)
{
    // The match is exact, including case and spaces: "Age" gives "年龄", while "age" falls through
    // and comes back unchanged.
    for (const auto& [k, label] : profileFieldLabels()) {
        if (k == key)
            return label;
    }
    return key;
}


QString profileListText(const QStringList& values)
{
    return values.join(QStringLiteral(", "));
}

QString profileRealText(double value)
{
    return doubleText(value);
}

QString extraAttributeText(const Json& value)
{
    // Strings are taken out before the dump below, which would put them in quotes and escape them.
    if (value.is_string())
        return toQString(value.get<std::string>());
    if (value.is_array()) {
        QStringList parts;
        // Each item recurses, so nested lists flatten into one line: ["a", ["b", 1]] gives "a, b,
        // 1", and an empty list gives an empty text.
        for (const Json& item : value)
            parts << extraAttributeText(item);
        return profileListText(parts);
    }
    return toQString(value.dump());
}

} // namespace ltt::virtual_humans
