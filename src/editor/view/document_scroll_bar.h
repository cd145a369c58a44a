#pragma once

#include <QPixmap>
#include <QRect>
#include <QScrollBar>
#include <QSize>
#include <QStyle>

#include <cstddef>
#include <optional>
#include <vector>

namespace ltt::editor {

// Every split or join of a block changes the document's height and so the bar's range, most
// often without moving its handle by a pixel in a long document: the bar is painted again only
// when what it shows changed.
class DocumentScrollBar : public QScrollBar {
public:
    DocumentScrollBar() : QScrollBar(Qt::Vertical) {}

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QRect handle;
        bool atStart = false;
        bool atEnd = false;
        bool operator==(const Look&) const = default;
    };

    Look look() const;

    struct PictureKey {
        Look look;
        QSize size;
        qreal ratio = 1;
        QStyle::State state;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        bool operator==(const PictureKey&) const = default;
    };
    struct Picture {
        PictureKey key;
        QPixmap pixmap;
    };
    // The looks of a split and of its join, with one to spare.
    static constexpr std::size_t kPictures = 3;

    std::optional<Look> m_painted;
    std::vector<Picture> m_pictures;
};

} // namespace ltt::editor
