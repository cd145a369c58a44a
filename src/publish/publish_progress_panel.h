#pragma once

// The progress of a publish run on the result view: a card per platform that has pending posts
// for the view, a row per post's account with its bar and markers, and under the panel the bar
// that opens the publish history. Both only read the holder's state.

#include <QPointer>
#include <QWidget>

#include <map>

class QVBoxLayout;

namespace ltt::publish {

class PublishIIBloc;

struct PublishProgressMetrics {
    static constexpr int kCardMargin = 8;
    static constexpr int kCardPadding = 12;
    static constexpr int kCardRadius = 8;
    static constexpr int kHeaderFontSize = 14;
    static constexpr int kRowSpacing = 10;
    static constexpr int kAvatarSize = 28;
    static constexpr int kAvatarGap = 10;
    static constexpr int kNameWidth = 140;
    static constexpr int kBarHeight = 6;
    static constexpr int kMarkerGap = 4;
    static constexpr int kMarkerSize = 16;
};

// A rounded bar from 0 to 1.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    explicit ProgressLine(double value, QWidget* parent = nullptr);
    double value() const { return m_value; }
    void setValue(double value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_value;
};

// Also the PublishProgressView: the hot-article view shows it over its whole area while a run publishes.
class PublishProgressPanel : public QWidget {
    Q_OBJECT
public:
    explicit PublishProgressPanel(PublishIIBloc* bloc, QWidget* parent = nullptr);

private:
    // Updates the cards in place: a report of one account repaints its row, and a card or row
    // is made or dropped only when its platform or account comes or goes.
    void showState();
    void recolour();

    QPointer<PublishIIBloc> m_bloc;
    QWidget* m_cards;
    QVBoxLayout* m_column;
    // By platform; each is the margin holder of one card.
    std::map<QString, QWidget*> m_holders;
};

// One flat button over the full width that opens the publish history.
class ViewDetailBar : public QWidget {
    Q_OBJECT
public:
    explicit ViewDetailBar(QWidget* parent = nullptr);
};

} // namespace ltt::publish
