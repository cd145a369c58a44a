/*
 * Builds the part of the publish page that edits a view's own cover and media, and sends each
 * cover change to the back end. CoverMediaSection picks a panel by view type, and the panel
 * connects its picker's callbacks to copies of one ViewMediaRequests. Its requests all pass
 * through post, which asks the view list to reload the view on success. The reloaded view comes
 * back through showStoredView, which either updates the panel in place or returns false to have
 * the section made anew. installCoverMediaSection puts both steps into the page's slots.
 */
#include "publish/page/cover_media_section.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "editor/video_content_editor.h"
#include "kit/app_text.h"
#include "kit/decorations.h"
#include "kit/hover_tooltip.h"
#include "kit/svg_icon.h"
#include "kit/theme.h"
#include "publish/page/publish_content_panel.h"
#include "publish/page/work_title_field.h"
#include "workspace/cloud_storage_service.h"
#include "workspace/view_list_bloc.h"
#include "workspace/views_event.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ltt::publish {

namespace {

const QString kSectionTag = QStringLiteral("[CoverMediaSection] ");

struct CoverMediaMetrics {
    static constexpr int kPadding = 16;
    static constexpr int kGap = 12;
    static constexpr double kFrameRadius = 8;
    static constexpr int kInfoIcon = 14;
    static constexpr int kCaptionHeight = 28;
};

// A caption with an information mark whose tooltip explains the setting.
QWidget* captionWithInfo(const QString& caption, const QString& info, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setFixedHeight(CoverMediaMetrics::kCaptionHeight);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    AppTextOptions text;
    text.fontSize = 16;
    text.fontWeight = 500;
    line->addWidget(new AppText(caption, text, row));
    auto* icon = new SvgIcon(QStringLiteral("assets/icons/image_picker/info.svg"), CoverMediaMetrics::kInfoIcon,
                             appColors().hint, IconBlendMode::srcIn, row);
    icon->setObjectName(QStringLiteral("coverMediaInfo"));
    // Only the icon carries the tooltip; the caption text beside it doesn't react.
    HoverTooltip::attach(icon, info);
    line->addWidget(icon);
    line->addStretch();
    return row;
}

// The decorative frame of both panels: a rounded outline on the card colour.
void paintPanelFrame(QWidget* panel)
{
    // Painting on a widget is allowed only during its paint event, so this must be called from the
    // panel's paintEvent.
    QPainter p(panel);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // Half a pixel inwards puts the 1-wide pen on whole pixels and inside the widget: on a panel
    // 400 wide the path runs from 0.5 to 399.5.
    frame.addRoundedRect(QRectF(panel->rect()).adjusted(0.5, 0.5, -0.5, -0.5), CoverMediaMetrics::kFrameRadius,
                         CoverMediaMetrics::kFrameRadius);
    // Filled before the outline is drawn; the other way round the card colour would cover the
    // inner half of the line.
    p.fillPath(frame, appColors().card);
    p.setPen(QPen(appColors().border, 1, Qt::DashLine));
    p.drawPath(frame);
}

// The first entry of the type in list order, as a copy. A view without a media list and one
// without a match both give none.
std::optional<workspace::ViewMedia> firstMediaOf(const workspace::ViewEntity& view, QLatin1String type)
{
    if (!view.viewMedia)
        return std::nullopt;
    for (const workspace::ViewMedia& media : *view.viewMedia)
        if (media.mediaType == type)
            return media;
    return std::nullopt;
}

CoverMediaSectionOptions& defaultSectionOptions()
{
    // Built on the first call and kept from then on, so installing and each later section share
    // the same object.
    static CoverMediaSectionOptions options;
    return options;
}

} // namespace

// Keeps the order of the media list and leaves out other types; a view without a list gives no
// images.
std::vector<ImageEntry> viewImages(const workspace::ViewEntity& view)
{
    std::vector<ImageEntry> images;
    if (!view.viewMedia)
        return images;
    for (const workspace::ViewMedia& media : *view.viewMedia)
        if (media.mediaType == QLatin1String("image"))
            images.push_back({media.id, media.mediaURL});
    return images;
}

// Owns a copy of the view and a share of the list, so it can be copied into callbacks that run
// long after the panel's constructor.
ViewMediaRequests::ViewMediaRequests(workspace::ViewEntity view, std::shared_ptr<workspace::ViewListBloc> views)
    : m_view(std::move(view)), m_views(std::move(views))
{
}

// The common way of all four requests: sends the body, logs a refusal, and on success queues a
// reload of the view. The answer goes back to the caller in both cases.
QCoro::Task<Result<ApiResponse>> ViewMediaRequests::post(QString path, Json body) const
{
    // Copied into the coroutine before the first wait. After it `this` isn't used, so the request
    // object may be gone when the answer arrives.
    const workspace::ViewEntity view = m_view;
    const std::shared_ptr<workspace::ViewListBloc> views = m_views;
    auto posting = apiClient().post(path, std::move(body));
    Result<ApiResponse> answer = co_await std::move(posting);
    if (!answer.ok()) {
        // The stored view stays as it was; nothing is shown.
        logError(kSectionTag + QStringLiteral("%1 refused for %2").arg(path, view.logLabel()), answer.error().message);
        co_return answer;
    }
    // The list is optional and may have been closed while the request was under way. The event
    // carries the view as it was when this object was made, not the changed one.
    if (views && !views->isClosed())
        views->add(workspace::views_event::RefreshView {view});
    co_return answer;
}

QCoro::Task<bool> ViewMediaRequests::setCoverType(CoverType type) const
{
    Json body {{"view_id", toStd(m_view.id)}, {"cover_type", coverTypeToWire(type)}};
    auto request = post(QStringLiteral("/api/v1/update-workspace-view"), std::move(body));
    const Result<ApiResponse> answer = co_await std::move(request);
    co_return answer.ok();
}

// Adds one image and reads the id of the new row from the answer. None can also mean that the back
// end took the image but sent no usable id; the reload has been queued by then.
QCoro::Task<std::optional<QString>> ViewMediaRequests::addImage(QString url, std::optional<int> sortOrder) const
{
    Json body = Json::object();
    // Both branches write the same two keys and differ only in the order of insertion.
    if (sortOrder) {
        body["view_id"] = toStd(m_view.id);
        body["user_workspace_id"] = toStd(m_view.userWorkspaceID);
    } else {
        body["user_workspace_id"] = toStd(m_view.userWorkspaceID);
        body["view_id"] = toStd(m_view.id);
    }
    // The address goes out as a list of one here, while replaceImage sends it as a plain string.
    body["media_url"] = Json::array({toStd(url)});
    // Without a position the key is left out, not sent as null.
    if (sortOrder)
        body["sort_order"] = *sortOrder;
    auto request = post(QStringLiteral("/api/v1/user-workspace-view-add-media"), std::move(body));
    const Result<ApiResponse> answer = co_await std::move(request);
    if (!answer.ok())
        co_return std::nullopt;
    const Json& data = answer.value().data;
    // The answer must be a list whose first element is an object; the check comes before front(),
    // which needs a non-empty list.
    if (!data.is_array() || data.empty() || !data.front().is_object())
        co_return std::nullopt;
    // A missing id becomes a null value here, passes neither test below and ends in none.
    const Json& id = data.front().value("id", Json());
    if (id.is_string())
        co_return QString::fromStdString(id.get<std::string>());
    // The id may come as text or as a whole number: "42" and 42 both give "42".
    if (id.is_number_integer())
        co_return QString::number(id.get<qint64>());
    co_return std::nullopt;
}

QCoro::Task<bool> ViewMediaRequests::replaceImage(std::optional<QString> id, QString url, std::optional<int> sortOrder) const
{
    // The id is sent in any case, as null when there is none, whereas the position is left out.
    // Filling place 2 without an old image sends a null id and sort_order 2.
    Json body {{"id", id ? Json(toStd(*id)) : Json(nullptr)}, {"media_url", toStd(url)}};
    if (sortOrder)
        body["sort_order"] = *sortOrder;
    auto request = post(QStringLiteral("/api/v1/user-workspace-view-update-media"), std::move(body));
    const Result<ApiResponse> answer = co_await std::move(request);
    co_return answer.ok();
}

QCoro::Task<bool> ViewMediaRequests::removeImage(QString id) const
{
    // The row's id alone names the image; the view isn't part of the body.
    auto request = post(QStringLiteral("/api/v1/user-workspace-view-del-media"), Json {{"id", toStd(id)}});
    const Result<ApiResponse> answer = co_await std::move(request);
    co_return answer.ok();
}

// Sets up the picker for an article's common cover. Each callback holds its own copy of the
// requests, and the picker's index is passed on as the stored position.
ArticleCoverPanel::ArticleCoverPanel(workspace::ViewEntity view, CoverMediaSectionOptions options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("articleCoverPanel"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    const int pad = CoverMediaMetrics::kPadding;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(CoverMediaMetrics::kGap);
    column->addWidget(captionWithInfo(QStringLiteral("作品封面"), QStringLiteral("通用的作品封面，每个平台根据各自封面数量进行匹配"), this));

    const ViewMediaRequests requests(view, options.views);
    ImagePickerField::Settings picker;
    picker.coverType = coverTypeFromWire(view.coverType);
    picker.coverTypes = {{CoverType::Single, QStringLiteral("单图")},
                         {CoverType::Triple, QStringLiteral("三图")},
                         {CoverType::None, QStringLiteral("不设置封面")}};
    picker.images = viewImages(view);
    picker.width = kPickerWidth;
    // Three tiles of 133 come to 399, just within the picker's width of 400.
    picker.tileWidth = kTileWidth;
    picker.tileHeight = kTileHeight;
    picker.baseHeight = kBaseHeight;
    picker.maximumCount = kCustomCount;
    picker.services = std::move(options.services);
    // Nobody waits for this task: a QCoro task starts when called, so the request goes out and its
    // result is dropped. A refusal shows up only in the log.
    picker.onCoverTypeChanged = [requests](CoverType type) { (void)requests.setCoverType(type); };
    // The captures of a coroutine lambda live in the lambda object, not in the coroutine.
    // `requests` is therefore used only before the first wait, and the same goes for the callbacks
    // below.
    picker.actions.onAdd = [requests](int index, PickedImage image) -> QCoro::Task<std::optional<QString>> {
        auto add = requests.addImage(image.url, index);
        co_return co_await add;
    };
    picker.actions.onReplace = [requests](int index, PickedImage image, std::optional<ImageEntry> old) -> QCoro::Task<void> {
        // A place that held no image gives no id, which replaceImage sends as null.
        auto replace = requests.replaceImage(old ? std::optional<QString>(old->id) : std::nullopt, image.url, index);
        co_await replace;
    };
    picker.actions.onRemove = [requests](std::optional<ImageEntry> entry) -> QCoro::Task<void> {
        // Clearing a place that holds no stored image sends nothing.
        if (!entry)
            co_return;
        auto remove = requests.removeImage(entry->id);
        co_await remove;
    };
    m_picker = new ImagePickerField(std::move(picker), this);
    column->addWidget(m_picker);
    // The picker plus the padding on both sides: 400 + 2 * 16 = 432.
    setFixedWidth(kPickerWidth + 2 * pad);
}

void ArticleCoverPanel::paintEvent(QPaintEvent*)
{
    paintPanelFrame(this);
}

// Stacks title, description and cover, divided by dashed lines. The caller's video cover options
// are the base: the panel overwrites the video, cover, title and callbacks, and fills in services
// and upload only where they are missing.
VideoMediaPanel::VideoMediaPanel(editor::EditorState& state, workspace::ViewEntity view, CoverMediaSectionOptions options,
                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("videoMediaPanel"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    const int pad = CoverMediaMetrics::kPadding;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(CoverMediaMetrics::kGap);

    column->addWidget(captionWithInfo(QStringLiteral("作品标题"), QStringLiteral("这是可选的属性，部分平台支持显示标题"), this));
    WorkTitleField::Options title;
    title.maxLength = 30;
    title.fontSize = 16;
    // Here the title is optional: clearing it renames the view to an empty name.
    title.blank = workspace::ViewTitleCommitter::BlankTitle::accepted;
    m_title = new WorkTitleField(view, options.views, options.documents, title, this);
    column->addWidget(m_title);
    column->addWidget(new DashedLine(std::nullopt, 1, 5, 3, this));

    column->addWidget(captionWithInfo(QStringLiteral("作品描述"),
                                      QStringLiteral("1.这是通用的作品描述，大部分视频平台都需要。\n2.请确保描述与标题内容不同。"), this));
    m_description = new editor::VideoContentEditor(state, options.editor, this);
    m_description->setFixedHeight(kDescriptionHeight);
    column->addWidget(m_description);
    column->addWidget(new DashedLine(std::nullopt, 1, 5, 3, this));

    column->addWidget(captionWithInfo(QStringLiteral("作品封面"),
                                      QStringLiteral("1.上传视频后，系统会自动截取首帧作为默认封面。\n"
                                                     "2.你可以手动截取新的封面或上传本地图片进行替换。\n"
                                                     "3.如果已有封面，重新上传视频时不会覆盖原来的封面。"),
                                      this));
    const ViewMediaRequests requests(view, options.views);
    VideoCoverEditor::Options cover = std::move(options.videoCover);
    const auto video = firstMediaOf(view, QLatin1String("video"));
    cover.videoPath = video ? video->mediaURL : QString();
    // Kept for showStoredView, which tells by this path whether a stored view still has the same
    // video. A view without a video keeps an empty path.
    m_videoPath = cover.videoPath;
    const auto image = firstMediaOf(view, QLatin1String("image"));
    cover.cover = image ? std::optional<CoverSlot>(CoverSlot {image->id, image->mediaURL}) : std::nullopt;
    cover.title = QString();
    cover.baseHeight = 40;
    // The general services step in only when both file functions are missing; if the caller set
    // even one, its services are kept as they are.
    if (!cover.services.pickFiles && !cover.services.uploadLocalFile)
        cover.services = std::move(options.services);
    // Asks whether the service is registered before fetching it; if it isn't, upload stays empty.
    if (!cover.upload && ServiceRegistry::instance().isRegistered<workspace::CloudStorageService>())
        cover.upload = uploadNamedBytes(ServiceRegistry::instance().get<workspace::CloudStorageService>());
    // None when refused: the field then keeps what it had and says so.
    cover.onAdd = [requests](QString, QString url) -> QCoro::Task<std::optional<QString>> {
        auto add = requests.addImage(url, std::nullopt);
        const std::optional<QString> id = co_await std::move(add);
        co_return id;
    };
    // The field's own current cover is what is replaced or removed; none sends nothing.
    cover.onReplace = [requests](QString, QString url, CoverSlot old) -> QCoro::Task<bool> {
        // Without an id there is no stored row to replace, so it reports failure and sends no
        // request.
        if (old.id.isEmpty())
            co_return false;
        auto replace = requests.replaceImage(old.id, url, std::nullopt);
        const bool replaced = co_await std::move(replace);
        co_return replaced;
    };
    cover.onRemove = [requests](CoverSlot old) -> QCoro::Task<void> {
        if (old.id.isEmpty())
            co_return;
        auto remove = requests.removeImage(old.id);
        co_await remove;
    };
    m_cover = new VideoCoverEditor(std::move(cover), this);
    column->addWidget(m_cover, 0, Qt::AlignHCenter);
}

// Compares the video first: with "a" shown, a view with "a" passes its first image, or none, to
// the cover field and returns true; one with "b" changes nothing and returns false. Only the cover
// is updated here, not the title or description.
bool VideoMediaPanel::showStoredView(const workspace::ViewEntity& view)
{
    const auto video = firstMediaOf(view, QLatin1String("video"));
    if ((video ? video->mediaURL : QString()) != m_videoPath)
        return false;
    const auto image = firstMediaOf(view, QLatin1String("image"));
    m_cover->showStoredCover(image ? std::optional<CoverSlot>(CoverSlot {image->id, image->mediaURL}) : std::nullopt);
    return true;
}

void VideoMediaPanel::paintEvent(QPaintEvent*)
{
    paintPanelFrame(this);
}

CoverMediaSection::CoverMediaSection(editor::EditorState& state, const workspace::ViewEntity& view,
                                     CoverMediaSectionOptions options, QWidget* parent)
    : QWidget(parent), m_viewId(view.id), m_viewType(view.viewType)
{
    setObjectName(QStringLiteral("coverMediaSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    // At most one panel is made, so moving the options in either branch is fine; the other panel
    // pointer stays null.
    if (view.viewType == QLatin1String("article")) {
        m_article = new ArticleCoverPanel(view, std::move(options), this);
        column->addWidget(m_article, 0, Qt::AlignHCenter);
    } else if (view.viewType == QLatin1String("video")) {
        m_video = new VideoMediaPanel(state, view, std::move(options), this);
        column->addWidget(m_video);
    }
    // Takes the height left over, which keeps the panel at the top.
    column->addStretch();
}

bool CoverMediaSection::showStoredView(const workspace::ViewEntity& view)
{
    // Another view, or the same one with a changed type, needs a different section.
    if (view.id != m_viewId || view.viewType != m_viewType)
        return false;
    if (m_video)
        return m_video->showStoredView(view);
    // An article's picker is made anew from the stored images.
    return !m_article;
}

// Stores the defaults, then fills both slots of the page. A second call replaces the defaults for
// later sections; existing ones have their own copy.
void installCoverMediaSection(CoverMediaSectionOptions options)
{
    defaultSectionOptions() = std::move(options);
    publishContentSlots().coverMediaSection = [](const CoverMediaSectionArgs& args) -> QWidget* {
        // A copy for each section: the page's views and documents are written into it and it is
        // then moved away, which must not touch the shared defaults.
        CoverMediaSectionOptions options = defaultSectionOptions();
        options.views = args.views;
        options.documents = args.documents;
        return new CoverMediaSection(args.state, args.view, std::move(options), args.parent);
    };
    publishContentSlots().showStoredMedia = [](QWidget* section, const workspace::ViewEntity& view) {
        // Gives null for a null pointer or a widget of another class, and the slot then answers
        // false.
        auto* shown = qobject_cast<CoverMediaSection*>(section);
        return shown && shown->showStoredView(view);
    };
}

} // namespace ltt::publish

#include "moc_cover_media_section.cpp"
