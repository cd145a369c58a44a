#pragma once

// The images a settings panel shows for a pending post (its cover, its cover set, the pictures
// of an image post) are media rows of that post on the back end. Every panel edits them with
// the same three requests of its platform word; after each the publish holder reloads the post,
// so the panel is rebuilt from the media the back end now holds.

#include "publish/model/pending_post_records.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ltt::publish {

class PublishIIBloc;

// One image as a panel holds it: the media id on the back end (empty until a row exists) and
// the picture's address.
struct ImageEntry {
    QString id;
    QString url;
    LTT_FIELDS(ImageEntry, id, url)
    friend bool operator==(const ImageEntry&, const ImageEntry&) = default;
};
using CoverSlot = ImageEntry;

// A freshly uploaded or chosen picture: its object key in the user's cloud space (what the back
// end stores as the media URL) and its address for showing it.
struct PickedImage {
    QString key;
    QString url;
    LTT_FIELDS(PickedImage, key, url)
    friend bool operator==(const PickedImage&, const PickedImage&) = default;
};
using ImageUpload = PickedImage;

// How the members of one platform word differ.
struct PendingPostMediaRules {
    enum class MissingReplaceId {
        emptyText, // the replaced tile had no row: "id" is ""
        null,      // the same, sent as a JSON null
        required,  // nothing is sent without the replaced row
    };
    const char* word;
    bool reloadAfterFailedReplace;
    MissingReplaceId missingReplaceId;
    bool deleteNeedsMediaList; // no request for a post whose media list is absent
    bool reloadAfterFailedDelete;
    bool addsMediaType;        // "media_type": "image" in the add body
};
[[nodiscard]] const PendingPostMediaRules& pendingPostMediaRules(const PendingPost& post);

class PendingPostMediaOperations {
public:
    // `reload` asks the publish holder for the post afresh; the holder's updateViewGeneric with
    // an empty change map when none.
    PendingPostMediaOperations(PendingPost post, std::shared_ptr<PublishIIBloc> bloc);
    PendingPostMediaOperations(PendingPost post, std::function<void(const PendingPost&)> reload);

    // The new row's id; "" when the back end refused (then nothing is reloaded). The index of
    // the tile is the caller's; it is not sent.
    [[nodiscard]] QCoro::Task<QString> addMedia(int index, PickedImage image) const;
    // Whether the back end took the new picture; false when refused or when nothing could be sent.
    [[nodiscard]] QCoro::Task<bool> replaceMedia(int index, PickedImage image, std::optional<ImageEntry> replaced) const;
    [[nodiscard]] QCoro::Task<void> deleteMedia(int index, std::optional<ImageEntry> entry) const;

    const PendingPost& post() const { return m_post; }

private:
    void reload() const;

    PendingPost m_post;
    std::function<void(const PendingPost&)> m_reload;
};

} // namespace ltt::publish
