#pragma once

// The live sketch on the right of the image settings dialog: the size the engine will deliver
// and, for the mode, an article outline showing where its pictures go, in the mode's accent.

#include "creation/input/image_generation_settings.h"

#include <QColor>
#include <QWidget>

namespace ltt::creation {

// One article outline: picture boxes 260 wide and as high as the preset's proportions ask,
// text bars between them.
class PlacementMock : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 260;
    static constexpr int kShortLine = 160;

    struct Item {
        enum Kind { text, shortText, picture } kind;
        QString caption;
    };

    PlacementMock(QColor accent, int pictureHeight, std::vector<Item> items, int lineHeight, QWidget* parent = nullptr);

    int pictureHeight() const { return m_pictureHeight; }
    QStringList captions() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_accent;
    int m_pictureHeight;
    std::vector<Item> m_items;
    int m_lineHeight;
};

// "主题图片" and six text lines, the sixth short.
class MainImageMock : public PlacementMock {
    Q_OBJECT
public:
    MainImageMock(QColor accent, int pictureWidth, int pictureHeight, QWidget* parent = nullptr);
};

// Two lines, "段落图片 1", a line, "段落图片 2", a short line.
class ParagraphImagesMock : public PlacementMock {
    Q_OBJECT
public:
    ParagraphImagesMock(QColor accent, int pictureWidth, int pictureHeight, QWidget* parent = nullptr);
};

// Three lines, "图片 1" to "图片 3" whatever the count, a short line.
class CustomCountMock : public PlacementMock {
    Q_OBJECT
public:
    CustomCountMock(QColor accent, int pictureWidth, int pictureHeight, QWidget* parent = nullptr);
};

class ImagePlacementPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 520;

    ImagePlacementPreview(QString mode, QColor accent, ImageGenerationSizePreset preset, bool useSuperResolution,
                          ImageEngine engine, QWidget* parent = nullptr);

    // "1024x682" for volc_3_2 with super-resolution on volcEngine.
    QString sizeText() const;
    // The sketch shown; none for a mode that is none of the three.
    PlacementMock* mock() const { return m_mock; }

private:
    ImageGenerationSizePreset m_preset;
    bool m_useSuperResolution;
    ImageEngine m_engine;
    PlacementMock* m_mock = nullptr;
};

} // namespace ltt::creation
