/*
 * Builds the feedback form and carries a draft from the shared cubit to the back end. The
 * constructor fills the fields from the cubit and only then connects them, after which edits flow
 * one way, from the widgets to the cubit. Pictures are kept as a list of paths, and the row of
 * tiles is rebuilt from that list after a change. Sending runs as a coroutine that uploads the
 * pictures one after the other, creates the feedback with their keys and then closes the form. As
 * the form can be deleted during a wait, the coroutines check a QPointer before they touch it
 * again.
 */
#include "account/feedback_form.h"

#include "account/account_metrics.h"
#include "account/feedback_cubit.h"
#include "account/sign_in_service.h"
#include "core/logging.h"
#include "core/translator.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/kit_widget.h"
#include "kit/modal_panel.h"
#include "kit/plain_text_length_limit.h"
#include "kit/svg_icon.h"
#include "kit/text_fields.h"
#include "kit/theme.h"
#include "kit/toasts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <QVBoxLayout>

namespace ltt::account {

namespace {

// A picked picture: its thumbnail and a button that takes it out again.
class PictureTile : public QWidget {
public:
    PictureTile(const QString& path, std::function<void()> onRemove, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pictureTile"));
        // The size has to be fixed first: the thumbnail request and the button's position below
        // both read it.
        setFixedSize(FeedbackMetrics::kPictureTile, FeedbackMetrics::kPictureTile);
        setToolTip(QFileInfo(path).fileName());
        (void)loadThumbnail(path, size() * 2);
        auto* remove = new AppIconButton(18, QStringLiteral("assets/icons/16x/close.svg"), std::move(onRemove),
                                         AppIconButtonOptions {std::nullopt, QColor(0, 0, 0, 140), QColor(0, 0, 0, 190),
                                                               QColor(Qt::white), QColor(Qt::white), 12, 0, QString(), std::nullopt},
                                         this);
        remove->setObjectName(QStringLiteral("removePicture"));
        // The button is 18 wide, so an x of width() - 20 leaves 2 pixels to the right edge, the
        // same as at the top.
        remove->move(width() - 20, 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 6, 6);
        p.setClipPath(clip);
        p.fillRect(rect(), appColors().hover);
        if (!m_thumbnail.isNull()) {
            // The picture covers the whole tile and keeps its proportions. If the tile were 80
            // square, a 200 × 100 picture would be drawn 160 × 80 at x = -40, and the clip would
            // cut 40 off each side.
            const QSize scaled = m_thumbnail.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
            p.drawPixmap(target, m_thumbnail);
        }
    }

private:
    // A picked picture may be large or on a slow disk: decoded on a worker, the tile empty until then.
    QCoro::Task<> loadThumbnail(QString path, QSize room)
    {
        const QPointer<PictureTile> self(this);
        // Runs on a worker thread, so it holds copies of the path and the size and never touches
        // the widget.
        const auto decode = [path, room] {
            QImageReader reader(path);
            // Applies the orientation stored in the picture, so that a photo taken sideways stands
            // upright.
            reader.setAutoTransform(true);
            // The size is read from the header without decoding the pixels. A format that cannot
            // tell it gives an invalid size, and the picture is then decoded at its full size.
            const QSize size = reader.size();
            if (size.isValid())
                reader.setScaledSize(size.scaled(room, Qt::KeepAspectRatioByExpanding));
            return reader.read();
        };
        QFuture<QImage> decoding = QtConcurrent::run(decode);
        const QImage thumbnail = co_await decoding;
        // The tile may have been removed while the worker was decoding, as rebuildPictures()
        // replaces all tiles.
        if (!self)
            co_return;
        // The worker returns a QImage because a QPixmap belongs to the GUI thread, where the
        // coroutine resumes. A file that could not be read gives a null pixmap, and paintEvent()
        // then leaves the plain fill.
        m_thumbnail = QPixmap::fromImage(thumbnail);
        update();
    }

    QPixmap m_thumbnail;
};

// The outlined box around the multi-line content field, as the kit draws its fields.
class ContentFrame : public QWidget {
public:
    // Takes both widgets over as children; the form makes them without a parent. `edit` must not
    // be null, since painting asks it for its focus.
    ContentFrame(QPlainTextEdit* edit, QWidget* counter, QWidget* parent) : QWidget(parent), m_edit(edit)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 8, 10, 6);
        column->setSpacing(2);
        edit->setParent(this);
        column->addWidget(edit, 1);
        counter->setParent(this);
        column->addWidget(counter);
        // Focus goes to the editor, not to this box, so the filter is what tells the box to redraw
        // its outline.
        edit->installEventFilter(this);
        onThemeChanged(this, [this] { update(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        // The event is only observed here and still reaches the editor.
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = m_edit->hasFocus();
        p.setBrush(applicationTheme().inputFill);
        p.setPen(QPen(focused ? applicationTheme().primaryColor : appColors().border, focused ? 1.5 : 1));
        // The inset is half of the 1.5 wide focus pen, so the thicker outline stays inside the
        // widget and is not cut at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }

private:
    QPlainTextEdit* m_edit;
};

AppText* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new AppText(text, textLook(14, 500), parent);
    return label;
}

} // namespace

// `cubit` must not be null, because the draft is read from it below. It is shared with the caller,
// so the draft outlives this form.
FeedbackForm::FeedbackForm(std::shared_ptr<FeedbackCubit> cubit, FeedbackService service, QWidget* parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_service(service)
{
    setObjectName(QStringLiteral("FeedbackForm"));
    setFixedWidth(FeedbackMetrics::kFormWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(0);

    auto* title = new AppText(translate(QStringLiteral("feedback.form.title")), textLook(18, 600), this);
    column->addWidget(title);
    column->addSpacing(18);

    // Made empty first; the unsent feedback is put in before anyone listens, so restoring it
    // sends nothing back to the holder.
    auto* titleLabel = fieldLabel(translate(QStringLiteral("feedback.form.titleLabel")), this);
    column->addWidget(titleLabel);
    column->addSpacing(8);
    KitTextField::Options titleOptions;
    titleOptions.decoration.hintText = translate(QStringLiteral("feedback.form.titleHint"));
    titleOptions.decoration.fillColor = applicationTheme().inputFill;
    titleOptions.decoration.borderRadius = 8;
    titleOptions.decoration.minimumHeight = 40;
    titleOptions.decoration.contentPadding = QMargins(12, 0, 12, 0);
    m_title = new KitTextField(titleOptions, this);
    m_title->setObjectName(QStringLiteral("feedbackTitle"));
    m_title->setFixedHeight(40);
    m_title->lineEdit()->setMaxLength(50);
    column->addWidget(m_title);
    column->addSpacing(16);

    auto* contentLabel = fieldLabel(translate(QStringLiteral("feedback.form.contentLabel")), this);
    column->addWidget(contentLabel);
    column->addSpacing(8);
    // Made without a parent, like the counter below; ContentFrame adopts both.
    m_content = new QPlainTextEdit;
    m_content->setObjectName(QStringLiteral("feedbackContent"));
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setPlaceholderText(translate(QStringLiteral("feedback.form.contentHint")));
    // Tab moves on to the next control instead of putting a tab character into the text.
    m_content->setTabChangesFocus(true);
    m_counter = new AppText(QStringLiteral("0/%1").arg(kMaxContent), textLook(12, 400, Qt::AlignRight | Qt::AlignVCenter));
    auto* contentFrame = new ContentFrame(m_content, m_counter, this);
    contentFrame->setFixedHeight(FeedbackMetrics::kContentHeight);
    column->addWidget(contentFrame);

    // Without picture support m_pictures and m_pictureRow stay null. rebuildPictures() and send()
    // test for that, so code that uses either pointer has to do the same.
    if (feedbackPicturesAvailable()) {
        column->addSpacing(16);
        m_pictures = new QWidget(this);
        m_pictures->setObjectName(QStringLiteral("feedbackPictures"));
        auto* pictureColumn = new QVBoxLayout(m_pictures);
        pictureColumn->setContentsMargins(0, 0, 0, 0);
        pictureColumn->setSpacing(8);
        pictureColumn->addWidget(fieldLabel(translate(QStringLiteral("feedback.form.pictures"), {QString::number(FeedbackMetrics::kMaxPictures)}),
                                            m_pictures));
        m_pictureRow = new QHBoxLayout;
        m_pictureRow->setContentsMargins(0, 0, 0, 0);
        m_pictureRow->setSpacing(8);
        pictureColumn->addLayout(m_pictureRow);
        column->addWidget(m_pictures);
    }
    column->addSpacing(24);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addStretch(1);
    m_cancel = new AppButton(ButtonSize::medium, ButtonType::outline, translate(QStringLiteral("feedback.form.cancel")), [this] { cancel(); });
    m_cancel->setObjectName(QStringLiteral("feedbackCancel"));
    actions->addWidget(m_cancel);
    m_send = new AppButton(ButtonSize::medium, ButtonType::primary, translate(QStringLiteral("feedback.form.submit")), [this] { send(); });
    m_send->setObjectName(QStringLiteral("feedbackSend"));
    actions->addWidget(m_send);
    column->addLayout(actions);

    const auto restyle = [this, title, titleLabel, contentLabel] {
        title->setColor(appColors().text);
        titleLabel->setColor(appColors().text);
        contentLabel->setColor(appColors().text);
        m_counter->setColor(appColors().hint);
        QPalette palette = m_content->palette();
        // The editor paints no background of its own, so the fill and the rounded outline drawn by
        // ContentFrame show through.
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, appColors().text);
        palette.setColor(QPalette::PlaceholderText, applicationTheme().hintColor);
        m_content->setPalette(palette);
        m_content->setFont(uiFont(14));
        m_content->viewport()->setAutoFillBackground(false);
        update();
    };
    onThemeChanged(this, restyle);
    restyle();

    // A reference into the cubit's state, not a copy. It is read only here, before the connections
    // below can change that state.
    const FeedbackState& unsent = m_cubit->state();
    m_title->setText(unsent.title);
    m_content->setPlainText(unsent.content);
    m_counter->setText(QStringLiteral("%1/%2").arg(unsent.content.size()).arg(kMaxContent));
    m_images = unsent.images;
    rebuildPictures();

    connect(m_title, &KitTextField::textChanged, this, [this](const QString& text) { m_cubit->titleChanged(text); });
    // Typing past the limit is refused where it is typed: the text after the caret stays.
    PlainTextLengthLimit::install(m_content, kMaxContent);
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_content->toPlainText();
        // size() counts UTF-16 units, so an emoji outside the basic plane moves the counter by
        // two.
        m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kMaxContent));
        m_cubit->contentChanged(text);
    });
}

// Replaces the whole row instead of patching it, because each tile's callback holds its index. Of
// three pictures, removing the first turns index 1 into 0, and a tile that was kept would then
// remove the wrong one.
void FeedbackForm::rebuildPictures()
{
    if (!m_pictureRow)
        return;
    while (QLayoutItem* item = m_pictureRow->takeAt(0)) {
        // deleteLater() is needed because this can run from a click on a button inside the very
        // tile that is going away. The closing stretch is an item without a widget.
        if (QWidget* w = item->widget())
            w->deleteLater();
        // takeAt() hands the item over to the caller, so it must be deleted here.
        delete item;
    }
    for (int i = 0; i < m_images.size(); ++i)
        m_pictureRow->addWidget(new PictureTile(m_images[i], [this, i] { removePicture(i); }, m_pictures));
    // The add tile is there only while another picture fits; at the limit it disappears and comes
    // back after a removal.
    if (m_images.size() < FeedbackMetrics::kMaxPictures) {
        RoundedTextButton::Options look;
        look.width = FeedbackMetrics::kPictureTile;
        look.height = FeedbackMetrics::kPictureTile;
        look.radius = 6;
        look.background = applicationTheme().inputFill;
        look.borderColor = appColors().border;
        auto* add = new RoundedTextButton(new SvgIcon(QStringLiteral("assets/icons/16x/image_add.svg"), 22, appColors().hint, IconBlendMode::srcIn),
                                          [this] { pickPictures(); }, look, m_pictures);
        add->setObjectName(QStringLiteral("addPicture"));
        m_pictureRow->addWidget(add);
    }
    m_pictureRow->addStretch(1);
}

void FeedbackForm::pickPictures()
{
    const QStringList paths = QFileDialog::getOpenFileNames(this, translate(QStringLiteral("feedback.form.pickPictures")), QString(),
                                                            translate(QStringLiteral("feedback.form.pictureFilter"))
                                                                + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.webp)"));
    // A cancelled dialog gives an empty list, which addPictures() treats as no change.
    addPictures(paths);
}

// Keeps the order of picking, skips paths already in the list and drops what goes past the limit.
// With a limit of six and five pictures held, three new paths add only the first of them.
void FeedbackForm::addPictures(const QStringList& paths)
{
    QStringList images = m_images;
    for (const QString& path : paths) {
        if (images.size() >= FeedbackMetrics::kMaxPictures)
            break;
        if (!images.contains(path))
            images << path;
    }
    // Nothing was added, so the cubit is not told and the tiles are not decoded again.
    if (images == m_images)
        return;
    m_images = images;
    m_cubit->imagesChanged(m_images);
    rebuildPictures();
}

// An index outside the list does nothing. Otherwise the list changes first, then the cubit, then
// the tiles, which are built from the new list.
void FeedbackForm::removePicture(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    m_images.removeAt(index);
    m_cubit->imagesChanged(m_images);
    rebuildPictures();
}

void FeedbackForm::cancel()
{
    closeForm();
}

// Inside a modal panel the panel has to be closed; shown on its own, the form closes as a plain
// widget.
void FeedbackForm::closeForm()
{
    if (ModalPanel::containing(this))
        closeModalPanel(this);
    else
        close();
}

void FeedbackForm::send()
{
    // A second tap while a send is running is ignored, so the same feedback is not created twice.
    if (m_sending)
        return;
    const QString content = m_content->toPlainText();
    // Trimming serves the check only: the content is sent as it was typed. The title is not
    // checked here.
    if (content.trimmed().isEmpty()) {
        showErrorToast(this, translate(QStringLiteral("feedback.form.contentEmpty")));
        return;
    }
    // Pictures picked in an earlier opening stay out while they cannot be uploaded.
    upload(m_title->text(), content, m_pictures ? m_images : QStringList());
}

// The parameters are values because the coroutine goes on after send() has returned, when
// references to its locals would be dangling.
QCoro::Task<void> FeedbackForm::upload(QString title, QString content, QStringList images)
{
    // Set before the first co_await, so the guard in send() already holds when control returns to
    // the event loop.
    m_sending = true;
    m_send->setLoading(true);
    QPointer<FeedbackForm> self(this);
    // Ends the busy state on failure and on success alike; it has to run on the paths that leave
    // the form open, or sending would stay blocked.
    const auto stop = [self] {
        if (!self)
            return;
        self->m_sending = false;
        self->m_send->setLoading(false);
    };
    QStringList keys;
    for (const QString& path : images) {
        const FeedbackPictureUploader uploader = feedbackPictureUploader();
        if (!uploader)
            break;
        const std::optional<QString> key = co_await uploader(path);
        if (!self)
            co_return;
        // One failed upload ends the whole send: no feedback is created, and the draft stays in
        // the form for another try.
        if (!key) {
            logWarn(QStringLiteral("[Feedback] a picture could not be uploaded: %1").arg(QFileInfo(path).fileName()));
            stop();
            showErrorToast(this, translate(QStringLiteral("feedback.form.uploadFailed")));
            co_return;
        }
        keys << *key;
    }
    const Status created = co_await m_service.createFeedback(title, content, keys);
    if (!self)
        co_return;
    stop();
    if (!created.ok()) {
        logWarn(QStringLiteral("[Feedback] the feedback was refused: %1").arg(created.error().message));
        showErrorToast(this, failureText(created.error(), translate(QStringLiteral("feedback.form.sendFailed"))));
        co_return;
    }
    // The draft is emptied only after the back end has accepted it, so a refused send loses
    // nothing.
    m_cubit->reset();
    showSuccessToast(this, translate(QStringLiteral("feedback.form.sendSuccess")));
    Q_EMIT sent();
    closeForm();
}

void FeedbackForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(appColors().surface);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace ltt::account

#include "moc_feedback_form.cpp"
