/*
 * Builds a page of two sections, the data folder's location and the size of the image cache, with
 * a divider between them. Each section makes its own cubit from a copy of the folder source, draws
 * what the cubit's state holds, and closes the cubit when it is destroyed. The location section
 * stays empty until a state carries a path and then builds its row once. The cache section builds
 * all its widgets up front and switches between a spinner and the size.
 */
#include "settings/files_page.h"

#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"
#include "kit/toasts.h"
#include "settings/image_cache_folder.h"
#include "settings/settings_image_cache_cubit.h"
#include "settings/settings_location_cubit.h"
#include "settings/settings_metrics.h"
#include "settings/settings_page_scroll.h"
#include "settings/url_opener.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ltt::settings {

using M = SettingsMetrics;

namespace {

class HorizontalDivider : public QWidget {
public:
    explicit HorizontalDivider(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        // The colour is looked up at paint time, so a theme change needs only a repaint.
        onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), appColors().divider); }
};

// Sets no colour: callers that want another one than the default apply it themselves and again on
// every theme change.
AppText* text(const QString& content, double size, int weight, TextOverflow overflow, QWidget* parent)
{
    AppText::Options look;
    look.fontSize = size;
    look.fontWeight = weight;
    look.overflow = overflow;
    return new AppText(content, look, parent);
}

} // namespace

DataPathLabel::DataPathLabel(QString path, QWidget* parent) : PressableWidget(parent), m_path(std::move(path))
{
    setObjectName(QStringLiteral("DataPathLabel"));
    setFixedHeight(M::kPathHeight);
    setClickCursor(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(0);
    m_text = text(m_path, M::kPathSize, 400, TextOverflow::ellipsis, this);
    m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without stretch here, and with the stretch at the end of the row, the hint sits right behind
    // the path instead of at the far edge.
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    m_hint = new QWidget(this);
    auto* hintBox = new QHBoxLayout(m_hint);
    hintBox->setContentsMargins(5, 0, 0, 0);
    AppText* copy = text(translate(QStringLiteral("settings.files.copy")), M::kPathSize, 400, TextOverflow::clip, m_hint);
    const auto paint = [copy] { copy->setColor(applicationTheme().primaryColor); };
    paint();
    onThemeChanged(copy, paint);
    hintBox->addWidget(copy);
    // The fixed policy holds the hint at its preferred width, which leaves the path as the part
    // that can shrink and be elided.
    m_hint->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // A hidden widget takes no room in the layout, so the path has the full width until the
    // pointer is over the label.
    m_hint->hide();
    row->addWidget(m_hint, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

bool DataPathLabel::showsCopyHint() const
{
    // isHidden() tells only whether the hint itself was hidden; isVisible() would also be false
    // whenever a parent is not on show.
    return !m_hint->isHidden();
}

void DataPathLabel::hoverChanged()
{
    m_hint->setVisible(isHovered());
}

void DataPathLabel::onTap()
{
    // Copies the stored path, which stays whole even when the label shows it elided.
    QGuiApplication::clipboard()->setText(m_path);
    showSuccessToast(this, translate(QStringLiteral("settings.files.pathCopiedSnackbar")));
}

SettingsLocationSection::SettingsLocationSection(DataFolderSource dataFolder, QWidget* parent)
    : QWidget(parent), m_cubit(std::make_shared<SettingsLocationCubit>(std::move(dataFolder)))
{
    // This layout has to exist before the first showPath(), which adds its row through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_cubit->subscribe(this, [this](const SettingsLocationState& state) {
        if (state.path)
            showPath(*state.path);
    });
    // The path may already be in the state before the subscription begins, so the state is read
    // once by hand. If both ways deliver it, showPath() ignores the second call.
    if (m_cubit->state().path)
        showPath(*m_cubit->state().path);
}

SettingsLocationSection::~SettingsLocationSection()
{
    // The cubit is held by a shared pointer, so dropping this reference need not end it; it is
    // closed explicitly.
    m_cubit->close();
}

void SettingsLocationSection::showPath(const QString& path)
{
    // The first path wins. Without this check every further state with a path would add another
    // row below the first.
    if (m_pathLabel)
        return;
    auto* row = new QWidget(this);
    auto* halves = new QHBoxLayout(row);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);

    auto* left = new QVBoxLayout();
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(5);
    auto* title = text(translate(QStringLiteral("settings.files.defaultLocation")), M::kSectionTitleSize, 500,
                       TextOverflow::visible, row);
    auto* titleBox = new QHBoxLayout();
    titleBox->setContentsMargins(5, 0, 5, 0);
    titleBox->addWidget(title);
    left->addLayout(titleBox);
    m_pathLabel = new DataPathLabel(path, row);
    left->addWidget(m_pathLabel);
    // Both halves get a stretch of 1 and share the width evenly; the stretch inside the right half
    // then moves the button to its far end.
    halves->addLayout(left, 1);

    auto* right = new QHBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addStretch(1);
    right->addSpacing(10);
    AppIconButton::Options look;
    look.tooltip = translate(QStringLiteral("settings.files.openCurrentDataFolder"));
    look.iconSize = 20;
    // The path is captured by value because the parameter is a reference that may not outlive this
    // call, while the button can be tapped much later. A missing folder, or a path that names a
    // file, makes the tap do nothing.
    m_openFolder = new AppIconButton(
        M::kOpenFolderButton, QStringLiteral("assets/icons/32x/open_folder.svg"),
        [path] {
            // Only a folder that is there is handed to the file manager.
            if (QFileInfo(path).isDir())
                openUrl(QUrl::fromLocalFile(path));
        },
        look, row);
    right->addWidget(m_openFolder, 0, Qt::AlignVCenter);
    right->addSpacing(M::kOpenFolderGapAfter);
    halves->addLayout(right, 1);
    layout()->addWidget(row);
}

SettingsImageCacheSection::SettingsImageCacheSection(DataFolderSource dataFolder, int firstMeasureDelayMs, QWidget* parent)
    : QWidget(parent), m_cubit(std::make_shared<SettingsImageCacheCubit>(std::move(dataFolder), firstMeasureDelayMs))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new QVBoxLayout();
    column->setContentsMargins(5, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(text(translate(QStringLiteral("settings.files.cache")), 14, 500, TextOverflow::ellipsis, this));
    column->addSpacing(6);
    auto* sizeLine = new QWidget(this);
    // The line's height is fixed, and the spinner is just as high, so switching between spinner
    // and text does not shift the description below.
    sizeLine->setFixedHeight(M::kCacheSizeLine);
    auto* sizeRow = new QHBoxLayout(sizeLine);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    // Starts empty; the text is filled in by the show step below once a size is known.
    m_size = text(QString(), M::kCacheSizeText, 500, TextOverflow::ellipsis, sizeLine);
    sizeRow->addWidget(m_size, 1);
    m_spinner = new Spinner(M::kCacheSizeLine, 2, std::nullopt, sizeLine);
    m_spinner->setFixedSize(M::kCacheSizeLine, M::kCacheSizeLine);
    sizeRow->addWidget(m_spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    sizeRow->addStretch(0);
    column->addWidget(sizeLine);
    column->addSpacing(6);
    AppText* description = text(translate(QStringLiteral("settings.files.cacheDesc")), 10, 400, TextOverflow::ellipsis, this);
    const auto paint = [description] { description->setColor(applicationTheme().hintColor); };
    paint();
    onThemeChanged(description, paint);
    auto* descriptionBox = new QVBoxLayout();
    descriptionBox->setContentsMargins(0, 0, 0, 4);
    descriptionBox->addWidget(description);
    column->addLayout(descriptionBox);
    row->addLayout(column, 1);

    AppButton::Options look;
    look.text = translate(QStringLiteral("settings.files.cacheClear"));
    look.width = M::kClearButtonWidth;
    look.mainAxisMin = false;
    // Without a size on show the button does nothing (the holder ignores it).
    auto* clear = new AppButton(ButtonSize::small, ButtonType::outline, look, this);
    // The result is dropped on purpose of the call's form: this section takes what it displays
    // from the cubit's state alone.
    clear->setOnTap([this] { (void)m_cubit->clear(); });
    m_clear = clear;
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    row->addSpacing(M::kClearGapAfter);

    // Exactly one of the two is on show: the text when the state has a size, the spinner when it
    // has none. A size of 0 still counts as a size, so an empty cache shows a formatted zero and
    // not the spinner.
    const auto show = [this](const SettingsImageCacheState& state) {
        m_size->setVisible(state.size.has_value());
        m_spinner->setVisible(!state.size.has_value());
        if (state.size)
            m_size->setText(formatByteSize(*state.size));
    };
    // Applying the current state by hand settles the widgets at once; until a first call, neither
    // the size text nor the spinner has been hidden.
    show(m_cubit->state());
    m_cubit->subscribe(this, show);
}

SettingsImageCacheSection::~SettingsImageCacheSection()
{
    m_cubit->close();
}

FilesPage::FilesPage(DataFolderSource dataFolder, int firstMeasureDelayMs, QWidget* parent) : QWidget(parent)
{
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The source is copied into this section and not moved, because the image cache section below
    // needs it as well.
    m_location = new SettingsLocationSection(dataFolder, content);
    column->addWidget(m_location);
    column->addSpacing(14);
    column->addWidget(new HorizontalDivider(content));
    column->addSpacing(14);
    m_imageCache = new SettingsImageCacheSection(dataFolder, firstMeasureDelayMs, content);
    column->addWidget(m_imageCache);
    // The stretch takes up spare height, which keeps both sections at the top of a tall page.
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content was made without a parent and is handed to the scroll area only now, when it is
    // complete.
    outer->addWidget(new SettingsPageScroll(content, this));
}

} // namespace ltt::settings

#include "moc_files_page.cpp"
