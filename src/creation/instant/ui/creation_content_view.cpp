/*
 * Keeps one body widget below a fixed header and swaps it as the page state changes. Each change
 * of the page runs rebuild(), which tests for missing text, a finished run, a missing feed and a
 * live run in that order, and passes its choice to showBody(). The finished and live views are
 * cached in guarded pointers, so code that discards one must first clear m_body if it points
 * there. The fallbacks render the text themselves, and the live one also writes the finished flag
 * back to the page.
 */
#include "creation/instant/ui/creation_content_view.h"

#include "creation/instant/creation_output.h"
#include "creation/instant/instant_creation_page_state.h"
#include "creation/instant/ui/creation_view_parts.h"
#include "creation/instant/ui/finished_creation_view.h"
#include "creation/instant/ui/live_creation_view.h"
#include "editor/convert/markdown_view.h"
#include "kit/app_text.h"
#include "kit/avatars.h"
#include "kit/kit_widget.h"
#include "kit/theme.h"

#include <QVBoxLayout>

namespace ltt::creation {

namespace {

using ContentMetrics = CreationContentMetrics;

QString joinedChunkText(const std::vector<TextChunkEvent>& chunks)
{
    QString text;
    for (const TextChunkEvent& chunk : chunks)
        text += chunk.text;
    return text;
}

// Read-only text that grows with its content, for the two fallbacks.
class ReadOnlyCreationText : public convert::MarkdownView {
public:
    // It answers its height itself, also while the live text grows, so the view's own fixing of
    // its height is not used.
    explicit ReadOnlyCreationText(QWidget* parent) : convert::MarkdownView(false, parent)
    {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        onThemeChanged(this, [this] { applyTheme(); });
        applyTheme();
        // Tells the layout that the height has changed; without this the view could keep its old
        // height while text is added.
        connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return documentHeightForWidth(width) + 4; }
    // A width of 0 would give a meaningless height, so 400 stands in for it.
    QSize sizeHint() const override { return {400, heightForWidth(width() > 0 ? width() : 400)}; }

private:
    void applyTheme()
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Base, applicationTheme().colorScheme.surface);
        palette.setColor(QPalette::Text, appColors().text);
        setPalette(palette);
        setFont(appColors().body.font());
    }
};

// The live text without the streaming view: the pieces as they come, and the run marked
// finished when its feed closes.
class LiveCreationFallback : public ReadOnlyCreationText {
public:
    LiveCreationFallback(InstantCreationPageState& page, QWidget* parent) : ReadOnlyCreationText(parent), m_page(&page)
    {
        // Kept by value so that finish can tell this run from a later one on the same page.
        const quint64 serial = page.viewSerial();
        setPlainText(joinedChunkText(page.data().textChunks));
        connect(&page, &InstantCreationPageState::changed, this, [this] {
            const QString text = joinedChunkText(m_page->data().textChunks);
            // Setting the text again would reset the cursor and the selection, so page changes
            // that leave the text alone are skipped.
            if (text != toPlainText())
                setPlainText(text);
        });
        const std::shared_ptr<ChunkFeed> feed = page.chunkFeed();
        const QPointer<InstantCreationPageState> guard(&page);
        auto finish = [guard, serial] {
            // This runs later from the event queue: by then the page may be gone, show another run
            // or be finished already.
            if (!guard || guard->viewSerial() != serial || guard->data().isFinished)
                return;
            guard->update([](InstantCreationPageData& d) { d.isFinished = true; });
        };
        if (feed && feed->isClosed()) {
            // The constructor runs inside rebuild(), so the update is queued until m_liveView is
            // set and shown.
            QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
        } else if (feed) {
            // With this view as the context, Qt drops the queued call if the view is deleted
            // before it runs.
            m_closed = feed->closedStream().subscribe([this, finish](const bool&) {
                QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
            });
        }
    }

private:
    QPointer<InstantCreationPageState> m_page;
    Subscription m_closed;
};

// Renders the text once and does not follow the page; later pieces reach the screen through a new
// view from buildOpenCreationView().
QWidget* makeFinishedFallback(InstantCreationPageState& page, QWidget* parent)
{
    const InstantCreationPageData& data = page.data();
    const CreationOutput output =
        buildCreationOutput(data.textChunks, data.openCreation, data.callRecord.value_or(QdwIMAiCardCallRecord {}));
    auto* view = new ReadOnlyCreationText(parent);
    view->showMarkdown(output.text);
    return view;
}

} // namespace

CreationContentView::CreationContentView(InstantCreationPageState& page, QWidget* parent) : QWidget(parent), m_page(&page)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(ContentMetrics::kGap);
    m_column->addWidget(new CreationSectionHeader(QStringLiteral("assets/icons/24x/ai_generate_text.svg"),
                                                  QStringLiteral("内容创作"), this, ContentMetrics::kIconSize,
                                                  ContentMetrics::kTitleSize));
    connect(&page, &InstantCreationPageState::changed, this, &CreationContentView::rebuild);
    // The page may already hold text, so the first body does not wait for the next change.
    rebuild();
}

CreationContentView::~CreationContentView() = default;

// With open creation "12" and call record "7" the key is "12-7", without an open creation
// "null-7". A real key holds at least the dash, so an empty one can only mean that there is no
// finished view.
QString CreationContentView::finishedKeyOf(const InstantCreationPageState& page)
{
    const InstantCreationPageData& data = page.data();
    if (!data.isFinished || !data.callRecord)
        return {};
    const QString open = data.openCreation ? data.openCreation->id : QStringLiteral("null");
    return open + QLatin1Char('-') + data.callRecord->id;
}

void CreationContentView::showBody(QWidget* body, Shows shows)
{
    // Set before the early return, so the mode is right even when the same widget stays.
    m_shows = shows;
    if (m_body == body)
        return;
    if (m_body) {
        m_column->removeWidget(m_body);
        // The cached finished view and the running live view outlive their turn off screen.
        m_body->hide();
        // The placeholder and the error text are made anew for each switch, so nothing else holds
        // them.
        if (m_body != m_finishedView && m_body != m_liveView)
            m_body->deleteLater();
    }
    m_body = body;
    m_column->addWidget(m_body, 1);
    m_body->show();
}

void CreationContentView::buildOpenCreationView()
{
    const QString key = finishedKeyOf(*m_page);
    if (m_finishedView) {
        // Otherwise showBody() would later work on a view that is already due for deletion.
        if (m_body == m_finishedView.data())
            m_body = nullptr;
        m_column->removeWidget(m_finishedView);
        m_finishedView->deleteLater();
    }
    m_finishedView = nullptr;
    // Key and pieces are what rebuild() compares to decide whether this view still fits.
    m_finishedKey = key;
    m_finishedChunks = m_page->data().textChunks;
    if (key.isEmpty())
        return;
    const FinishedCreationViewBuilder& builder = finishedCreationViewBuilder();
    // If the builder returns null, rebuild() goes on to the live view or the error text, and tries
    // again on the next change.
    m_finishedView = builder ? builder(*m_page, this) : makeFinishedFallback(*m_page, this);
    ++m_finishedBuilds;
}

void CreationContentView::rebuild()
{
    if (!m_page)
        return;
    const InstantCreationPageData& data = m_page->data();
    if (data.textChunks.empty()) {
        // Shows::placeholder is also the initial value, so without the test of m_body the first
        // call would return with no body at all.
        if (m_shows == Shows::placeholder && m_body)
            return;
        showBody(new CardWrapGrid(1, CardWrapGrid::kFullWidth, ContentMetrics::kPlaceholderHeight, this), Shows::placeholder);
        return;
    }
    // A finished run without a call record falls through and is shown like a live one.
    if (data.isFinished && data.callRecord) {
        const QString key = finishedKeyOf(*m_page);
        if (!m_built || !m_finishedView || key != m_finishedKey || data.textChunks != m_finishedChunks) {
            buildOpenCreationView();
            m_built = true;
        }
        if (m_finishedView) {
            showBody(m_finishedView, Shows::finished);
            return;
        }
    }
    const std::shared_ptr<ChunkFeed> feed = m_page->chunkFeed();
    if (!feed) {
        if (m_shows == Shows::noStream)
            return;
        AppText::Options look;
        look.textAlign = Qt::AlignCenter;
        showBody(new AppText(QStringLiteral("抱歉，获取数据失败~"), look, this), Shows::noStream);
        return;
    }
    // Changes within one run keep the view and its state; a new serial means another run, whose
    // text the old view must not show. The initial serial of 0 does not matter, since a null view
    // is built in any case.
    if (!m_liveView || m_liveSerial != m_page->viewSerial()) {
        if (m_liveView) {
            if (m_body == m_liveView.data())
                m_body = nullptr;
            m_column->removeWidget(m_liveView);
            m_liveView->deleteLater();
        }
        const LiveCreationViewBuilder& builder = liveCreationViewBuilder();
        m_liveView = builder ? builder(*m_page, this) : new LiveCreationFallback(*m_page, this);
        m_liveSerial = m_page->viewSerial();
    }
    showBody(m_liveView, Shows::live);
}

} // namespace ltt::creation

#include "moc_creation_content_view.cpp"
