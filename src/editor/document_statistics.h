#pragma once

// The statistics line of the article toolbar: the document's character and picture counts,
// recounted after every transaction.

#include "kit/pressable_widget.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace ltt::editor {

class Document;
class EditorState;

// Below 10000 the digits; from 10000 on the count in 万 with one decimal ("1.2万").
[[nodiscard]] QString formatCount(qint64 count);
// The code points of the top-level blocks' texts joined without separator and trimmed.
[[nodiscard]] int documentCharacterCount(const Document& document);
// The top-level "image" blocks whose "url" is a non-empty text.
[[nodiscard]] int documentImageCount(const Document& document);

// "N字 · [photo] M" with the picture tooltip; the counts are the host's.
class DocumentStatsLine : public QWidget {
    Q_OBJECT
public:
    explicit DocumentStatsLine(QWidget* parent = nullptr);
    void setCounts(int characters, int images);
    [[nodiscard]] QString characterText() const;
    [[nodiscard]] QString imageText() const;
    [[nodiscard]] QString imageTooltip() const;
    [[nodiscard]] QWidget* imagePart() const { return m_imagePart; }

private:
    void restyle();

    QLabel* m_characters = nullptr;
    QWidget* m_dot = nullptr;
    QWidget* m_imagePart = nullptr;
    QLabel* m_photo = nullptr;
    QLabel* m_images = nullptr;
    int m_imageCount = 0;
};

// The line over an editor state: counts when first shown and after every transaction, and
// stops listening when it goes away.
class DocumentStatsBadge : public QWidget {
    Q_OBJECT
public:
    explicit DocumentStatsBadge(EditorState& state, QWidget* parent = nullptr);
    [[nodiscard]] DocumentStatsLine* line() const { return m_line; }
    [[nodiscard]] int characterCount() const { return m_characters; }
    [[nodiscard]] int imageCount() const { return m_images; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void recount();

    QPointer<EditorState> m_state;
    DocumentStatsLine* m_line;
    int m_characters = 0;
    int m_images = 0;
    bool m_counted = false;
};

// Builds its content from whether the pointer is over it and reports taps anywhere on it,
// transparent parts included.
class HoverTapBuilder : public PressableWidget {
public:
    using Builder = std::function<QWidget*(bool hovering, QWidget* parent)>;
    HoverTapBuilder(Builder builder, std::function<void()> onTap, QWidget* parent = nullptr);
    [[nodiscard]] QWidget* content() const { return m_content; }

protected:
    void hoverChanged() override;
    void onTap() override;

private:
    void rebuild();

    Builder m_builder;
    std::function<void()> m_onTap;
    QWidget* m_content = nullptr;
};

} // namespace ltt::editor
