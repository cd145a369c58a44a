#pragma once

// The pieces of a card's conversation panel: the welcome panel that introduces the card and
// offers its stored history, the time chip that opens each exchange, the user's request bubble,
// and the input area that holds the card's form.

#include "market/market_records.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ltt {
class AppButton;
class AppText;
} // namespace ltt

namespace ltt::market {

class CardConfigForm;

class CardWelcomePanel : public QWidget {
    Q_OBJECT
public:
    CardWelcomePanel(const AICard& card, const std::vector<QdwIMAiCardCallRecord>& historyRecords,
                     bool historyOpenedBefore, std::function<void()> onOpenHistory, QWidget* parent = nullptr);

    // None without an icon.
    QWidget* icon() const { return m_icon; }
    // None without history.
    AppButton* historyButton() const { return m_history; }
    AppText* cachedCountText() const { return m_cached; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_icon = nullptr;
    AppButton* m_history = nullptr;
    AppText* m_cached = nullptr;
};

// The label when there is one, else the time as "yyyy-MM-dd HH:mm:ss" (an empty pill when the
// time does not parse).
class ConversationTimeChip : public QWidget {
    Q_OBJECT
public:
    ConversationTimeChip(const QString& time, std::optional<QString> label = std::nullopt, QWidget* parent = nullptr);
    QString text() const;

private:
    AppText* m_text;
};

// The request of one exchange at the right edge; nothing at all for an empty request.
class RequestBubble : public QWidget {
    Q_OBJECT
public:
    explicit RequestBubble(const QString& text, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

private:
    QString m_text;
};

class CardInputArea : public QWidget {
    Q_OBJECT
public:
    CardInputArea(const AICard& card, bool isGenerating, std::function<void(const Json& inputs)> onSubmit,
                  std::function<void()> onStop, QWidget* parent = nullptr);

    void setGenerating(bool isGenerating);
    CardConfigForm* form() const { return m_form; }

private:
    CardConfigForm* m_form;
};

} // namespace ltt::market
