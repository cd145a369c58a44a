#pragma once

// The feedback page's state holder: the feedback the user has begun and not sent yet. The form
// reads it when it opens and writes every change back, so closing the form without sending
// keeps what was typed for the next opening. Made new for each opening of "/feedback".

#include "core/state_holder.h"
#include "models/value_record.h"

#include <QStringList>

namespace ltt::account {

struct FeedbackState {
    QString title;
    QString content;
    QStringList images; // paths of the picked pictures

    LTT_FIELDS(FeedbackState, title, content, images)
    friend bool operator==(const FeedbackState&, const FeedbackState&) = default;
};

class FeedbackCubit : public StateHolder<FeedbackState> {
    Q_OBJECT
public:
    explicit FeedbackCubit(QObject* parent = nullptr);

    // The route starts the holder when it makes it; there is nothing to load.
    void start() {}

    void titleChanged(const QString& title);
    void contentChanged(const QString& content);
    void imagesChanged(const QStringList& images);
    // After a successful send: no title, no content, no pictures.
    void reset();
};

} // namespace ltt::account
