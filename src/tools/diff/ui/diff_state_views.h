#pragma once

// The four views that fill the comparison area when there is no diff to show: the tips while
// fewer than two files are chosen, the analysing view while a comparison runs, the identical
// view when both files are chosen and no result is there, and the error view after a failure.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace ltt::diff {

// A missing name reads as the slot's label; an empty one stays empty between the quotes.
[[nodiscard]] QString analyzingText(const std::optional<QString>& leftName, const std::optional<QString>& rightName);
[[nodiscard]] QString identicalText(const std::optional<QString>& leftName, const std::optional<QString>& rightName);

// The badge, title and lines of a state; the three with a card and the tips without.
class DiffStateView : public QWidget {
    Q_OBJECT
public:
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;

protected:
    DiffStateView(bool dark, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    // The title and message of a card state, each given the height its text takes at the card's
    // inner width: the card sizes itself from them.
    void addCardTitleAndMessage(QVBoxLayout* column, QLabel* title, QLabel* message);

    bool m_dark;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
};

class DiffTipsView : public DiffStateView {
    Q_OBJECT
public:
    explicit DiffTipsView(bool dark, QWidget* parent = nullptr);
    [[nodiscard]] QString tipText() const;

private:
    QLabel* m_tip;
};

class DiffAnalyzingView : public DiffStateView {
    Q_OBJECT
public:
    DiffAnalyzingView(bool dark, const std::optional<QString>& leftName, const std::optional<QString>& rightName,
                      QWidget* parent = nullptr);
};

class DiffIdenticalView : public DiffStateView {
    Q_OBJECT
public:
    DiffIdenticalView(bool dark, const std::optional<QString>& leftName, const std::optional<QString>& rightName,
                      QWidget* parent = nullptr);
};

class DiffErrorView : public DiffStateView {
    Q_OBJECT
public:
    DiffErrorView(bool dark, const QString& errorMessage, std::function<void()> onRetry, QWidget* parent = nullptr);
    [[nodiscard]] QWidget* retryButton() const { return m_retry; }

private:
    QWidget* m_retry;
};

} // namespace ltt::diff
