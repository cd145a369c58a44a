/*
 * Builds the read-only widget trees that show a virtual human's profile, one function for each
 * section. A section function copies values out of a plain struct, words its field labels through
 * the caller's FieldLabel, and returns a box without a parent, which the caller has to place in a
 * layout or delete. Plain field sections run through rows, column and addRow down to ProfileRow,
 * while key events and future plans sit in InnerCard and extra attributes become AttributeChips
 * laid out by ChipFlow. Nothing is bound to the data afterwards, so a changed profile needs a new
 * box; theme changes are followed through onThemeChanged callbacks.
 */
#include "virtual_humans/ui/profile_section_views.h"

#include "kit/app_text.h"
#include "kit/kit_widget.h"
#include "kit/lottie_view.h"
#include "kit/theme.h"
#include "virtual_humans/profile_field_labels.h"
#include "virtual_humans/ui/virtual_human_metrics.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::virtual_humans {

namespace {

using M = VirtualHumanMetrics;

// Texts are cut with an ellipsis after maxLines, so a caller that expects long content has to
// raise the default of one line.
AppTextOptions profileText(double size, int weight, int maxLines = 1)
{
    AppTextOptions o;
    o.fontSize = size;
    o.fontWeight = weight;
    o.maxLines = maxLines;
    o.overflow = TextOverflow::ellipsis;
    o.textAlign = Qt::AlignLeft | Qt::AlignTop;
    return o;
}

// Makes the empty vertical box that the sections fill. With a null parent the box belongs to
// whoever receives it, until a layout or a parent takes it over.
QWidget* column(QWidget* parent = nullptr, int spacing = 8)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return box;
}

// Needs a box that already has a layout, as those from column do; box->layout() is null otherwise.
// The key is English text in UTF-8 that label turns into the shown wording, so label must hold a
// callable: an empty std::function throws when it is called.
void addRow(QWidget* box, const FieldLabel& label, const char* key, const QString& value)
{
    box->layout()->addWidget(new ProfileRow(label(QString::fromUtf8(key)), value, box));
}

// Rows appear in the order of the entries. The label function is used during the call and not
// kept, so the caller may pass a temporary.
QWidget* rows(const FieldLabel& label, std::initializer_list<std::pair<const char*, QString>> entries)
{
    QWidget* box = column();
    for (const auto& [key, value] : entries)
        addRow(box, label, key, value);
    return box;
}

QString number(qint64 n)
{
    return QString::number(n);
}

// A small rounded card inside a section.
class InnerCard : public QWidget {
public:
    // Callers fill the card through layout(), which is why the layout is made here with its
    // padding. The colours are read again at each paint, so a theme change needs no more than a
    // repaint.
    explicit InnerCard(QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(4);
        onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appColors().border, 1));
        p.setBrush(appColors().calloutBackground);
        // A 1 px pen is centred on its path. Moving the path in by half a pixel puts the line on
        // whole pixels and keeps its outer half from being clipped at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// One extra attribute: "key: value" on a tinted pill.
class AttributeChip : public QWidget {
public:
    AttributeChip(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text))
    {
        setObjectName(QStringLiteral("extraAttributeChip"));
        const QFontMetrics metrics(uiFont(13));
        // The 24 is the 12 px padding at both sides that paintEvent leaves free. A text 100 px
        // wide gives a chip of 124 × 28; one of 700 px would need 724, is held at 600, and is then
        // elided to 576. The font measured here must stay the one used for painting, or texts
        // would be cut too early or leave a gap.
        setFixedSize(qMin(metrics.horizontalAdvance(m_text) + 24, 600), 28);
        // The tooltip holds the whole text, which is the way to read a chip that was elided.
        setToolTip(m_text);
        onThemeChanged(this, [this] { update(); });
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(appColors().primary, 0.12));
        // The radius is half the fixed height of 28, which makes the ends full half circles.
        p.drawRoundedRect(QRectF(rect()), 14, 14);
        p.setPen(appColors().text);
        p.setFont(uiFont(13));
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(p.font()).elidedText(m_text, Qt::ElideRight, width() - 24));
    }

private:
    QString m_text;
};

// Chips in rows that wrap at the width, 8 apart.
class ChipFlow : public QWidget {
public:
    explicit ChipFlow(QWidget* parent = nullptr) : QWidget(parent)
    {
        // A parent layout asks heightForWidth only when the size policy says that height depends
        // on width; without the flag the wrapped rows would get the height of sizeHint, whatever
        // the real width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // A chip needs its final size before it comes here, because place reads chip->size() and never
    // resizes it. Positions are not set now but in resizeEvent, so chips should be added before
    // the flow is laid out.
    void add(QWidget* chip)
    {
        chip->setParent(this);
        m_chips.push_back(chip);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // The 400 is just a nominal width for the hint; the real height comes from heightForWidth once
    // the width is known.
    QSize sizeHint() const override { return QSize(400, place(400, false)); }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Measuring and moving share this one walk, so the height reported to the layout matches the
    // rows that resizeEvent makes. It returns the total height, which is 0 without chips.
    int place(int width, bool move) const
    {
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        for (QWidget* chip : m_chips) {
            const QSize size = chip->size();
            // The test x > 0 lets a chip wider than the whole flow stay alone on its row instead
            // of leaving an empty row above it. At width 400, two chips of 200 × 28 do not share a
            // row: the gap pushes the second past 400, so it goes to y = 28 + gap and the total
            // height is 56 + gap.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += rowHeight + M::kChipGap;
                rowHeight = 0;
            }
            if (move)
                chip->move(x, y);
            x += size.width() + M::kChipGap;
            rowHeight = qMax(rowHeight, size.height());
        }
        return y + rowHeight;
    }

    std::vector<QWidget*> m_chips;
};

// The hint colour is set on the text itself, so it has to be set again when the theme changes. The
// text is also the callback's context object.
AppText* emptyText(const QString& text, QWidget* parent)
{
    auto* t = new AppText(text, profileText(14, 400), parent);
    t->setColor(appColors().hint);
    onThemeChanged(t, [t] { t->setColor(appColors().hint); });
    return t;
}

} // namespace

ProfileRow::ProfileRow(QString label, QString value, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_value(std::move(value))
{
    setObjectName(QStringLiteral("profileRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The parameters have been moved into the members by now, so the body has to read m_label and
    // m_value, not label and value.
    row->addWidget(new AppText(m_label + QStringLiteral("："), profileText(14, 600), this), 0, Qt::AlignTop);
    auto* shown = new AppText(m_value, profileText(14, 400, 4), this);
    // The value is cut after four lines; the tooltip keeps the rest readable.
    shown->setToolTip(m_value);
    row->addWidget(shown, 1, Qt::AlignTop);
}

namespace profile_section_views {

// Draws on two sources: name, title, gender, age, animation and hint text come from human, the
// other rows from info.
QWidget* basicInfo(const VirtualHuman& human, const VirtualHumanBasicInfo& info, const FieldLabel& label)
{
    QWidget* box = column(nullptr, 8);
    auto* header = new QWidget(box);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 8);
    headerRow->setSpacing(16);
    // Without an animation no placeholder is added, so the hint text starts at the left edge.
    if (!human.animation.isEmpty()) {
        auto* animation = new LottieView(human.animation, header);
        animation->setObjectName(QStringLiteral("profileAnimation"));
        animation->setFixedSize(M::kHeaderAnimation, M::kHeaderAnimation);
        animation->setPlaying(true);
        headerRow->addWidget(animation, 0, Qt::AlignVCenter);
    }
    headerRow->addWidget(new AppText(human.hintText, profileText(16, 700, 4), header), 1, Qt::AlignVCenter);
    box->layout()->addWidget(header);
    addRow(box, label, "Name", human.name);
    addRow(box, label, "Full Name", info.fullName);
    addRow(box, label, "Title", human.title);
    addRow(box, label, "Gender", human.sex);
    addRow(box, label, "Nationality", info.nationality);
    addRow(box, label, "Ethnicity", info.ethnicity);
    addRow(box, label, "Age", number(human.age));
    addRow(box, label, "Tags", profileListText(info.tags));
    return box;
}

// The keys here and in the sections below are looked up by label, so changing one changes the
// lookup, not just a caption.
QWidget* appearance(const VirtualHumanAppearance& s, const FieldLabel& label)
{
    return rows(label, {{"Body Type", s.bodyType},
                        {"Hair Style", s.hairStyle},
                        {"Height (CM)", profileRealText(s.heightCm)},
                        {"Dress Style", s.dressStyle},
                        {"Facial Features", s.facialFeatures}});
}

QWidget* familyBackground(const VirtualHumanFamilyBackground& s, const FieldLabel& label)
{
    return rows(label, {{"Father's Name", s.fatherName},
                        {"Father's Age", number(s.fatherAge)},
                        {"Father's Career", s.fatherCareer},
                        {"Mother's Name", s.motherName},
                        {"Mother's Age", number(s.motherAge)},
                        {"Mother's Career", s.motherCareer},
                        {"Siblings", profileListText(s.siblings)},
                        {"Family Ethos", s.familyEthos}});
}

QWidget* education(const VirtualHumanEducation& s, const FieldLabel& label)
{
    return rows(label, {{"Schools", profileListText(s.schools)},
                        {"Degrees", profileListText(s.degrees)},
                        {"Major", s.major},
                        {"Achievements", profileListText(s.achievements)},
                        {"Exchange Experiences", profileListText(s.exchangeExperience)}});
}

QWidget* career(const VirtualHumanCareer& s, const FieldLabel& label)
{
    return rows(label, {{"Early Jobs", profileListText(s.earlyJobs)},
                        {"Current Job", s.currentJob},
                        {"Industry", s.industry},
                        {"Key Projects", profileListText(s.keyProjects)}});
}

QWidget* personality(const VirtualHumanPersonality& s, const FieldLabel& label)
{
    return rows(label, {{"Traits", profileListText(s.traits)},
                        {"Core Values", profileListText(s.coreValues)},
                        {"Strengths", profileListText(s.strengths)},
                        {"Weaknesses", profileListText(s.weaknesses)}});
}

QWidget* socialCircle(const VirtualHumanSocialCircle& s, const FieldLabel& label)
{
    return rows(label, {{"Friends", profileListText(s.friends)},
                        {"Mentors", profileListText(s.mentors)},
                        {"Networking", profileListText(s.networking)},
                        {"Social Media", profileListText(s.socialMedia)}});
}

QWidget* lifestyle(const VirtualHumanLifestyle& s, const FieldLabel& label)
{
    return rows(label, {{"Hobbies", profileListText(s.hobbies)},
                        {"Diet Preferences", profileListText(s.dietPreferences)},
                        {"Exercise Routine", s.exerciseRoutine},
                        {"Financial Habits", s.financialHabits},
                        {"Living Condition", s.livingCondition}});
}

QWidget* innerConflict(const VirtualHumanInnerConflict& s, const FieldLabel& label)
{
    return rows(label, {{"Work-Life Balance", s.workLifeBalance},
                        {"Anxiety Triggers", profileListText(s.anxietyTriggers)},
                        {"Ethical Dilemmas", profileListText(s.ethicalDilemmas)}});
}

// An empty list gives a placeholder text, so the section is never blank. Otherwise there is one
// card for each event, in the order given, without sorting by year.
QWidget* keyEvents(const std::vector<VirtualHumanKeyEvent>& events)
{
    QWidget* box = column(nullptr, 8);
    if (events.empty()) {
        box->layout()->addWidget(emptyText(QStringLiteral("暂无关键事件"), box));
        return box;
    }
    for (const VirtualHumanKeyEvent& event : events) {
        auto* card = new InnerCard(box);
        card->setObjectName(QStringLiteral("keyEventCard"));
        // A title "Graduation" with the year 2012 is shown as "Graduation (2012)".
        auto* heading = new AppText(event.title + QStringLiteral(" (") + number(event.year) + QStringLiteral(")"),
                                    profileText(16, 700), card);
        heading->setColor(appColors().primary);
        onThemeChanged(heading, [heading] { heading->setColor(appColors().primary); });
        card->layout()->addWidget(heading);
        card->layout()->addWidget(new AppText(event.description, profileText(14, 400, 6), card));
        card->layout()->addWidget(new AppText(event.impact, profileText(14, 400, 6), card));
        box->layout()->addWidget(card);
    }
    return box;
}

// All plans share one card and one text, joined by profileListText and cut after six lines, unlike
// key events with their card for each entry.
QWidget* futurePlans(const QStringList& plans, const FieldLabel& label)
{
    QWidget* box = column(nullptr, 8);
    if (plans.isEmpty()) {
        box->layout()->addWidget(emptyText(QStringLiteral("暂无未来规划"), box));
        return box;
    }
    auto* card = new InnerCard(box);
    card->setObjectName(QStringLiteral("futurePlansCard"));
    card->layout()->addWidget(new AppText(label(QStringLiteral("Future Plans")), profileText(14, 700), card));
    card->layout()->addWidget(new AppText(profileListText(plans), profileText(14, 400, 6), card));
    box->layout()->addWidget(card);
    return box;
}

QWidget* extraAttributes(const Json& attributes)
{
    QWidget* box = column(nullptr, 8);
    // A null or a JSON array counts as having no attributes, just like an empty object. The check
    // comes first because it.key() below is valid for objects only.
    if (!attributes.is_object() || attributes.empty()) {
        box->layout()->addWidget(emptyText(QStringLiteral("暂无其他属性"), box));
        return box;
    }
    auto* flow = new ChipFlow(box);
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        flow->add(new AttributeChip(toQString(it.key()) + QStringLiteral(": ") + extraAttributeText(it.value()), flow));
    box->layout()->addWidget(flow);
    return box;
}

} // namespace profile_section_views

} // namespace ltt::virtual_humans

#include "moc_profile_section_views.cpp"
