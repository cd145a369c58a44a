#pragma once

// The form control with which a settings panel (and the publish page's cover panel) edits the
// images of a post: an optional caption, an optional row of cover types and the strip of image
// tiles. It keeps the images in its ImagePickerController and reports every change to its
// owner, who stores it and answers the id of an added image.

#include "publish/publish_image_picker.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace ltt {
class AppText;
class CoverTypeSelector;
}

namespace ltt::publish {

struct CoverTypeOption {
    CoverType type = CoverType::Single;
    QString label;
};

struct ImagePickerFieldSettings {
    CoverType coverType = CoverType::Single;
    std::optional<QString> title;
    QString secondaryLabel;
    int width = 400;
    int labelWidth = 80;
    int tileWidth = 120;
    int tileHeight = 160;
    int maximumCount = 5;
    std::vector<CoverTypeOption> coverTypes;
    std::vector<ImageEntry> images;
    int baseHeight = 80;
    ImagePickerActions actions;
    std::function<void(CoverType)> onCoverTypeChanged;
    bool hideReplace = false;
    bool readOnly = false;
    bool signAddresses = true;
    ImagePickerServices services;
};

class ImagePickerField : public QWidget {
    Q_OBJECT
public:
    using Settings = ImagePickerFieldSettings;
    static constexpr int kCaptionHeight = 40;

    explicit ImagePickerField(Settings settings, QWidget* parent = nullptr);
    ~ImagePickerField() override;

    CoverType coverType() const { return m_coverType; }
    ImagePickerController* controller() const { return m_controller; }
    PublishImagePicker* strip() const { return m_strip; }
    CoverTypeSelector* selector() const { return m_selector; }
    // The height the field asks for: base height, plus the tile height unless None, less the
    // row of cover types when there is none.
    int fieldHeight() const;

    // As a click on a cover type's radio.
    void chooseCoverType(CoverType type);
    // Why the last validation refused the pictures, in red under the strip; an empty text takes it away.
    void setErrorText(const QString& text);
    QString errorText() const;

private:
    void applyHeight();

    Settings m_settings;
    CoverType m_coverType;
    ImagePickerController* m_controller;
    PublishImagePicker* m_strip;
    CoverTypeSelector* m_selector = nullptr;
    AppText* m_error = nullptr;
};

using CoverTile = ImagePickerField;
using GeneralCoverImagesInput = ImagePickerField;

} // namespace ltt::publish
