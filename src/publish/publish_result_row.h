#pragma once

// One account's line in a publish job's side panel: the avatar with the platform's logo on its
// corner, the account's name and whether the post went out.

#include <QString>
#include <QWidget>

class QLabel;

namespace ltt {
class AppText;
class NetworkAvatar;
} // namespace ltt

namespace ltt::publish {

// One entry of a job's progress data, as the history page prepared it.
struct PublishResultEntry {
    QString logoAsset;        // the platform's logo; empty when the platform has none
    QString platformAvatar;   // "platform_avatar"
    QString platformUsername; // "platform_username"
    QString status;           // "success", or anything else for a failure ("pending" included)
    QString response;         // the platform's answer, shown as the failure's tooltip
    friend bool operator==(const PublishResultEntry&, const PublishResultEntry&) = default;
};

class PublishResultRow : public QWidget {
    Q_OBJECT
public:
    explicit PublishResultRow(PublishResultEntry entry, QWidget* parent = nullptr);

    const PublishResultEntry& entry() const { return m_entry; }
    bool succeeded() const;
    AppText* resultText() const { return m_result; }
    NetworkAvatar* avatar() const { return m_avatar; }

private:
    PublishResultEntry m_entry;
    NetworkAvatar* m_avatar;
    AppText* m_result;
};

} // namespace ltt::publish
