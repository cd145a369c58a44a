#pragma once

// The creation context as a wrap of chips (8 apart, rows 10 apart): one plain chip per
// creation-info text, one removable chip per extra requirement of the notifier, and at the end
// the "更多要求" button, or, while adding, a short input with a check-mark button. Enter and the
// button both submit the trimmed text; only a submit ends adding.

#include <QStringList>
#include <QWidget>

#include <memory>

namespace ltt {
class AppButton;
class AppIconButton;
class KitTextField;
class WrapLayout;
} // namespace ltt

namespace ltt::topics {

class TopicRecommendationNotifier;

class CreationInfoChips : public QWidget {
    Q_OBJECT
public:
    CreationInfoChips(QStringList infoTexts, std::shared_ptr<TopicRecommendationNotifier> notifier,
                      QWidget* parent = nullptr);

    void setInfoTexts(const QStringList& infoTexts);
    bool isAdding() const { return m_adding; }
    AppButton* moreButton() const { return m_more; }
    KitTextField* requirementInput() const { return m_input; }
    AppIconButton* confirmButton() const { return m_confirm; }
    // The remove button of the chip of an extra requirement; none when it has no chip.
    AppIconButton* removeButtonOf(const QString& requirement) const;
    QStringList shownInfoTexts() const { return m_infoTexts; }
    QStringList shownRequirements() const { return m_requirements; }

private:
    void rebuild();
    void relayout();
    void startAdding();
    void submit();

    std::shared_ptr<TopicRecommendationNotifier> m_notifier;
    QStringList m_infoTexts;
    QStringList m_requirements;
    bool m_adding = false;
    WrapLayout* m_wrap;
    std::vector<QWidget*> m_chips;
    AppButton* m_more;
    QWidget* m_adder;
    KitTextField* m_input;
    AppIconButton* m_confirm;
};

} // namespace ltt::topics
