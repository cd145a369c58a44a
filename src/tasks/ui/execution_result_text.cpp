/*
 * Turns a stored JSON result into text and shows it in a read-only browser.
 * executionResultContent() decides between nothing, Markdown and plain lines without touching a
 * widget, and the constructor calls it once, so a shown result does not change afterwards. The
 * style passed in sets sizes, colours and how an empty result looks. The widget's height follows
 * its width: both size functions and the resize handler ask the browser how tall the text is at
 * that width.
 */
#include "tasks/ui/execution_result_text.h"

#include "core/logging.h"
#include "editor/convert/markdown_view.h"
#include "kit/theme.h"

#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace ltt::tasks {

namespace {

// Builds the CSS for created text. Line heights are factors in the style but percentages here, so
// 1.6 becomes 160%; qRound keeps floating-point noise out of the CSS.
QString resultStyleSheet(const ExecutionResultTextStyle& s, bool dark)
{
    const QString text = (dark ? s.darkText : s.lightText).name();
    const QString code = (dark ? s.darkCode : s.lightCode).name();
    QString css = QStringLiteral("body{color:%1;font-size:%2px;} p,li{line-height:%3%;}")
                      .arg(text)
                      .arg(s.bodySize)
                      .arg(qRound(s.bodyLineHeight * 100));
    // Heading levels count from 1 and the sizes from 0, so h1 takes headingSizes[0]. Deeper levels
    // get no rule of their own.
    for (int level = 1; level <= 3; ++level)
        css += QStringLiteral("h%1{font-size:%2px;font-weight:700;line-height:%3%;}")
                   .arg(level)
                   .arg(s.headingSizes[level - 1])
                   .arg(qRound(s.headingLineHeight * 100));
    css += QStringLiteral("code{font-size:%1px;background-color:%2;}").arg(s.inlineCodeSize).arg(code);
    // Qt's rich text draws no rounded tiles; the block keeps the tint and the inset.
    css += QStringLiteral("pre{background-color:%1;padding:%2px;}").arg(code).arg(s.codeBlockPadding);
    return css;
}

} // namespace

// Starts from the defaults and overrides only what differs, so the line heights, text colours and
// code padding stay those of runner().
ExecutionResultTextStyle ExecutionResultTextStyle::plannedCreationDetail()
{
    ExecutionResultTextStyle style;
    style.bodySize = 13;
    style.headingSizes[0] = 18;
    style.headingSizes[1] = 16;
    style.headingSizes[2] = 15;
    style.inlineCodeSize = 12;
    style.plainSize = 13;
    style.lightCode = QColor(0xEE, 0xEE, 0xEE);
    style.darkCode = QColor(0x42, 0x42, 0x42);
    style.emptyAsBraces = true;
    style.unreadableLead = QStringLiteral("执行结果解析失败: ");
    return style;
}

namespace {

// The names of what the runner stores in a result; other keys are shown as they are.
QString resultKeyLabel(const std::string& key)
{
    static const std::pair<const char*, const char*> kLabels[] = {
        {"title", "标题"},       {"content", "内容"},       {"published", "已发布"}, {"platforms", "发布结果"},
        {"success", "是否成功"}, {"status", "状态"},        {"message", "消息"},     {"error", "错误信息"},
    };
    for (const auto& [wire, label] : kLabels)
        if (key == wire)
            return QString::fromUtf8(label);
    return QString::fromStdString(key);
}

// `key` matters only for the texts under "status", where "success" and "failed" are translated;
// the same words under another key stay as they are.
QString resultValueText(const std::string& key, const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("是") : QStringLiteral("否");
    if (value.is_number()) {
        const double number = value.get<double>();
        // A whole number is printed without a fraction or exponent: 3.0 gives "3" and 1500000
        // gives "1500000", where the general double format would give "1.5e+06". 2.5 stays "2.5".
        return number == std::trunc(number) ? QString::number(qint64(number)) : QString::number(number);
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (key == "status" && text == QLatin1String("success"))
            return QStringLiteral("成功");
        if (key == "status" && text == QLatin1String("failed"))
            return QStringLiteral("失败");
        return text;
    }
    if (value.is_array()) {
        QStringList items;
        // The key is passed down, so the entries of a "status" list are translated too.
        for (const Json& item : value)
            items << resultValueText(key, item);
        return items.join(QStringLiteral("、"));
    }
    return plainTextForm(value);
}

// One "名称：值" line per entry; a nested "result" map gives its own lines, the task id and
// empty values none.
void appendResultLines(const Json& result, QStringList& lines)
{
    for (auto it = result.begin(); it != result.end(); ++it) {
        if (it.key() == "task_id" || it->is_null() || (it->is_string() && it->get<std::string>().empty()))
            continue;
        // Only an object is unfolded, and its lines land at the same level as the outer ones. A
        // "result" that is a text or a list falls through and gets an ordinary line.
        if (it.key() == "result" && it->is_object()) {
            appendResultLines(*it, lines);
            continue;
        }
        lines << resultKeyLabel(it.key()) + QStringLiteral("：") + resultValueText(it.key(), *it);
    }
}

// The created text: the result's own "content", or that of the result a publishing run nests.
std::optional<QString> createdText(const Json& result)
{
    // The outer result is looked at first, so its own text wins over a nested one. The const
    // lookup of "result" needs the key to exist, hence the contains() test before it.
    for (const Json* holder : {&result, result.contains("result") ? &result["result"] : nullptr}) {
        if (!holder || !holder->is_object() || !holder->contains("content"))
            continue;
        const Json& content = (*holder)["content"];
        // An empty text does not count as created, so the search goes on to the nested result.
        if (content.is_string() && !content.get<std::string>().empty())
            return QString::fromStdString(content.get<std::string>());
    }
    return std::nullopt;
}

} // namespace

// Recurses through objects and lists; numbers, booleans and null take their JSON spelling. Texts
// lose their quotes, so the output is for reading and cannot be parsed back.
QString plainTextForm(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_object()) {
        QStringList pairs;
        for (auto it = value.begin(); it != value.end(); ++it)
            pairs << QString::fromStdString(it.key()) + QStringLiteral(": ") + plainTextForm(it.value());
        return QStringLiteral("{") + pairs.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    if (value.is_array()) {
        QStringList items;
        for (const Json& item : value)
            items << plainTextForm(item);
        return QStringLiteral("[") + items.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    return QString::fromStdString(value.dump());
}

ExecutionResultContent executionResultContent(const std::optional<Json>& result, const ExecutionResultTextStyle& style)
{
    using Kind = ExecutionResultContent::Kind;
    // Absent, null and {} all count as empty, but only {} can become braces: a null result shows
    // nothing even when emptyAsBraces is set.
    if (!result || result->is_null() || (result->is_object() && result->empty()))
        return style.emptyAsBraces && result && result->is_object() ? ExecutionResultContent {Kind::plain, QStringLiteral("{}")}
                                                                    : ExecutionResultContent {};
    if (!result->is_object())
        return {Kind::plain, plainTextForm(*result)};
    if (const std::optional<QString> text = createdText(*result))
        return {Kind::markdown, *text};
    // Content of another type is only noted on the console; the result is still shown, as lines.
    // With {"content": 5} the line reads "内容：5".
    if (result->contains("content")) {
        const Json& content = (*result)["content"];
        if (!content.is_string() && !content.is_null())
            writeConsoleLine(style.unreadableLead + QStringLiteral("\"content\" is ") + QString::fromUtf8(content.type_name())
                             + QStringLiteral(", not a text"));
    }
    QStringList lines;
    // The text can end up empty although the kind is plain, for example when the result holds
    // nothing but a task id.
    appendResultLines(*result, lines);
    return {Kind::plain, lines.join(QLatin1Char('\n'))};
}

ExecutionResultText::ExecutionResultText(std::optional<Json> result, bool darkMode, ExecutionResultTextStyle style, QWidget* parent)
    : QWidget(parent), m_content(executionResultContent(result, style))
{
    setObjectName(QStringLiteral("ExecutionResultText"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Without content no browser is made; m_browser stays null, and the size functions rely on
    // that to report a height of 0.
    if (m_content.kind == ExecutionResultContent::Kind::nothing)
        return;
    auto* browser = new convert::MarkdownView(true, this);
    m_browser = browser;
    m_browser->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_browser->setStyleSheet(QStringLiteral("QTextBrowser{background:transparent;}"));
    m_browser->viewport()->setAutoFillBackground(false);
    QTextDocument* document = m_browser->document();
    document->setDocumentMargin(0);
    const QColor text = darkMode ? style.darkText : style.lightText;
    QPalette palette = m_browser->palette();
    palette.setColor(QPalette::Text, text);
    m_browser->setPalette(palette);
    if (m_content.kind == ExecutionResultContent::Kind::markdown) {
        document->setDefaultFont(uiFont(style.bodySize));
        // The style sheet has to be set before the text: a QTextDocument applies its default sheet
        // only to HTML inserted later.
        document->setDefaultStyleSheet(resultStyleSheet(style, darkMode));
        // HTML inside a created text is left out, never rendered.
        browser->showMarkdown(m_content.text);
    } else {
        document->setDefaultFont(uiFont(style.plainSize));
        document->setDefaultStyleSheet(QStringLiteral("p{line-height:%1%;}").arg(qRound(style.plainLineHeight * 100)));
        // Escaping comes before the line breaks are put in, otherwise the <br> tags would be
        // escaped as well. "a<b", a newline and "c" become "a&lt;b<br>c".
        browser->showRenderedHtml(QStringLiteral("<p style=\"color:%1\">").arg(text.name())
                                  + m_content.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
                                  + QStringLiteral("</p>"));
    }
    column->addWidget(m_browser);
}

int ExecutionResultText::heightForWidth(int width) const
{
    if (!m_browser)
        return 0;
    // Always the Markdown view made in the constructor.
    return static_cast<const convert::MarkdownView*>(m_browser)->documentHeightForWidth(width);
}

QSize ExecutionResultText::sizeHint() const
{
    // Before the first layout there may be no width yet, so 400 stands in to give the text a
    // finite height.
    const int w = width() > 0 ? width() : 400;
    return QSize(w, heightForWidth(w));
}

void ExecutionResultText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout has no margins, so the browser is as wide as this widget and its own width can be
    // used. Fixing the height to the whole text leaves scrolling to whatever surrounds the widget.
    if (m_browser)
        m_browser->setFixedHeight(heightForWidth(width()));
}

} // namespace ltt::tasks

#include "moc_execution_result_text.cpp"
