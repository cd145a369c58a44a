/*
 * Builds label markup out of escaped pieces and turns all other labels to plain text. The builder
 * appends to one body string, which html() wraps in a paragraph if a block was set. setRichText
 * marks its label with a dynamic property, and the application-wide event filter reads that mark
 * at polish time to leave the label alone.
 */
#include "kit/rich_text.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace ltt {

namespace {

constexpr const char* kRichTextProperty = "lttRichText";

QString escaped(const QString& text)
{
    // Escaping comes first; the other way round the break tags put in for the line breaks would be
    // escaped too and show as text.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

class PlainTextPolicy : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Polish comes before a label is first measured or shown (QLabel polishes itself before
        // computing its size hint), so no markup has been laid out, nor a picture loaded, yet.
        if (event->type() != QEvent::Polish)
            return false;
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && label->textFormat() != Qt::PlainText && !label->property(kRichTextProperty).toBool())
            label->setTextFormat(Qt::PlainText);
        return false;
    }
};

} // namespace

RichText& RichText::text(const QString& text)
{
    m_body += escaped(text);
    return *this;
}

RichText& RichText::coloured(const QString& text, const QColor& colour)
{
    // Both values go in through a single arg() call, so a %1 or %2 inside the text is not filled
    // in again.
    m_body += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.name(QColor::HexRgb), escaped(text));
    return *this;
}

RichText& RichText::link(const QUrl& url, const QString& text)
{
    m_body += QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), escaped(text));
    return *this;
}

RichText& RichText::lineBreak()
{
    m_body += QStringLiteral("<br>");
    return *this;
}

RichText& RichText::inBlock(Block block)
{
    m_block = block;
    return *this;
}

QString RichText::html() const
{
    if (!m_block)
        return m_body;
    QString style = QStringLiteral("line-height:%1%;").arg(m_block->lineHeightPercent);
    if (!m_block->margins)
        style += QStringLiteral(" margin:0;");
    const QString align = m_block->justify ? QStringLiteral(" align=\"justify\"") : QString();
    return QStringLiteral("<p%1 style=\"%2\">%3</p>").arg(align, style, m_body);
}

void setRichText(QLabel* label, const RichText& text)
{
    // The mark keeps a later polish from making the label plain; the explicit format turns back
    // one that was already polished.
    label->setProperty(kRichTextProperty, true);
    label->setTextFormat(Qt::RichText);
    label->setText(text.html());
}

void installPlainTextPolicy()
{
    // The pointer turns null when the application deletes its child, so a later application gets a
    // new filter.
    static QPointer<PlainTextPolicy> policy;
    if (policy)
        return;
    policy = new PlainTextPolicy(qApp);
    qApp->installEventFilter(policy);
}

} // namespace ltt
