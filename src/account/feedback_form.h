#pragma once

// The new-feedback form, shown in a dialog from the feedback page: a title, the content, and
// pictures when the cloud storage can take them. What is typed lives in the page's
// FeedbackCubit, so cancelling keeps it for the next opening; sending refuses blank content,
// uploads the pictures, sends the feedback and, once accepted, empties the holder.

#include "account/feedback_service.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QHBoxLayout;
class QPlainTextEdit;

namespace ltt {
class AppButton;
class AppText;
class KitTextField;
} // namespace ltt

namespace ltt::account {

class FeedbackCubit;

class FeedbackForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContent = 1000;

    FeedbackForm(std::shared_ptr<FeedbackCubit> cubit, FeedbackService service = {}, QWidget* parent = nullptr);

    KitTextField* titleField() const { return m_title; }
    QPlainTextEdit* contentField() const { return m_content; }
    // The picture row; none while no uploader is installed.
    QWidget* pictureField() const { return m_pictures; }
    const QStringList& images() const { return m_images; }
    AppButton* sendButton() const { return m_send; }
    AppButton* cancelButton() const { return m_cancel; }

    void send();
    void cancel();
    // Adds pictures as the file dialog would (at most six in all).
    void addPictures(const QStringList& paths);
    void removePicture(int index);

Q_SIGNALS:
    // The back end took the feedback.
    void sent();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> upload(QString title, QString content, QStringList images);
    void rebuildPictures();
    void pickPictures();
    void closeForm();

    std::shared_ptr<FeedbackCubit> m_cubit;
    FeedbackService m_service;
    KitTextField* m_title;
    QPlainTextEdit* m_content;
    AppText* m_counter;
    QWidget* m_pictures = nullptr;
    QHBoxLayout* m_pictureRow = nullptr;
    QStringList m_images;
    AppButton* m_cancel;
    AppButton* m_send;
    bool m_sending = false;
};

} // namespace ltt::account
