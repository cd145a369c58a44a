#pragma once

// The row under a finished AI result: "创建新爆文", "复制", the Markdown/raw toggle, "导出" (PDF
// or Word), the feedback buttons "赞~" and "弱爆了~" and what the result cost. Every action acts
// on the one result the bar was made for; the owner renders the text and flips its own display
// in the toggle's callback.

#include "creation/instant/creation_record.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;

namespace ltt {
class AppIconButton;
class AppPopover;
}

namespace ltt::market {

class ResultActionBar : public QWidget {
    Q_OBJECT
public:
    // `creation` only for an instant creation: its pictures go into what is copied, exported or
    // made an article of.
    ResultActionBar(creation::QdwIMAiCardCallRecord record, QString text, std::function<void()> onToggleMarkdown,
                    std::optional<creation::QdwIMAiRagCreation> creation = std::nullopt, QWidget* parent = nullptr);

    void setText(const QString& text) { m_text = text; }
    const QString& text() const { return m_text; }
    int likeState() const { return m_likeState; }
    bool showMarkdown() const { return m_showMarkdown; }
    QString costNote() const;

    // The actions behind the buttons.
    QCoro::Task<bool> createArticleFromResult();
    QCoro::Task<void> copyResult();
    void toggleDisplay();
    // 2 exports a PDF, 3 a Word document; other values do nothing.
    QCoro::Task<void> exportResult(int choice);
    // Each answers the button's new active state.
    QCoro::Task<bool> likeResult(bool isActive);
    QCoro::Task<bool> dislikeResult(bool isActive);

Q_SIGNALS:
    void likeStateChanged(int likeState);
    // After every action that ended, whatever its outcome (for those that wait for one).
    void actionFinished();

private:
    QCoro::Task<bool> sendFeedback(int button, bool isActive);
    void refreshLook();

    creation::QdwIMAiCardCallRecord m_record;
    QString m_text;
    std::function<void()> m_onToggleMarkdown;
    std::optional<creation::QdwIMAiRagCreation> m_creation;
    int m_likeState = 0;
    bool m_showMarkdown = true;

    AppIconButton* m_toggle = nullptr;
    AppIconButton* m_like = nullptr;
    AppIconButton* m_dislike = nullptr;
    AppPopover* m_exportMenu = nullptr;
    QLabel* m_cost = nullptr;
};

// The "导出" icon with its menu of "导出 PDF" (2) and "导出 Word" (3).
[[nodiscard]] AppIconButton* resultExportButton(std::function<void(int choice)> onChoice, AppPopover** menu,
                                                QWidget* parent);

} // namespace ltt::market
