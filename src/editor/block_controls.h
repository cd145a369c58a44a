#pragma once

// The small controls of the own blocks: the code block's language list, the callout's emoji
// button, and the image block's hover menu, alignment bar, load-error box, upload button and the
// search field and tiles of its cloud library. Each is driven by the callbacks it is given; the
// actions behind them belong to the blocks.

#include "editor/editor_extensions.h"
#include "kit/buttons.h"
#include "kit/text_fields.h"

#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace ltt {
class PopoverController;
class DecoratedPopover;
}
namespace ltt::workspace {
class ImageCacheManager;
}

namespace ltt::editor {

struct ControlMetrics {
    static constexpr int kMenuIcon = 16;
    static constexpr int kSeparatorGap = 8;
    static constexpr int kEmojiPickerWidth = 300;
    static constexpr int kEmojiPickerHeight = 250;
    static constexpr int kEmojiButtonMinWidth = 35;
    static constexpr int kLanguageRowHeight = 32;
    static constexpr int kLanguageListWidth = 160;
    static constexpr int kLanguageListMaxHeight = 320;
    static constexpr int kLoadErrorHeight = 52;
};

// ---- code block ------------------------------------------------------------------------------

class CodeLanguageRow : public HoverMenuRow {
    Q_OBJECT
public:
    CodeLanguageRow(bool selected, const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
    [[nodiscard]] bool showsCheckMark() const { return m_selected; }

private:
    bool m_selected;
};

// One row per label; the row at `selectedIndex` (none: -1) is marked with a check.
class CodeLanguageList : public QScrollArea {
    Q_OBJECT
public:
    CodeLanguageList(const QStringList& labels, int selectedIndex, std::function<void(int index)> onSelected,
                     QWidget* parent = nullptr);
    [[nodiscard]] QList<CodeLanguageRow*> rows() const { return m_rows; }
    [[nodiscard]] QSize sizeHint() const override;

private:
    QList<CodeLanguageRow*> m_rows;
};

// ---- callout ---------------------------------------------------------------------------------

// The emoji picker the callout's button opens (300 × 250): the slot of the editor extensions when
// the picker's part has filled it, else a small stand-in of a few emoji.
[[nodiscard]] QWidget* buildEmojiPicker(std::function<void(const EmojiChoice&)> onSelected, std::function<void()> onExit,
                                        QWidget* parent);

// A borderless button showing the emoji; a tap opens the emoji picker to its right, aligned at
// its top; a choice calls `onSelected` with the emoji and the popover's controller.
class CalloutEmojiButton : public FlatTextButton {
    Q_OBJECT
public:
    using Selected = std::function<void(const EmojiChoice& emoji, PopoverController* controller)>;
    CalloutEmojiButton(const QString& emoji, double emojiSize, QSize pickerSize, Selected onSelected,
                       PopoverController* controller, QWidget* parent = nullptr);
    [[nodiscard]] DecoratedPopover* popover() const { return m_popover; }
    [[nodiscard]] PopoverController* controller() const { return m_controller; }

private:
    PopoverController* m_controller;
    DecoratedPopover* m_popover;
};

// ---- image block -----------------------------------------------------------------------------

// The native open-file dialog behind the image upload button, registered in the service registry
// (tests register their own).
class FilePickerService {
public:
    virtual ~FilePickerService() = default;
    // The chosen paths; empty when the dialog is cancelled. Contents are never read here.
    [[nodiscard]] virtual QStringList pickImageFiles(const QStringList& extensions, bool multiple);
};
inline const QStringList kImageUploadExtensions = {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("jpeg"),
                                                   QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};

[[nodiscard]] AppIconButton* ImageCopyButton(std::function<void()> onTap, QWidget* parent = nullptr);
[[nodiscard]] AppIconButton* ImageDeleteButton(std::function<void()> onTap, QWidget* parent = nullptr);
[[nodiscard]] AppIconButton* ImageAlignIconButton(const QString& icon, std::function<void()> onTap, QWidget* parent = nullptr);

// A thin vertical grey line.
class MenuSeparator : public QWidget {
    Q_OBJECT
public:
    explicit MenuSeparator(QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// Left, centre and right buttons between separators; each calls the setter with its name.
class ImageAlignBar : public QWidget {
    Q_OBJECT
public:
    explicit ImageAlignBar(std::function<void(const QString& align)> setAlign, QWidget* parent = nullptr);
};

// The picture placeholder icon and "could not load" text on a rounded box.
class ImageLoadErrorView : public QWidget {
    Q_OBJECT
public:
    explicit ImageLoadErrorView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// Opens the file picker for pictures, several at once, and hands the chosen paths to the callback
// (an empty list when the picker is cancelled).
class ImageUploadButton : public FlatTextButton {
    Q_OBJECT
public:
    explicit ImageUploadButton(std::function<void(const QStringList& paths)> onPicked, QWidget* parent = nullptr);
};

// The cloud library's search field: a search icon before the text, a clear icon while editing.
class CloudSearchField : public SearchBox {
    Q_OBJECT
public:
    CloudSearchField(std::function<void(const QString&)> onChanged, std::function<void(const QString&)> onSubmitted,
                     QWidget* parent = nullptr);
};

enum class CloudImageType { halfScreen };

// A tappable column: the item's picture, cropped to fill, above its name on one line.
class CloudFileTile : public QWidget {
    Q_OBJECT
public:
    CloudFileTile(CloudImageType type, const QString& name, const QString& imageKey,
                  std::shared_ptr<workspace::ImageCacheManager> images, std::function<void()> onTap, QSize cacheSize,
                  QWidget* parent = nullptr);
    [[nodiscard]] QString name() const { return m_name; }

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString m_name;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace ltt::editor
