/*
 * Turns colour ids and colour texts into QColor values and writes colours back as text.
 * resolveBlockColor asks the installed hook first and reads the id as a colour text when the hook
 * is unset or answers none. The hook is one shared value for the whole process, so setting it
 * again replaces it for all blocks.
 */
#include "editor/view/block_color.h"

#include "editor/core/node.h"

#include <QRegularExpression>

namespace ltt::editor {

namespace {

// A function-local static is built on first use, so the hook can be set before this file's own
// statics would be ready.
BlockColorHook& colorHook()
{
    static BlockColorHook hook;
    return hook;
}

std::optional<QColor> parseHex(QStringView digits)
{
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (digits.size() == 6)
        return QColor::fromRgb(0xFF000000u | value);
    // Eight digits carry their own alpha: "80ff0000" gives red with alpha 128.
    if (digits.size() == 8)
        return QColor::fromRgba(value);
    return std::nullopt;
}

} // namespace

std::optional<QColor> parseColorText(const QString& input)
{
    const QString text = input.trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return parseHex(QStringView(text).mid(2));
    if (text.startsWith(u'#'))
        return parseHex(QStringView(text).mid(1));

    static const QRegularExpression rgb(QStringLiteral(R"(^rgb\((\d{1,3}),\s*(\d{1,3}),\s*(\d{1,3})\)$)"));
    static const QRegularExpression rgba(
        QStringLiteral(R"(^rgba\((\d{1,3}),\s*(\d{1,3}),\s*(\d{1,3}),\s*(\d*\.?\d+)\)$)"));
    const auto channels = [](const QRegularExpressionMatch& m, int* r, int* g, int* b) {
        *r = m.captured(1).toInt();
        *g = m.captured(2).toInt();
        *b = m.captured(3).toInt();
        // The patterns let three digits through, so 256 to 999 are turned down here.
        return *r <= 255 && *g <= 255 && *b <= 255;
    };
    int r = 0, g = 0, b = 0;
    if (const auto m = rgb.match(text); m.hasMatch()) {
        if (!channels(m, &r, &g, &b))
            return std::nullopt;
        return QColor(r, g, b);
    }
    if (const auto m = rgba.match(text); m.hasMatch()) {
        const double opacity = m.captured(4).toDouble();
        if (!channels(m, &r, &g, &b) || opacity > 1.0)
            return std::nullopt;
        return QColor(r, g, b, int(opacity * 255));  // cut, not rounded: 0.5 gives 127
    }
    return std::nullopt;
}

QString colorToArgbText(const QColor& color)
{
    // Padding to eight digits keeps the leading zeros of a low alpha: transparent black gives
    // "0x00000000".
    return QStringLiteral("0x%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toLower();
}

void setBlockColorHook(BlockColorHook hook)
{
    colorHook() = std::move(hook);
}

std::optional<QColor> resolveBlockColor(const Node& node, const QString& colorId)
{
    if (colorId.isEmpty())
        return std::nullopt;
    if (const auto& hook = colorHook()) {
        if (auto c = hook(node, colorId))
            return c;
    }
    return parseColorText(colorId);
}

} // namespace ltt::editor
