/*
 * Builds the title row and the body once, then changes them in place. A click reaches toggle()
 * through the row's callback, and setExpanded() shows or hides the body and picks the arrow. Text
 * and colours have their own paths, setText() and restyle(), so neither of them alters whether the
 * section is open.
 */
#include "creation/topics/ui/collapsible_text_section.h"

#include "creation/topics/ui/topic_assistant_metrics.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/pressable_widget.h"
#include "kit/rich_text.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace ltt::topics {

namespace {

class SectionTitleRow : public PressableWidget {
public:
    // The function must not be empty, because onTap() calls it without a test.
    SectionTitleRow(std::function<void()> onTap, QWidget* parent) : PressableWidget(parent), m_onTap(std::move(onTap))
    {
        setClickCursor(this);
    }

protected:
    void onTap() override { m_onTap(); }

private:
    std::function<void()> m_onTap;
};

// The body: the text with the accent line painted at its left.
class AccentedBody : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The line takes the body's full height, so it grows with the wrapped text. The colour is
        // read at paint time, which is why a theme change needs only a repaint.
        painter.fillRect(QRect(0, 0, TopicAssistantMetrics::kAccentLineWidth, height()), withAlpha(appColors().primary, 0.6));
    }
};

// Rich text is what gives a QLabel its line height; the text itself stays plain.
RichText reasoningMarkup(const QString& text)
{
    return RichText().text(text).inBlock({TopicAssistantMetrics::kReasoningPercentLineHeight});
}

} // namespace

CollapsibleTextSection::CollapsibleTextSection(const QString& title, const QString& text, bool initiallyExpanded,
                                               QWidget* parent)
    : QWidget(parent), m_text(text), m_expanded(initiallyExpanded)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_row = new SectionTitleRow([this] { toggle(); }, this);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(6);
    m_icon = new SvgIcon(QStringLiteral("assets/icons/ai/reasoning.svg"), 16, std::nullopt, IconBlendMode::srcIn, m_row);
    row->addWidget(m_icon);
    row->addWidget(topicText(title, [] { return appColors().text; }, 13, 600, m_row));
    row->addStretch(1);
    // Starts without an icon name; setExpanded() at the end of the constructor supplies it.
    m_arrow = new SvgIcon(QString(), 16, std::nullopt, IconBlendMode::srcIn, m_row);
    row->addWidget(m_arrow);
    column->addWidget(m_row);

    m_body = new AccentedBody(this);
    auto* bodyLayout = new QVBoxLayout(m_body);
    // Reserves the accent line's width and 10 pixels more, so the text never runs over the painted
    // line.
    bodyLayout->setContentsMargins(TopicAssistantMetrics::kAccentLineWidth + 10, 0, 0, 0);
    m_label = new QLabel(m_body);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setFont(uiFont(13));
    bodyLayout->addWidget(m_label);
    column->addWidget(m_body);

    // This and the two calls after it touch the label, the icons and the body, so they must stay
    // below the creation of all of them.
    followTheme(this, [this] { restyle(); });
    setText(text);
    setExpanded(initiallyExpanded);
}

// Does its work even when the value is unchanged. The constructor depends on that: m_expanded
// already equals the argument there, and an early return would leave the arrow without an icon.
void CollapsibleTextSection::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_body->setVisible(expanded);
    m_arrow->setIcon(expanded ? QStringLiteral("assets/icons/16x/drop_menu_hide.svg")
                              : QStringLiteral("assets/icons/16x/drop_menu_show.svg"));
}

void CollapsibleTextSection::setText(const QString& text)
{
    m_text = text;
    setRichText(m_label, reasoningMarkup(text));
}

void CollapsibleTextSection::restyle()
{
    const AppColors& colors = appColors();
    m_icon->setColor(colors.primary);
    m_arrow->setColor(colors.secondaryText);
    // Only the text colour is replaced in a copy of the label's palette; its other colours stay as
    // they were.
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, colors.secondaryText);
    m_label->setPalette(palette);
    m_body->update();
}

} // namespace ltt::topics

#include "moc_collapsible_text_section.cpp"
