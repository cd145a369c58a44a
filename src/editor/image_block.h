#pragma once

// The "image" block: a picture from a web address (through the image cache), a local file or
// Base64 text, at its stored width and alignment; with an empty address, the placeholder whose
// menu adds a picture from local files, a link or the cloud space. While the editor is editable
// the picture has a drag handle on each side; while the pointer is over it, a small menu copies
// its link, sets its alignment or deletes it.

#include "editor/view/standard_blocks.h"

#include <QImage>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ltt::workspace {
class CloudStorageService;
}

namespace ltt::editor {

struct ImageBlockMetrics {
    static constexpr int kMinWidth = 30;
    static constexpr int kPlaceholderHeight = 52;
    static constexpr int kLoadingHeight = 150;
    static constexpr int kErrorHeight = 100;
    static constexpr int kErrorGap = 8;
    static constexpr int kHandleWidth = 5;
    static constexpr int kHandleInset = 5;
    static constexpr int kHandleBarHeight = 40;
    static constexpr int kMenuHeight = 32;
    static constexpr int kMenuRight = 10;
    static constexpr qint64 kCopiedLinkSeconds = 86400;
};

// The whole text is groups of four Base64 characters, only the last one padded.
[[nodiscard]] bool isBase64ImageText(const QString& text);
// Base64 text, a web address or an existing local file.
[[nodiscard]] bool isDisplayableImageSource(const QString& source);
// "left" and "right" by name; anything else centres.
[[nodiscard]] Qt::Alignment imageAlignment(const QString& align);
[[nodiscard]] QString imageAlignIcon(const QString& align);
// The shown width after a drag: never below 30.
[[nodiscard]] double resizedImageWidth(double width, double dragDistance);
// How far a drag of `offset` from the start narrows the picture: the left handle by the offset,
// the right one by minus the offset, both doubled for a centred picture (it grows on both sides).
[[nodiscard]] double imageDragDistance(bool leftHandle, double offset, bool centred);
// The object key a stored address names: an address's path without leading "/", else the text.
[[nodiscard]] QString imageObjectKey(const QString& url);

bool setImageWidth(EditorState& state, const Node& image, double width);
bool setImageAlign(EditorState& state, const Node& image, const QString& align);
// Deletes the block and leaves no selection.
bool deleteImageBlock(EditorState& state, const Node& image);
// A signed address of the picture's object, valid 24 hours, on the clipboard with a success
// toast. A node without an address or a signing failure copies nothing (logged).
QCoro::Task<bool> copyImageLink(std::shared_ptr<workspace::CloudStorageService> storage, QString url,
                                QPointer<QWidget> context);

class ImageBlock : public BoxBlockView {
public:
    ImageBlock(const Node& node, BlockContext& context, const BlockBuilder& builder);
    ~ImageBlock() override;

    enum class Look { placeholder, loading, picture, failed, unsupported };
    [[nodiscard]] Look look() const { return m_look; }
    [[nodiscard]] QString source() const;
    [[nodiscard]] double storedWidth() const;
    // The width the picture is drawn at now (a drag in progress included).
    [[nodiscard]] double shownWidth() const;
    [[nodiscard]] QRectF pictureRect() const;
    void setDragDistance(double distance);
    // The hosted controls (handles, hover menu, source menu) once the block came into view.
    [[nodiscard]] QWidget* controls() const { return m_controls; }
    [[nodiscard]] std::weak_ptr<bool> aliveFlag() const { return m_alive; }

    [[nodiscard]] QWidget* createHostedWidget(QWidget* parent) override;
    [[nodiscard]] std::optional<QRectF> caretRect(int offset) const override { return boxCaretRect(); }
    void nodeChanged() override;

protected:
    [[nodiscard]] qreal boxHeight(qreal width) const override;
    void paintBox(QPainter& painter, const QRectF& box, const PaintContext& context) override;

private:
    void startLoading();
    void finishLoading(QImage image, const QString& error);

    Look m_look = Look::placeholder;
    QString m_loadedSource;
    QImage m_image;
    double m_dragDistance = 0;
    QPointer<QWidget> m_controls;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

[[nodiscard]] BlockBuilderPtr imageBlockBuilder();

// Registers the builder on both pages and the placeholder menu and toolbar hooks.
void installImageBlock();

} // namespace ltt::editor
