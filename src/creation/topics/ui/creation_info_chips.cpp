/*
 * Keeps a row of chips in step with two sources, the info texts given by the owner and the extra
 * requirements held by the notifier. Whenever either list differs from what is shown, rebuild()
 * discards the chips and makes new ones, while the button and the input at the end are kept and
 * placed again. Adding or removing a requirement goes to the notifier first, and the chips follow
 * from its change signal rather than from the click itself.
 */
#include "creation/topics/ui/creation_info_chips.h"

#include "creation/topics/topic_recommendation_notifier.h"
#include "creation/topics/ui/topic_assistant_metrics.h"
#include "creation/topics/ui/topic_view_parts.h"
#include "kit/wrap_layout.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/svg_icon.h"
#include "kit/text_fields.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace ltt::topics {

namespace {

using M = TopicAssistantMetrics;

// A rounded chip holding a text and, for an extra requirement, its remove button.
class InfoChip : public QWidget {
public:
    InfoChip(const QString& text, bool removable, QWidget* parent) : QWidget(parent), m_removable(removable)
    {
        setFixedHeight(M::kInfoChipHeight);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, removable ? 4 : 10, 0);
        row->setSpacing(4);
        row->addWidget(topicText(text, [removable] { return removable ? appColors().primary : appColors().text; }, 12,
                                 400, this));
        followTheme(this, [this] { update(); });
    }

    AppIconButton* remove = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColors& colors = appColors();
        painter.setPen(QPen(m_removable ? withAlpha(colors.primary, 0.4) : colors.border, 1));
        painter.setBrush(m_removable ? withAlpha(colors.primary, 0.08) : colors.hover);
        // The half-pixel inset keeps the one-pixel outline inside the widget and centred on whole
        // pixels; a radius of half the height gives round ends.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }

private:
    bool m_removable;
};

} // namespace

CreationInfoChips::CreationInfoChips(QStringList infoTexts, std::shared_ptr<TopicRecommendationNotifier> notifier,
                                     QWidget* parent)
    : QWidget(parent), m_notifier(std::move(notifier)), m_infoTexts(std::move(infoTexts)),
      m_wrap(new WrapLayout(M::kInfoChipGap, M::kInfoRowGap, this))
{
    AppButton::Options more;
    more.text = QStringLiteral("更多要求");
    more.icon = new SvgIcon(QStringLiteral("assets/icons/16x/add.svg"), 14, std::nullopt, IconBlendMode::srcIn);
    more.height = M::kInfoChipHeight;
    more.radius = M::kInfoChipHeight / 2.0;
    m_more = new AppButton(ButtonSize::small, ButtonType::outline, more, this);
    m_more->setOnTap([this] { startAdding(); });

    m_adder = new QWidget(this);
    auto* adderRow = new QHBoxLayout(m_adder);
    adderRow->setContentsMargins(0, 0, 0, 0);
    adderRow->setSpacing(4);
    KitTextField::Options input;
    input.decoration.hintText = QStringLiteral("输入额外要求...");
    input.decoration.contentPadding = QMargins(10, 4, 10, 4);
    input.decoration.borderRadius = M::kInfoChipHeight / 2.0;
    input.decoration.minimumHeight = M::kInfoChipHeight;
    input.onSubmit = [this] { submit(); };
    m_input = new KitTextField(input, m_adder);
    m_input->setMaximumWidth(M::kRequirementInputWidth);
    // The limit applies to what is typed, before submit() trims it.
    m_input->lineEdit()->setMaxLength(M::kRequirementMaxLength);
    adderRow->addWidget(m_input);
    AppIconButton::Options confirm;
    confirm.tooltip = QStringLiteral("确认添加");
    m_confirm = new AppIconButton(M::kInfoChipHeight, QStringLiteral("assets/icons/16x/check.svg"), [this] { submit(); },
                                  confirm, m_adder);
    adderRow->addWidget(m_confirm);
    // Input width, the row's spacing of 4 and the square button, added up; a change to the spacing
    // above has to be made here too.
    m_adder->setFixedWidth(M::kRequirementInputWidth + 4 + M::kInfoChipHeight);
    m_adder->hide();

    // The signal also comes for changes that do not concern the chips, so the list is compared
    // with the one last shown and the chips are left alone when it is equal.
    connect(m_notifier.get(), &TopicRecommendationNotifier::changed, this, [this] {
        if (m_notifier->extraRequirements() != m_requirements)
            rebuild();
    });
    // Comes last because it places the button and the input made above in the wrap.
    rebuild();
}

void CreationInfoChips::setInfoTexts(const QStringList& infoTexts)
{
    // TopicAnswerColumn calls this on each notifier change, so an equal list must not cost a
    // rebuild.
    if (infoTexts == m_infoTexts)
        return;
    m_infoTexts = infoTexts;
    rebuild();
}

AppIconButton* CreationInfoChips::removeButtonOf(const QString& requirement) const
{
    const qsizetype index = m_requirements.indexOf(requirement);
    if (index < 0)
        return nullptr;
    // m_chips holds the info chips first and the requirement chips after them, all of them
    // InfoChip objects made by rebuild(). With three info texts, the requirement at index 1 is the
    // chip at index 4.
    return static_cast<InfoChip*>(m_chips[std::size_t(m_infoTexts.size() + index)])->remove;
}

void CreationInfoChips::rebuild()
{
    // The copy taken here is what the change handler and removeButtonOf() compare with, so it has
    // to match the chips made below.
    m_requirements = m_notifier->extraRequirements();
    // Deleting a layout item does not delete its widget, so m_more and m_adder survive this and
    // are added again below.
    while (QLayoutItem* item = m_wrap->takeAt(0))
        delete item;
    // A chip's own remove button may be what called us.
    for (QWidget* chip : m_chips) {
        // Deletion waits for the event loop, so the old chip is hidden now to keep it from showing
        // beside its replacement.
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    for (const QString& text : m_infoTexts)
        m_chips.push_back(new InfoChip(text, false, this));
    for (const QString& requirement : m_requirements) {
        auto* chip = new InfoChip(requirement, true, this);
        AppIconButton::Options options;
        options.iconSize = 12;
        // The callback holds the notifier weakly and its own copy of the text; a click after the
        // notifier is gone does nothing.
        chip->remove = new AppIconButton(18, QStringLiteral("assets/icons/16x/close.svg"),
                                         [notifier = std::weak_ptr(m_notifier), requirement] {
                                             if (auto target = notifier.lock())
                                                 target->removeExtraRequirement(requirement);
                                         },
                                         options, chip);
        chip->layout()->addWidget(chip->remove);
        m_chips.push_back(chip);
    }
    for (QWidget* chip : m_chips) {
        m_wrap->addWidget(chip);
        // A child made after its parent is on screen stays hidden until it is shown explicitly.
        chip->show();
    }
    m_wrap->addWidget(m_more);
    m_wrap->addWidget(m_adder);
    // Both tail widgets are in the wrap and m_adding decides which one shows, so a rebuild while
    // the user is typing keeps the input open.
    m_more->setVisible(!m_adding);
    m_adder->setVisible(m_adding);
    relayout();
}

void CreationInfoChips::relayout()
{
    // Showing the new chips lays the wrap out before the tail is back in it; lay it out again
    // now rather than leave the tail where it last stood.
    m_wrap->invalidate();
    if (isVisible())
        m_wrap->activate();
    // The number of rows may have changed, so the parent layout is told to ask for the size again.
    updateGeometry();
}

void CreationInfoChips::startAdding()
{
    m_adding = true;
    m_more->hide();
    m_adder->show();
    relayout();
    // The input is the timer's context object, so the call is dropped if the input is destroyed
    // before the delay ends.
    QTimer::singleShot(M::kRequirementFocusDelayMs, m_input, [this] { m_input->lineEdit()->setFocus(Qt::OtherFocusReason); });
}

void CreationInfoChips::submit()
{
    const QString text = m_input->text().trimmed();
    // The adding state is ended before the notifier is told, so a rebuild caused by the new
    // requirement already shows the button again.
    m_adding = false;
    m_adder->hide();
    m_more->show();
    relayout();
    // Blank input only ends adding; "  short  " is added as "short".
    if (!text.isEmpty()) {
        m_input->setText(QString());
        m_notifier->addExtraRequirement(text);
    }
}

} // namespace ltt::topics

#include "moc_creation_info_chips.cpp"
