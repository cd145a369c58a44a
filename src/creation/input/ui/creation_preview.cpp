/*
 * Draws a read-only summary of a creation's settings as a scrolling stack of cards: the virtual
 * human, the domain, the configuration and the article template. A card appears only when its
 * input is present. New inputs replace the old ones whole, then rebuild() derives the texts to
 * show, turns each card's visible data into a key, and builds again just the cards whose key has
 * changed. keyOf() and buildCard() both read what rebuild() has just derived, so that step has to
 * come first. Whatever a card displays must also influence its key, or a change to it will not
 * reach the screen.
 */
#include "creation/input/ui/creation_preview.h"

#include "creation/input/creation_parameter_text.h"
#include "creation/input/ui/creation_section_box.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/wrap_layout.h"
#include "models/value_record.h"
#include "kit/app_text.h"
#include "kit/lottie_view.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ltt::creation {

namespace {

constexpr int kPreviewCardGap = 16;

// The colour is passed as a function rather than a value, so callers name a theme role instead of
// fixing a colour when the card is built.
AppText* previewText(const QString& text, std::function<QColor()> role, double size, int weight, QWidget* parent, int lines = 1)
{
    return topics::topicText(text, std::move(role), size, weight, parent, lines);
}

// A frame with a border and corner radius, optionally with the primary colour behind.
OutlinedBox* previewFrame(double radius, bool tinted, bool primaryBorder, QWidget* parent)
{
    // Starts from the shared outlined look and overrides only what the flags ask for. The two
    // flags are independent: highlighted chips set both, while the section number boxes take the
    // tint and keep the ordinary border.
    OutlinedBoxLook look = outlinedLook(radius);
    if (primaryBorder)
        look.border = [] { return appColors().primary; };
    if (tinted)
        look.fill = [] { return withAlpha(appColors().primary, 0.08); };
    return new OutlinedBox(look, parent);
}

// The virtual human's animation in a 48 × 48 circle.
class PreviewAvatar : public QWidget {
public:
    PreviewAvatar(const QString& animation, QWidget* parent) : QWidget(parent)
    {
        setFixedSize(48, 48);
        m_lottie = new LottieView(animation, this);
        m_lottie->setGeometry(0, 0, 48, 48);
        m_lottie->setPlaying(true);
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, 48, 48));
        // The mask clips the animation itself, in the child's own coordinates, so the ellipse must
        // keep the same 48 × 48 size as the geometry set above. The path is flattened to a
        // whole-pixel polygon because QRegion works in integer coordinates.
        m_lottie->setMask(QRegion(circle.toFillPolygon().toPolygon()));
    }

private:
    LottieView* m_lottie;
};

// A highlighted chip differs in four ways at once: primary border, tinted fill, primary text and
// weight 600 instead of 400. The text's colour function captures the flag by value because it can
// be called after this function has returned.
QWidget* chip(const QString& text, bool highlighted, QWidget* parent)
{
    auto* frame = previewFrame(6, highlighted, highlighted, parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 3, 8, 3);
    row->addWidget(previewText(text, [highlighted] { return highlighted ? appColors().primary : appColors().text; }, 12,
                               highlighted ? 600 : 400, frame));
    return frame;
}

} // namespace

CreationPreview::CreationPreview(CreationPreviewInputs inputs, QWidget* parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* icon = new SvgIcon(QStringLiteral("assets/icons/24x/show.svg"), 20, std::nullopt, IconBlendMode::srcIn, this);
    topics::followTheme(icon, [icon] { icon->setColor(appColors().primary); });
    header->addWidget(icon);
    header->addWidget(previewText(QStringLiteral("创作预览"), [] { return appColors().text; }, 16, 700, this));
    header->addStretch(1);
    column->addLayout(header);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    // The holder gets its layout before it is handed to the scroll area, as QScrollArea requires;
    // a layout added afterwards would leave the content invisible. The scroll area then owns the
    // holder, and with it the cards.
    m_cards = new QVBoxLayout(holder);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(kPreviewCardGap);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    // The stretch goes in before the first rebuild() and stays the last item, because cards are
    // inserted at indexes ahead of it. It takes up the spare height, so a few cards sit at the top
    // instead of spreading out.
    m_cards->addStretch(1);
    rebuild();
}

void CreationPreview::setInputs(CreationPreviewInputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

// Wraps finished content in the common frame with an icon and title row. The content arrives
// without a parent and is adopted by the frame, so deleting the frame later deletes everything in
// the card.
QWidget* CreationPreview::card(const QString& icon, const QString& title, QWidget* content)
{
    auto* frame = previewFrame(12, false, false, m_cards->parentWidget());
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* glyph = new SvgIcon(icon, 14, std::nullopt, IconBlendMode::srcIn, frame);
    topics::followTheme(glyph, [glyph] { glyph->setColor(appColors().primary); });
    header->addWidget(glyph);
    header->addWidget(previewText(title, [] { return appColors().text; }, 13, 700, frame));
    header->addStretch(1);
    column->addLayout(header);
    content->setParent(frame);
    column->addWidget(content);
    return frame;
}

// Works in two passes: first the derived lists are cleared and filled from m_inputs, then each
// card slot is compared with what it showed last time. Unchanged cards keep their widgets, so an
// animation, for example, is not restarted by an edit to the configuration.
void CreationPreview::rebuild()
{
    m_cardTitles.clear();
    m_configLines.clear();
    m_badges.clear();
    m_domainChips.clear();
    m_templateIcon.clear();
    m_configDivider = false;

    if (m_inputs.virtualHuman)
        m_cardTitles.push_back(QStringLiteral("虚拟人"));
    // Sub-domain and track count only under a chosen domain. The domain is pushed first because
    // buildCard() highlights the chip at index 0.
    if (m_inputs.domain) {
        m_cardTitles.push_back(QStringLiteral("创作领域"));
        m_domainChips.push_back(m_inputs.domain->name);
        if (m_inputs.subDomain)
            m_domainChips.push_back(m_inputs.subDomain->name);
        if (m_inputs.track)
            m_domainChips.push_back(m_inputs.track->name);
    }
    if (!m_inputs.configFields.empty()) {
        m_cardTitles.push_back(QStringLiteral("创作配置"));
        const Json& values = m_inputs.configValues;
        // Entries can be walked by key only in a JSON object; with any other value the card keeps
        // its badges but has no lines. A key with no matching field is still listed, under the raw
        // key as its title.
        if (values.is_object()) {
            for (auto it = values.begin(); it != values.end(); ++it) {
                const CreationConfigField* field = findConfigField(m_inputs.configFields, toQString(it.key()));
                const QString title = field ? field->title : toQString(it.key());
                m_configLines.push_back(title + QStringLiteral(": ") + creationOptionText(it.value(), field));
            }
        }
        const std::pair<bool, QString> features[] = {{m_inputs.memoryEnabled, QStringLiteral("记忆已启用")},
                                                     {m_inputs.webSearchEnabled, QStringLiteral("联网搜索已启用")},
                                                     {m_inputs.imageGenerationEnabled, QStringLiteral("图片生成已启用")}};
        for (const auto& [on, text] : features)
            if (on)
                m_badges.push_back(text);
        // The divider separates two groups, so it needs both: three lines and one badge give a
        // divider, while three lines and no badge, or badges alone, give none.
        m_configDivider = !m_badges.isEmpty() && !m_configLines.isEmpty();
    }
    if (const templates::ArticleTemplatePtr& chosen = m_inputs.articleTemplate) {
        m_cardTitles.push_back(QStringLiteral("创作模板"));
        m_templateIcon = chosen->icon.isEmpty() ? QStringLiteral("📝") : chosen->icon;
    }

    // Counts the cards present so far, which is the layout index for the next one. If slots 0 and
    // 2 are showing and slot 1 appears, the count is 1 when slot 1 is reached, so its card lands
    // between them.
    int at = 0;
    for (int i = 0; i < cardCount; ++i) {
        const Card which = Card(i);
        const QString key = keyOf(which);
        // An empty key means no card. The second condition covers a slot that should have a card
        // but holds no widget, even though its key is unchanged.
        if (key != m_shownKeys[i] || (!key.isEmpty() && !m_shown[i])) {
            if (m_shown[i]) {
                // The old card leaves the layout at once so that the insert index stays right, and
                // is hidden because deleteLater() destroys it only when control returns to the
                // event loop.
                m_cards->removeWidget(m_shown[i]);
                m_shown[i]->hide();
                m_shown[i]->deleteLater();
                m_shown[i] = nullptr;
            }
            m_shownKeys[i] = key;
            if (!key.isEmpty()) {
                m_shown[i] = buildCard(which);
                m_cards->insertWidget(at, m_shown[i]);
                ++m_cardBuilds;
            }
        }
        if (m_shown[i])
            ++at;
    }
}

QString CreationPreview::keyOf(Card which) const
{
    // A control character separates the parts so that neighbouring texts cannot run together: "ab"
    // with "c" and "a" with "bc" give different keys.
    const QChar cut(0x1f);
    switch (which) {
    case humanCard:
        if (const virtual_humans::VirtualHumanPtr& human = m_inputs.virtualHuman)
            return QStringList {human->id, human->name, human->title, human->animation}.join(cut);
        return {};
    case domainCard:
        return m_domainChips.join(cut);
    case configCard:
        if (m_inputs.configFields.empty())
            return {};
        // The fixed prefix keeps the key from being empty, so the card still appears when fields
        // exist but there are no values and no enabled features.
        return QStringLiteral("config") + cut + m_configLines.join(cut) + cut + m_badges.join(cut);
    case templateCard:
        if (const templates::ArticleTemplatePtr& chosen = m_inputs.articleTemplate)
            return QString::number(quintptr(chosen.get())) + cut + chosen->id;
        return {};
    case cardCount:
        break;
    }
    return {};
}

// Called only for a slot whose key is not empty, which is what allows the human and the template
// to be dereferenced here without a null check.
QWidget* CreationPreview::buildCard(Card which)
{
    switch (which) {
    case humanCard: {
        const virtual_humans::VirtualHumanPtr& human = m_inputs.virtualHuman;
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new PreviewAvatar(human->animation, content));
        auto* names = new QVBoxLayout;
        names->addWidget(previewText(human->name, [] { return appColors().text; }, 14, 700, content));
        if (!human->title.isEmpty())
            names->addWidget(previewText(human->title, [] { return appColors().secondaryText; }, 12, 400, content));
        row->addLayout(names, 1);
        return card(QStringLiteral("assets/icons/creation/person.svg"), QStringLiteral("虚拟人"), content);
    }
    case domainCard: {
        auto* content = new QWidget;
        auto* wrap = new WrapLayout(8, 8, content);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (qsizetype i = 0; i < m_domainChips.size(); ++i)
            wrap->addWidget(chip(m_domainChips[i], i == 0, content));
        return card(QStringLiteral("assets/icons/creation/domain.svg"), QStringLiteral("创作领域"), content);
    }
    case configCard: {
        auto* content = new QWidget;
        auto* lines = new QVBoxLayout(content);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        // Walks the values again instead of using m_configLines, since title and value are
        // separate labels at opposite ends of the row. The title and value logic must match that
        // in rebuild(), because the card's key is made from those lines.
        const Json& values = m_inputs.configValues;
        if (values.is_object()) {
            for (auto it = values.begin(); it != values.end(); ++it) {
                const CreationConfigField* field = findConfigField(m_inputs.configFields, toQString(it.key()));
                const QString title = field ? field->title : toQString(it.key());
                auto* row = new QHBoxLayout;
                row->addWidget(previewText(title, [] { return appColors().secondaryText; }, 12, 400, content));
                row->addStretch(1);
                row->addWidget(previewText(creationOptionText(it.value(), field), [] { return appColors().primary; }, 12, 700, content));
                lines->addLayout(row);
            }
        }
        if (m_configDivider) {
            // A square-cornered frame held to a height of 1 serves as the dividing line.
            auto* rule = previewFrame(0, false, false, content);
            rule->setFixedHeight(1);
            lines->addWidget(rule);
        }
        for (const QString& text : m_badges) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            auto* glyph = new SvgIcon(QStringLiteral("assets/icons/creation/feature_on.svg"), 14, std::nullopt, IconBlendMode::srcIn, content);
            topics::followTheme(glyph, [glyph] { glyph->setColor(appColors().primary); });
            row->addWidget(glyph);
            row->addWidget(previewText(text, [] { return appColors().text; }, 12, 400, content));
            row->addStretch(1);
            lines->addLayout(row);
        }
        return card(QStringLiteral("assets/icons/creation/config.svg"), QStringLiteral("创作配置"), content);
    }
    // The template card is built below the switch. cardCount is just the bound of the loop in
    // rebuild() and is never passed in.
    case templateCard:
    case cardCount:
        break;
    }
    const templates::ArticleTemplatePtr& chosen = m_inputs.articleTemplate;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* top = previewFrame(8, false, false, content);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(10, 10, 10, 10);
    topRow->setSpacing(10);
    auto* iconBox = previewFrame(6, true, false, top);
    iconBox->setFixedSize(32, 32);
    auto* iconRow = new QHBoxLayout(iconBox);
    iconRow->setContentsMargins(0, 0, 0, 0);
    AppText* iconText = previewText(m_templateIcon, [] { return appColors().text; }, 16, 400, iconBox);
    iconText->setAlignment(Qt::AlignCenter);
    iconRow->addWidget(iconText);
    topRow->addWidget(iconBox, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->addWidget(previewText(chosen->name, [] { return appColors().text; }, 13, 700, top));
    names->addWidget(previewText(chosen->description, [] { return appColors().secondaryText; }, 12, 400, top, 4));
    topRow->addLayout(names, 1);
    column->addWidget(top);
    column->addWidget(previewText(QStringLiteral("文章结构"), [] { return appColors().text; }, 13, 700, content));
    int number = 0;
    for (const templates::TemplateSection& section : chosen->sections) {
        ++number;
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        auto* numberBox = previewFrame(6, true, false, content);
        numberBox->setFixedSize(24, 24);
        auto* numberRow = new QHBoxLayout(numberBox);
        numberRow->setContentsMargins(0, 0, 0, 0);
        AppText* numberText = previewText(QString::number(number), [] { return appColors().primary; }, 12, 700, numberBox);
        numberText->setAlignment(Qt::AlignCenter);
        numberRow->addWidget(numberText);
        head->addWidget(numberBox);
        head->addWidget(previewText(section.title, [] { return appColors().primary; }, 13, 700, content), 1);
        column->addLayout(head);
        // The indent of 32 is the 24-wide number box plus the 8 of spacing after it, so
        // descriptions and points line up under the section title. Change the three numbers
        // together.
        const auto indented = [&](QWidget* widget) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(32, 0, 0, 0);
            row->addWidget(widget, 1);
            column->addLayout(row);
        };
        if (!section.description.isEmpty())
            indented(previewText(section.description, [] { return appColors().secondaryText; }, 12, 400, content, 0));
        for (const templates::TemplateKeyPoint& point : section.points) {
            // Bullet and text share one widget because the indenting helper takes a single widget
            // for its row.
            auto* line = new QWidget(content);
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            row->addWidget(previewText(QStringLiteral("•"), [] { return appColors().primary; }, 12, 700, line));
            row->addWidget(previewText(point.title, [] { return appColors().text; }, 12, 400, line), 1);
            indented(line);
        }
    }
    return card(QStringLiteral("assets/icons/creation/template.svg"), QStringLiteral("创作模板"), content);
}

} // namespace ltt::creation

#include "moc_creation_preview.cpp"
