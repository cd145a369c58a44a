#pragma once

// The floating list of a description field's suggestions. The control itself is an empty strip
// under the text box; once shown (and again when it is clicked) it opens, in the window's
// overlay, a transparent layer over the whole window that closes on a click and, under the
// strip's bottom-left corner, a card as wide as the strip and 200 high with one row per
// suggestion: a round avatar (when an avatar key is set), the title and the subtitle (the value
// at the subtitle key, "" when absent, followed by the trailing text). A click on a row hands
// the suggestion to the pick action and closes the list. The list closes with the control.

#include "models/json.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ltt::publish {

struct SuggestionListSettings {
    Json items = Json::array();
    std::function<void(const Json& item)> onPick;
    QString titleKey;
    QString avatarKey;   // "" for no avatar
    QString subtitleKey; // "" when the rows have none
    QString trailingText;
    int listHeight = 200;
};

class SuggestionList : public QWidget {
    Q_OBJECT
public:
    explicit SuggestionList(SuggestionListSettings settings, QWidget* parent = nullptr);
    ~SuggestionList() override;

    const SuggestionListSettings& settings() const { return m_settings; }
    // The open layer, none while closed.
    QWidget* floatingList() const { return m_layer; }
    // The card with the rows, none while closed.
    QWidget* card() const;
    // The row widgets of the open list, in item order.
    QList<QWidget*> rows() const;
    // The title and the subtitle a row shows for an item.
    QString titleOf(const Json& item) const;
    QString subtitleOf(const Json& item) const;

    void showSuggestionOverlay();
    void removeSuggestionOverlay();

protected:
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SuggestionListSettings m_settings;
    QPointer<QWidget> m_layer;
    bool m_shownOnce = false;
};
using SuggestionOverlayField = SuggestionList;

} // namespace ltt::publish
