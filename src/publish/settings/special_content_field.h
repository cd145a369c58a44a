#pragma once

// The description field of the Douyin, Kuaishou and WeChat Channels panels and the note field
// of the Xiaohongshu panel. Typing after "@" or "#" lists the creator site's users or topics
// under the box once the user has paused for a second; a pick writes the name into the text and
// the picked entry into the pending post. The text itself reaches the pending post when the box
// loses the focus, or at once through the reset button, which puts the workspace view's document
// back as the platform's text. The Xiaohongshu field also inserts stickers.

#include "publish/controls/publish_title_field.h"
#include "publish/model/pending_post_records.h"
#include "publish/settings/content_field_rules.h"
#include "publish/settings/publish_content_state.h"
#include "workspace/view_entity.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QPlainTextEdit;

namespace ltt {
class AppIconButton;
class PlainTextLengthLimit;
}

namespace ltt::publish {

class SuggestionList;

struct SpecialContentFieldSettings {
    ContentFieldPlatform platform = ContentFieldPlatform::douyin;
    PendingPost post;
    workspace::ViewEntity view; // its document is the reset's text
    SendViewUpdate send;
    // None: the creator-site lookups with the cookies of the post's first account.
    std::optional<ContentFieldLookups> lookups;
};

class SpecialContentField : public QWidget {
    Q_OBJECT
public:
    explicit SpecialContentField(SpecialContentFieldSettings settings, QWidget* parent = nullptr);
    ~SpecialContentField() override;

    // The panel hands over the stored pending post after each state; the typed text stays.
    void setPendingPost(const PendingPost& post);

    PublishContentIIState* state() const { return m_state; }
    QPlainTextEdit* textEdit() const { return m_edit; }
    QString text() const;
    int caret() const;
    void setCaret(int caret);
    AppIconButton* resetButton() const { return m_reset; }
    // The Xiaohongshu sticker button; none in the other variants.
    AppIconButton* stickerButton() const { return m_sticker; }
    // The open suggestion list of a kind; none while that kind has no suggestions.
    SuggestionList* suggestionList(SuggestionKind kind) const;

    // A click in a suggestion list.
    void pickSuggestion(SuggestionKind kind, const Json& entry);
    // A sticker of the dialog, at the caret; sent with the text when the box loses the focus.
    void insertSticker(const QString& name);
    // The reset button: completes once the converted document is in the box and sent.
    QCoro::Task<> resetContent();
    // The sticker button: completes when the dialog has closed.
    QCoro::Task<> openStickerDialog();

Q_SIGNALS:
    void resetFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildSuggestionLists();
    void replaceText(const TextWithCaret& written);

    SpecialContentFieldSettings m_settings;
    const ContentFieldVariant& m_variant;
    PublishContentIIState* m_state;
    QPlainTextEdit* m_edit = nullptr;
    AppIconButton* m_reset = nullptr;
    AppIconButton* m_sticker = nullptr;
    QWidget* m_listSlot = nullptr;
    QPointer<SuggestionList> m_topicList;
    QPointer<SuggestionList> m_mentionList;
    bool m_writing = false;
    PlainTextLengthLimit* m_limit = nullptr; // on m_edit
};
using GeneralSpecialContentInput = SpecialContentField;
using XhsContentInput = SpecialContentField;

// The dialog of the Xiaohongshu stickers: 12 columns, 250 high, a click hands the name over.
class XhsStickerGrid : public QWidget {
    Q_OBJECT
public:
    explicit XhsStickerGrid(std::function<void(const QString& name)> onPick, QWidget* parent = nullptr);
    // The cell buttons in sticker order.
    QList<QWidget*> cells() const;

private:
    std::function<void(const QString&)> m_onPick;
};

} // namespace ltt::publish
