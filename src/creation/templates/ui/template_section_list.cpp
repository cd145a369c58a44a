/*
 * Keeps a column of editable cards in step with the controller's sections and turns a drag on a
 * card's handle into a reorder request. Typed text travels from an input through edited() to the
 * controller as a changed copy of the section, while deletions and reorders go there by index. A
 * drop does not move the cards itself: sync() has to run after the controller's sections change,
 * and it gives the existing cards their new content by position. A drag passes through press, move
 * and release in eventFilter(), with m_pressedAt and m_dragged holding its state between events.
 */
#include "creation/templates/ui/template_section_list.h"

#include "creation/templates/ui/template_editor_dialogs.h"
#include "creation/templates/ui/template_editor_metrics.h"
#include "creation/templates/ui/template_text_input.h"
#include "creation/templates/ui/template_view_parts.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/painting.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ltt::templates {

namespace {

// These suffixes serve twice: they pick the controller's text field in setSection() and tell
// edited() which member of the section a text belongs to, so both places have to use the same
// constants.
const QString kSectionTitle = QStringLiteral("_title");
const QString kSectionDescription = QStringLiteral("_description");
const QString kSectionExample = QStringLiteral("_example");

// The dragged card's picture, raised with rounded corners, following the pointer.
class LiftedSectionCard : public QWidget {
public:
    LiftedSectionCard(QPixmap picture, QWidget* parent) : QWidget(parent), m_picture(std::move(picture))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The 16 extra pixels leave 8 on every side for the shadow. The size is taken in
        // device-independent units because a grabbed picture has more pixels on a scaled screen:
        // 1200 by 400 pixels at ratio 2 give a widget of 616 by 216.
        resize(m_picture.deviceIndependentSize().toSize() + QSize(16, 16));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect card = rect().adjusted(8, 8, -8, -8);
        BoxDecoration raised;
        raised.fill = appColors().card;
        raised.radius = TemplateEditorMetrics::kCardRadius;
        raised.shadow = withAlpha(Qt::black, 0.25);
        raised.blur = 16;
        paintBoxDecoration(p, card, raised);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(card), TemplateEditorMetrics::kCardRadius, TemplateEditorMetrics::kCardRadius);
        // The picture is rectangular, so without the clip its square corners would cover the
        // rounded ones of the box painted beneath. The opacity set next applies to the picture
        // alone, as the box is already drawn.
        p.setClipPath(clip);
        p.setOpacity(0.96);
        p.drawPixmap(card.topLeft(), m_picture);
    }

private:
    QPixmap m_picture;
};

// The handle does nothing by itself: TemplateSectionList::sync() installs the event filter that
// makes it drag. The fixed 24 pixel size gives the 18 pixel icon a larger area to grab.
QWidget* dragHandleWidget(QWidget* parent)
{
    auto* handle = new SvgIcon(QStringLiteral("assets/icons/16x/drag_element.svg"), 18, std::nullopt, IconBlendMode::srcIn, parent);
    handle->setObjectName(QStringLiteral("sectionDragHandle"));
    handle->setToolTip(QStringLiteral("拖动排序"));
    handle->setCursor(Qt::OpenHandCursor);
    handle->setFixedSize(24, 24);
    return handle;
}

} // namespace

// Builds the widgets once, without content; setSection() fills them and may do so again for
// another section. The controller is kept as a plain pointer and used in the callbacks, so it has
// to outlive the card's use.
TemplateSectionEditorCard::TemplateSectionEditorCard(TemplateEditorController* controller, KeyPointOpener openKeyPoint, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_openKeyPoint(std::move(openKeyPoint))
{
    setObjectName(QStringLiteral("templateSectionCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    // The section's number on a round badge.
    TemplateBadgeLook round;
    round.side = 28;
    round.radius = 14;
    round.fill = [] { return appColors().primary; };
    round.textColor = [] { return applicationTheme().colorScheme.onPrimary; };
    round.fontSize = 13;
    round.fontWeight = 600;
    m_badge = new TemplateBadge(round, this);
    header->addWidget(m_badge);
    AppTextOptions headLook;
    headLook.fontSize = 15;
    headLook.fontWeight = 600;
    m_heading = new AppText(QString(), headLook, this);
    header->addWidget(m_heading, 1);
    AppIconButtonOptions deleteLook;
    deleteLook.iconSize = 16;
    deleteLook.tooltip = QStringLiteral("删除章节");
    deleteLook.hoverIconColor = QColor(0xE53935);
    // The callback reads m_index when clicked, not when built, so it removes the right section
    // after the card has been given another position.
    m_delete = new AppIconButton(28, QStringLiteral("assets/icons/16x/delete.svg"),
                                 [this] { m_controller->removeTemplateSection(m_index); }, deleteLook, this);
    m_delete->setObjectName(QStringLiteral("deleteSection"));
    header->addWidget(m_delete);
    m_handle = dragHandleWidget(this);
    header->addWidget(m_handle);
    column->addLayout(header);

    using TEM = TemplateEditorMetrics;
    m_title = new TemplateTextInput(QStringLiteral("章节标题"), QStringLiteral("例如：引言、背景介绍、主要内容等"), TEM::kNameLimit, 1, this);
    m_description = new TemplateTextInput(QStringLiteral("章节描述"), QStringLiteral("描述这个章节的主要内容和写作要求"), TEM::kTextLimit, 2, this);
    m_example = new TemplateTextInput(QStringLiteral("示例内容"), QStringLiteral("提供一个具体的写作示例，帮助更好地理解这个章节的要求"),
                                      TEM::kTextLimit, 2, this);
    m_title->setOnSubmit([this] { m_description->focusInput(); });
    connect(m_title, &TemplateTextInput::edited, this, [this](const QString& t) { edited(kSectionTitle, t); });
    connect(m_description, &TemplateTextInput::edited, this, [this](const QString& t) { edited(kSectionDescription, t); });
    connect(m_example, &TemplateTextInput::edited, this, [this](const QString& t) { edited(kSectionExample, t); });
    column->addWidget(m_title);
    column->addWidget(m_description);
    column->addWidget(m_example);

    AppTextOptions pointsLook;
    pointsLook.fontSize = 14;
    pointsLook.fontWeight = 500;
    column->addWidget(new AppText(QStringLiteral("关键点"), pointsLook, this));
    m_points = new TemplateChipFlow(8, this);
    column->addWidget(m_points);
}

QWidget* TemplateSectionEditorCard::deleteButton() const
{
    return m_delete;
}

// Compares the new section with the one shown before, then redoes only the parts that differ. Both
// comparisons must come before m_section is overwritten, or nothing would ever count as changed.
void TemplateSectionEditorCard::setSection(int index, const TemplateSection& section)
{
    // The missing field covers the first call, when nothing is bound yet, and a field that has
    // since been destroyed, as the input holds it in a QPointer.
    const bool rebind = section.id != m_section.id || !m_title->field();
    // The sizes are compared first because std::equal with three iterators reads as many elements
    // from the second list as the first one has. Only the id, title and keywords count, since the
    // chips are built from these.
    const bool pointsChanged = rebind || section.points.size() != m_section.points.size()
                               || !std::equal(section.points.begin(), section.points.end(), m_section.points.begin(),
                                              [](const TemplateKeyPoint& a, const TemplateKeyPoint& b) {
                                                  return a.id == b.id && a.title == b.title && a.keywords == b.keywords;
                                              });
    m_index = index;
    m_section = section;
    m_badge->setText(QString::number(index + 1));
    m_heading->setText(QStringLiteral("章节 ") + QString::number(index + 1));
    // With the same id the inputs keep their bindings, and new text reaches them through the
    // fields. Binding again on every keystroke is thereby avoided.
    if (rebind) {
        m_title->bind(m_controller->sectionField(section, kSectionTitle));
        m_description->bind(m_controller->sectionField(section, kSectionDescription));
        m_example->bind(m_controller->sectionField(section, kSectionExample));
    }
    // Messages are looked up by section id, not by index, so they stay with their section when it
    // moves. This runs on every call, which also clears a message that is gone.
    const auto& errors = m_controller->errors().sectionTitles;
    const auto error = errors.find(section.id);
    m_title->setError(error == errors.end() ? std::nullopt : std::optional<QString>(error->second));
    if (pointsChanged)
        showKeyPoints();
}

// Passes on one changed member, or nothing when the text equals the section last given to
// setSection(). A missing example compares as empty text, so an empty input does not turn "no
// example" into an empty one.
void TemplateSectionEditorCard::edited(const QString& suffix, const QString& text)
{
    TemplateSection::Changes changes;
    if (suffix == kSectionTitle && text != m_section.title)
        changes.title = text;
    else if (suffix == kSectionDescription && text != m_section.description)
        changes.description = text;
    else if (suffix == kSectionExample && text != m_section.example.value_or(QString()))
        changes.example = text;
    else
        return;
    m_controller->updateTemplateSection(m_index, m_section.copyWith(std::move(changes)));
}

// Rebuilds all chips from m_section and ends with the one that adds a point, so two key points
// give three chips and none gives one.
void TemplateSectionEditorCard::showKeyPoints()
{
    m_points->clear();
    // The callbacks outlive this loop and m_section may be replaced meanwhile, so they hold copies
    // of the ids instead of references to the points.
    const QString sectionId = m_section.id;
    for (const TemplateKeyPoint& point : m_section.points) {
        QWidget* tag = nullptr;
        if (!point.keywords.isEmpty()) {
            tag = new SvgIcon(QStringLiteral("assets/icons/templates/tag.svg"), 12, appColors().primary, IconBlendMode::srcIn);
            tag->setToolTip(QStringLiteral("关键词: ") + point.keywords.join(QStringLiteral(", ")));
        }
        const QString pointId = point.id;
        auto* chip = new TemplateChip(
            point.title, [this, sectionId, pointId] { m_openKeyPoint(sectionId, pointId); },
            [this, pointId] { m_controller->removeKeyPoint(m_index, pointId); }, tag);
        chip->setObjectName(QStringLiteral("keyPointChip"));
        m_points->add(chip);
    }
    auto* plus = new SvgIcon(QStringLiteral("assets/icons/16x/add.svg"), 14, appColors().primary, IconBlendMode::srcIn);
    auto* add = new TemplateChip(QStringLiteral("添加关键点"), [this, sectionId] { m_openKeyPoint(sectionId, std::nullopt); }, {}, plus);
    add->setObjectName(QStringLiteral("addKeyPointChip"));
    m_points->add(add);
    // The number of chips decides how many lines the flow needs, so the surrounding layout is told
    // to ask for the card's size again.
    updateGeometry();
}

void TemplateSectionEditorCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(appColors().border, 1));
    p.setBrush(appColors().card);
    // The half pixel inset puts the middle of the 1 pixel outline on pixel centres and keeps its
    // outer half inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), TemplateEditorMetrics::kCardRadius,
                      TemplateEditorMetrics::kCardRadius);
}

TemplateSectionList::TemplateSectionList(TemplateEditorController* controller, KeyPointOpener openKeyPoint, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_openKeyPoint(std::move(openKeyPoint)), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
}

// Cards are matched to sections by position. If the first of three sections is removed, the last
// card goes and the other two are given the remaining sections.
void TemplateSectionList::sync()
{
    const std::vector<TemplateSection>& sections = m_controller->sections();
    while (m_cards.size() > int(sections.size())) {
        TemplateSectionEditorCard* card = m_cards.takeLast();
        // Hiding takes the card out of the layout at once, while deleteLater() waits for the event
        // loop, so a sync reached from a card's own button does not destroy that button during its
        // click.
        card->hide();
        card->deleteLater();
    }
    while (m_cards.size() < int(sections.size())) {
        auto* card = new TemplateSectionEditorCard(m_controller, m_openKeyPoint, this);
        card->dragHandle()->installEventFilter(this);
        m_column->addWidget(card);
        m_cards.append(card);
    }
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setSection(i, sections[std::size_t(i)]);
}

// Handles the mouse events of the cards' drag handles and passes on those of other objects. Qt
// keeps sending moves to the handle while the button is held, even with the pointer far outside
// it.
bool TemplateSectionList::eventFilter(QObject* watched, QEvent* event)
{
    const auto owner = std::find_if(m_cards.begin(), m_cards.end(),
                                    [watched](TemplateSectionEditorCard* c) { return c->dragHandle() == watched; });
    if (owner == m_cards.end())
        return QWidget::eventFilter(watched, event);
    auto* handle = static_cast<QWidget*>(watched);
    // Positions are converted to the list's coordinates, the same ones the card geometries use.
    const auto at = [&](QMouseEvent* e) { return handle->mapTo(this, e->position().toPoint()); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_pressedAt = at(static_cast<QMouseEvent*>(event));
            m_pressedIndex = int(owner - m_cards.begin());
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (m_dragged) {
            moveDrag(at(static_cast<QMouseEvent*>(event)));
            return true;
        }
        // A drag begins beyond 4 pixels of horizontal plus vertical movement: 2 and 2 is still a
        // click, 3 and 2 starts it. It starts from the press point, so the card does not jump by
        // the distance already covered.
        if (m_pressedAt && (at(static_cast<QMouseEvent*>(event)) - *m_pressedAt).manhattanLength() > 4) {
            startDrag(m_pressedIndex, *m_pressedAt);
            moveDrag(at(static_cast<QMouseEvent*>(event)));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragged)
            endDrag(at(static_cast<QMouseEvent*>(event)));
        m_pressedAt.reset();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The real card stays in the layout and only its picture moves, so the geometries that dropIndex()
// reads do not change during the drag.
void TemplateSectionList::startDrag(int index, QPoint at)
{
    TemplateSectionEditorCard* card = m_cards[index];
    m_dragged = index;
    m_grabOffset = at - card->geometry().topLeft();
    m_lifted = new LiftedSectionCard(card->grab(), this);
    m_lifted->move(card->geometry().topLeft() - QPoint(8, 8));
    m_lifted->show();
    m_lifted->raise();
}

void TemplateSectionList::moveDrag(QPoint at)
{
    // Subtracting the grab offset gives the card's corner, and 8 more the widget's, because of the
    // shadow margin. Pointer (570, 330) with offset (570, 18) puts the widget at (-8, 304).
    if (m_lifted)
        m_lifted->move(at - m_grabOffset - QPoint(8, 8));
}

// Positions count before the dragged card is taken out: the number of cards whose middle lies
// above the pointer.
int TemplateSectionList::dropIndex(int y) const
{
    // With middles at 100, 312 and 524, a pointer at 400 gives 2, the gap before the third card.
    // Below the last middle the result is 3, the number of cards, so it is not always a valid card
    // index.
    int index = 0;
    for (TemplateSectionEditorCard* card : m_cards)
        if (card->geometry().center().y() < y)
            ++index;
    return index;
}

// Must be called during a drag, as it reads m_dragged unchecked. The drag state is cleared before
// the controller is told, so whatever reacts to the reorder, such as a sync(), finds no drag in
// progress.
void TemplateSectionList::endDrag(QPoint at)
{
    const int from = *m_dragged;
    m_dragged.reset();
    delete m_lifted;
    m_lifted = nullptr;
    m_controller->reorderTemplateSections(from, dropIndex(at.y()));
}

} // namespace ltt::templates

#include "moc_template_section_list.cpp"
