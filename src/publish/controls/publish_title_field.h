#pragma once

// The title of a pending post. The field sends its changes itself, as view updates of the
// publish page's state holder: the typed title when the input loses the focus (only when it
// differs from the last one sent), the workspace view's name on reset.

#include "publish/model/pending_post_records.h"

#include <QWidget>

#include <functional>

namespace ltt {
class AppText;
class InputLengthLimit;
class KitTextField;
}

namespace ltt::publish {

class PublishIIBloc;

// A view update: the pending post and the changed fields under their data keys.
using SendViewUpdate = std::function<void(const PendingPost& post, const Json& data)>;
[[nodiscard]] SendViewUpdate sendToPublishBloc(PublishIIBloc* bloc);

struct PublishTitleFieldSettings {
    PendingPost post;
    QString viewName; // the workspace view's name, the reset value
    QString hint;
    int maxLength = 30;
    bool required = false;
    SendViewUpdate send;
};

class PublishTitleField : public QWidget {
    Q_OBJECT
public:
    explicit PublishTitleField(PublishTitleFieldSettings settings, QWidget* parent = nullptr);
    // The owner hands over the pending post after each state; another post resets the text, a
    // stored change of the same one keeps what is typed (the stored name may be older).
    void setPendingPost(const PendingPost& post);
    QString text() const;
    QString lastSentTitle() const { return m_lastSent; }
    KitTextField* input() const { return m_input; }
    QWidget* resetButton() const { return m_reset; }
    bool showsRequiredMark() const { return m_required != nullptr; }
    // Why the last validation refused the title: the box in red and the text under it; an empty
    // text takes both away.
    void setErrorText(const QString& text);
    QString errorText() const;

private:
    PublishTitleFieldSettings m_settings;
    QString m_lastSent;
    KitTextField* m_input;
    InputLengthLimit* m_limit; // on m_input's line edit
    AppText* m_error;
    QWidget* m_reset;
    QWidget* m_required = nullptr;
};
using GeneralTitleInput = PublishTitleField;

} // namespace ltt::publish
