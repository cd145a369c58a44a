#include "editor/platform_emoji.h"

#include <QRegularExpression>

namespace ltt::editor {

const QStringList& platformEmojiCodes()
{
    static const QStringList codes = {
        QStringLiteral("doge"),     QStringLiteral("再见R"),   QStringLiteral("大笑R"),   QStringLiteral("扶墙R"),
        QStringLiteral("派对R"),    QStringLiteral("自拍R"),   QStringLiteral("萌萌哒R"), QStringLiteral("哇R"),
        QStringLiteral("可怜R"),    QStringLiteral("失望R"),   QStringLiteral("抓狂R"),   QStringLiteral("生气R"),
        QStringLiteral("色色R"),    QStringLiteral("黄金薯R"), QStringLiteral("赞R"),     QStringLiteral("叹气R"),
        QStringLiteral("害羞R"),    QStringLiteral("抠鼻R"),   QStringLiteral("皱眉R"),   QStringLiteral("鄙视R"),
        QStringLiteral("暗中观察R"), QStringLiteral("扯脸H"),  QStringLiteral("吃瓜R"),   QStringLiteral("得意R"),
        QStringLiteral("捂脸R"),    QStringLiteral("睡觉R"),   QStringLiteral("飞吻R"),   QStringLiteral("黑薯问号R"),
        QStringLiteral("买爆R"),    QStringLiteral("吧唧R"),   QStringLiteral("微笑R"),   QStringLiteral("斜眼R"),
        QStringLiteral("石化R"),    QStringLiteral("吐舌头H"), QStringLiteral("偷笑R"),   QStringLiteral("哭惹R"),
        QStringLiteral("惊恐R"),    QStringLiteral("汗颜R"),   QStringLiteral("笑哭R"),   QStringLiteral("喝奶茶R"),
    };
    return codes;
}

QString platformEmojiImagePath(const QString& code)
{
    return QStringLiteral("assets/images/xhs/") + code + QStringLiteral(".png");
}

std::vector<EmojiSpan> buildEmojiSpans(const QString& text)
{
    QStringList alternatives;
    for (const QString& code : platformEmojiCodes())
        alternatives << QRegularExpression::escape(code);
    const QRegularExpression pattern(QStringLiteral("\\[(") + alternatives.join(QLatin1Char('|')) + QStringLiteral(")\\]"));

    std::vector<EmojiSpan> spans;
    qsizetype previousEnd = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() > previousEnd)
            spans.push_back({EmojiSpan::Kind::text, text.mid(previousEnd, match.capturedStart() - previousEnd)});
        const QString code = match.captured(1);
        spans.push_back({EmojiSpan::Kind::picture, code});
        spans.push_back({EmojiSpan::Kind::hidden, QString(code.size() + 1, QLatin1Char(' '))});
        previousEnd = match.capturedEnd();
    }
    if (previousEnd < text.size())
        spans.push_back({EmojiSpan::Kind::text, text.mid(previousEnd)});
    return spans;
}

} // namespace ltt::editor
