/*
 * Builds the image form control and keeps its height in step with what it shows. The constructor
 * creates the controller first, then stacks caption, cover type row, strip and error line; the
 * strip is given that controller, so both work on the same images. chooseCoverType passes a new
 * type to the controller, the owner, the selector and the strip. applyHeight then sets the fixed
 * height again, as it does after a changed error text.
 */
#include "publish/image_picker_field.h"

#include "kit/app_text.h"
#include "kit/choice_controls.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {
constexpr int kNoChoicesLower = 40;
constexpr int kErrorLineHeight = 20;
}

ImagePickerField::ImagePickerField(Settings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_coverType(m_settings.coverType)
{
    setObjectName(QStringLiteral("imagePickerField"));
    // Done before the controller is set up, so that it and the strip are given the same services.
    m_settings.services = completeImagePickerServices(std::move(m_settings.services));
    ImagePickerController::Options controller;
    controller.coverType = m_coverType;
    controller.images = m_settings.images;
    controller.maximumCount = m_settings.maximumCount;
    controller.readOnly = m_settings.readOnly;
    controller.signAddresses = m_settings.signAddresses;
    controller.cacheImage = m_settings.services.cacheImage;
    m_controller = new ImagePickerController(std::move(controller), this);

    setFixedWidth(m_settings.width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_settings.title && !m_settings.title->isEmpty()) {
        auto* caption = new QWidget(this);
        caption->setFixedSize(m_settings.labelWidth, kCaptionHeight);
        auto* row = new QHBoxLayout(caption);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        AppText::Options title;
        title.fontSize = 16;
        row->addWidget(new AppText(*m_settings.title, title, caption));
        if (!m_settings.secondaryLabel.isEmpty()) {
            AppText::Options secondary;
            secondary.fontSize = 12;
            secondary.color = appColors().hint;
            row->addWidget(new AppText(m_settings.secondaryLabel, secondary, caption));
        }
        row->addStretch();
        column->addWidget(caption);
    }
    if (!m_settings.coverTypes.empty()) {
        std::vector<CoverTypeChoice> choices;
        for (const CoverTypeOption& option : m_settings.coverTypes)
            choices.push_back({int(coverTypeToWire(option.type)), option.label});
        // The selector deals in plain integers, so types go out as wire values and come back
        // through coverTypeFromWire.
        m_selector = new CoverTypeSelector(std::move(choices), int(coverTypeToWire(m_coverType)), [this](int type) {
            chooseCoverType(coverTypeFromWire(type));
        }, this);
        column->addWidget(m_selector);
    }
    PublishImagePicker::Settings strip;
    strip.tileWidth = m_settings.tileWidth;
    strip.tileHeight = m_settings.tileHeight;
    strip.hideReplace = m_settings.hideReplace;
    strip.custom = m_coverType == CoverType::Custom;
    m_strip = new PublishImagePicker(m_controller, strip, m_settings.actions, m_settings.services, this);
    m_strip->setVisible(m_coverType != CoverType::None);
    column->addWidget(m_strip);
    AppText::Options error;
    error.fontSize = 12;
    error.maxLines = 2;
    error.overflow = TextOverflow::ellipsis;
    error.color = QColor::fromRgba(0xFFF44336); // the publish form controls' error red
    m_error = new AppText(QString(), error, this);
    m_error->setObjectName(QStringLiteral("fieldErrorLine"));
    m_error->hide();
    column->addWidget(m_error);
    column->addStretch();
    applyHeight();
}

void ImagePickerField::setErrorText(const QString& text)
{
    if (text == m_error->text())
        return;
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    applyHeight();
}

QString ImagePickerField::errorText() const
{
    return m_error->text();
}

// With the default sizes, no cover types and an error showing, the sum is 80 + 160 - 40, plus the
// strip's extra, plus 20 for the error line.
void ImagePickerField::applyHeight()
{
    // The strip is taller than its tiles by the remove buttons' overhang and its scrollbar.
    setFixedHeight(fieldHeight() + (m_coverType == CoverType::None ? 0 : PublishImagePicker::kStripExtra)
                   + (m_error && !m_error->text().isEmpty() ? kErrorLineHeight : 0));
}

ImagePickerField::~ImagePickerField()
{
    // The child objects are deleted later, by the base class destructors, so the controller still
    // exists here; releasing it first keeps a finishing fetch from signalling a half-destroyed
    // field.
    m_controller->release();
}

int ImagePickerField::fieldHeight() const
{
    int height = m_settings.baseHeight;
    // A base of 80 and tiles of 160 give 240, or 200 without the cover type row, or 40 when the
    // type is also None.
    if (m_coverType != CoverType::None)
        height += m_settings.tileHeight;
    if (m_settings.coverTypes.empty())
        height -= kNoChoicesLower;
    // A base below 40 with type None and no cover types would give a negative height.
    return std::max(height, 0);
}

void ImagePickerField::chooseCoverType(CoverType type)
{
    m_controller->setCoverType(type);
    // m_coverType changes only after this callback, so inside it coverType() still gives the old
    // type while the controller already has the new one.
    if (m_settings.onCoverTypeChanged)
        m_settings.onCoverTypeChanged(type);
    m_coverType = type;
    if (m_selector)
        m_selector->setCurrent(int(coverTypeToWire(type)));
    m_strip->setCustom(type == CoverType::Custom);
    m_strip->setVisible(type != CoverType::None);
    applyHeight();
}

} // namespace ltt::publish

#include "moc_image_picker_field.cpp"
