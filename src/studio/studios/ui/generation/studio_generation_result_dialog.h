#pragma once

// What a one-click generation built: the new studio with its overview tiles, the team with each
// member's ability count and the abilities it switched on. "完成" closes it and then runs the
// close callback (the studio list refreshes there).

#include "studio/studios/studio_generation.h"
#include "studio/studios/ui/generation/studio_form_theme.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace ltt {
class AppButton;
}

namespace ltt::studio {

struct StudioGenerationResultMetrics {
    static constexpr int kMaxWidth = 520;
    static constexpr int kMaxHeight = 620;
    static constexpr int kAvatar = 60;
    static constexpr double kAvatarRadius = 16;
};

// The texts a member row shows.
struct GeneratedMemberLine {
    QString name;  // the nickname, else the persona's name, else "未命名成员"
    QString role;  // the custom role, else "AI 助手"
    QString badge; // "m / t 能力"
    LTT_FIELDS(GeneratedMemberLine, name, role, badge)
    friend bool operator==(const GeneratedMemberLine&, const GeneratedMemberLine&) = default;
};
GeneratedMemberLine generatedMemberLine(const StudioMember& member);

class StudioGenerationResultDialog : public QWidget {
    Q_OBJECT
public:
    StudioGenerationResultDialog(AutoGenerateStudioResponse response, std::function<void()> onClose,
                                 QWidget* parent = nullptr);

    // Parts a test reads: the tiles' labels and values, the member rows, the ability chips.
    QStringList tileTexts() const { return m_tiles; }
    const std::vector<GeneratedMemberLine>& memberLines() const { return m_members; }
    QStringList abilityChips() const { return m_abilities; }
    bool hasTeamCard() const { return m_teamCard != nullptr; }
    bool hasAbilityCard() const { return m_abilityCard != nullptr; }
    AppButton* doneButton() const { return m_done; }

    // The content's height up to 620, so that the panel centres it at the size it gets.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* tile(const QString& icon, const QString& label, const QString& value, int maxLines);

    StudioFormTheme m_theme;
    std::function<void()> m_onClose;
    QStringList m_tiles;
    std::vector<GeneratedMemberLine> m_members;
    QStringList m_abilities;
    QWidget* m_teamCard = nullptr;
    QWidget* m_abilityCard = nullptr;
    AppButton* m_done = nullptr;
};

// Opens it as a modal panel that a tap outside does not close; completes once it has closed.
[[nodiscard]] QCoro::Task<> showStudioGenerationResultDialog(const QWidget* context, AutoGenerateStudioResponse response,
                                                             std::function<void()> onClose);

} // namespace ltt::studio
