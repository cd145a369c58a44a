/*
 * Tests the picker for cover images at three levels: the controller that turns a cover type and a
 * list of images into tiles, the strip and field that show them, and the view that zooms one
 * picture. The controller tests read its slots and signals directly. The strip tests build a field
 * with makeField, whose callbacks record calls in the fixture's members and answer from others, so
 * a test sets the answers, starts an action, waits with spinUntil where needed and then compares
 * the records. The last two tests check the zoom limits and the field's height.
 */
#include "cloud_storage_fixture.h"
#include "kit/buttons.h"
#include "kit/choice_controls.h"
#include "kit/modal_panel.h"
#include "publish/image_picker_field.h"
#include "support/spin.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

// The ids count up from m-0, so an id tells which position an image came from. The addresses, such
// as u/0.png, are not web addresses, so a controller built from them has nothing to fetch and can
// do without a cacheImage service.
std::vector<ImageEntry> entries(int count)
{
    std::vector<ImageEntry> images;
    for (int i = 0; i < count; ++i)
        images.push_back({QStringLiteral("m-%1").arg(i), QStringLiteral("u/%1.png").arg(i)});
    return images;
}

ImagePickerController::Options controllerOptions(CoverType type, int images, int maximum = 5, bool readOnly = false)
{
    ImagePickerController::Options options;
    options.coverType = type;
    options.images = entries(images);
    options.maximumCount = maximum;
    options.readOnly = readOnly;
    return options;
}

// One row gives the controller's options and the tiles they must yield: slots is the full count,
// and withEntry says how many of them, counted from the first, hold an image. The rest must be
// empty.
struct SlotCase {
    CoverType type;
    int images, maximum;
    bool readOnly;
    int slots, withEntry;
};

class ImageSlotCountTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(ImageSlotCountTest, theCoverTypeDecidesTheTilesAndTheImagesFillThemInOrder)
{
    const SlotCase& c = GetParam();
    ImagePickerController controller(controllerOptions(c.type, c.images, c.maximum, c.readOnly));
    ASSERT_EQ(int(controller.slotList().size()), c.slots);
    for (int i = 0; i < c.slots; ++i) {
        const auto& entry = controller.slotList()[std::size_t(i)].entry;
        EXPECT_EQ(entry.has_value(), i < c.withEntry) << i;
        if (entry)
            EXPECT_EQ(entry->id, QStringLiteral("m-%1").arg(i));
    }
}

// Single and Triple have a fixed number of tiles, 1 and 3: three images under Single fill one
// tile, one image under Triple leaves two empty. None has no tiles. Custom grows with its images
// and adds one empty tile while there is room, so with a maximum of 5, 2 images give 3 tiles, 5
// give 5, and 7 are cut to 5. A read-only controller leaves that extra tile out, so 2 images give
// 2 tiles and none give none.
INSTANTIATE_TEST_SUITE_P(Types, ImageSlotCountTest,
                         ::testing::Values(SlotCase {CoverType::Single, 0, 5, false, 1, 0},
                                           SlotCase {CoverType::Single, 3, 5, false, 1, 1},
                                           SlotCase {CoverType::Triple, 1, 5, false, 3, 1},
                                           SlotCase {CoverType::None, 2, 5, false, 0, 0},
                                           SlotCase {CoverType::Custom, 2, 5, false, 3, 2},
                                           SlotCase {CoverType::Custom, 5, 5, false, 5, 5},
                                           SlotCase {CoverType::Custom, 7, 5, false, 5, 5},
                                           SlotCase {CoverType::Custom, 2, 5, true, 2, 2},
                                           SlotCase {CoverType::Custom, 0, 5, true, 0, 0}));

TEST(ImagePickerControllerTest, switchingTypesKeepsTheImagesAndNoneTellsNobody)
{
    ImagePickerController controller(controllerOptions(CoverType::Triple, 3));
    // The count runs on through the test: Single and Triple bring it to 2, None leaves it there,
    // and the return to Triple makes it 3. After release() the added image must not raise it to 4.
    QSignalSpy changed(&controller, &ImagePickerController::changed);
    controller.setCoverType(CoverType::Single);
    EXPECT_EQ(controller.slotList().size(), 1u);
    EXPECT_EQ(controller.images().size(), 3u);
    controller.setCoverType(CoverType::Triple);
    EXPECT_EQ(controller.slotList().size(), 3u);
    EXPECT_EQ(changed.count(), 2);
    controller.setCoverType(CoverType::None);
    EXPECT_TRUE(controller.slotList().empty());
    EXPECT_EQ(controller.images().size(), 3u);
    EXPECT_EQ(changed.count(), 2);
    // A released controller rebuilds without telling anyone.
    controller.setCoverType(CoverType::Triple);
    controller.release();
    controller.addImage("m-9", "u/9.png");
    EXPECT_EQ(changed.count(), 3);
}

TEST(ImagePickerControllerTest, onlyWebAddressesAreFetchedIntoTheCacheOneAfterAnother)
{
    std::vector<QString> fetched;
    auto options = controllerOptions(CoverType::Custom, 0);
    options.images = {{"a", "https://cdn.local/a.png"}, {"b", "/home/me/b.png"}, {"c", "http://cdn.local/c.png"}};
    options.cacheImage = [&fetched](QString address, bool sign) -> QCoro::Task<std::optional<QString>> {
        fetched.push_back(address + (sign ? " signed" : ""));
        if (address.endsWith("c.png"))
            co_return std::nullopt;
        co_return QStringLiteral("/cache/") + address.section('/', -1);
    };
    ImagePickerController controller(std::move(options));
    // The stub never suspends, so both fetches are over by the time the constructor returns and
    // the test need not wait. A stub that awaited something would need a spin before these lines.
    EXPECT_EQ(fetched, (std::vector<QString> {"https://cdn.local/a.png signed", "http://cdn.local/c.png signed"}));
    EXPECT_EQ(controller.slotList()[0].file, "/cache/a.png");
    // The skipped local path leaves file empty, while a refused fetch is marked by fetchFailed.
    // The fourth slot is the empty tile of Custom, as 3 images are below the maximum of 5.
    EXPECT_EQ(controller.slotList()[1].file, QString());
    EXPECT_TRUE(controller.slotList()[2].fetchFailed);
    EXPECT_EQ(controller.slotList().size(), 4u);
}

// A strip over its own controller, with every outside service recorded.
class ImageStripTest : public workspace::test::CloudStorageTest {
protected:
    // Builds and shows a field whose images have web addresses, so they pass through the
    // cacheImage stub, and tests that need filled tiles wait for filledSlotCount(). The callbacks
    // capture this and read m_answer, m_files and m_cloud when they run, so a test may set these
    // after the call. The field is owned by m_field: a second call replaces it, and the reference
    // returned earlier is then dangling.
    ImagePickerField& makeField(CoverType type, int images, int maximum = 5, bool hideReplace = false)
    {
        ImagePickerField::Settings settings;
        settings.coverType = type;
        settings.images = {};
        for (int i = 0; i < images; ++i)
            settings.images.push_back({QStringLiteral("m-%1").arg(i), QStringLiteral("https://cdn.local/%1.png").arg(i)});
        settings.maximumCount = maximum;
        settings.hideReplace = hideReplace;
        settings.tileWidth = 133;
        settings.tileHeight = 100;
        settings.actions.onAdd = [this](int index, PickedImage image) -> QCoro::Task<std::optional<QString>> {
            m_adds.emplace_back(index, image);
            co_return m_answer;
        };
        settings.actions.onReplace = [this](int index, PickedImage image, std::optional<ImageEntry> old) -> QCoro::Task<void> {
            m_replaces.push_back({index, image.key, old ? old->id : QString()});
            co_return;
        };
        settings.actions.onRemove = [this](std::optional<ImageEntry> entry) -> QCoro::Task<void> {
            m_removes.push_back(entry);
            co_return;
        };
        settings.services.pickFiles = [this](QWidget*, bool several) {
            m_several.push_back(several);
            return m_files;
        };
        settings.services.uploadLocalFile = [this](QString path, workspace::UploadProgress progress) {
            auto upload = m_service->uploadLocalFile(std::move(path), std::move(progress));
            return upload;
        };
        settings.services.cacheImage = [this](QString, bool) -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(m_picture);
        };
        settings.services.pickCloudImages = [this](QWidget*) -> QCoro::Task<CloudImageChoice> { co_return m_cloud; };
        settings.services.zoom = [this](QWidget*, QString file) { m_zoomed.push_back(file); };
        m_field = std::make_unique<ImagePickerField>(std::move(settings));
        m_field->show();
        return *m_field;
    }
    QString picture(const QString& name)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return writeFile(name, png);
    }
    void SetUp() override
    {
        CloudStorageTest::SetUp();
        m_picture = picture("cache/shown.png");
    }
    void TearDown() override
    {
        // The field goes first, while m_service from the base class still exists, because its
        // upload callback uses that service. Panels a test left open are closed next, so that they
        // do not reach the following test.
        m_field.reset();
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        CloudStorageTest::TearDown();
    }

    std::unique_ptr<ImagePickerField> m_field;
    std::optional<QString> m_answer = QStringLiteral("new-id");
    QStringList m_files;
    CloudImageChoice m_cloud;
    QString m_picture;
    std::vector<bool> m_several;
    std::vector<std::pair<int, PickedImage>> m_adds;
    struct Replace {
        int index;
        QString key, oldId;
        friend bool operator==(const Replace&, const Replace&) = default;
    };
    std::vector<Replace> m_replaces;
    std::vector<std::optional<ImageEntry>> m_removes;
    std::vector<QString> m_zoomed;
};

TEST_F(ImageStripTest, choosingFourFilesForThreeFilledTilesOfFiveUploadsAndAddsOnlyTwo)
{
    ImagePickerField& field = makeField(CoverType::Custom, 3);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return field.controller()->filledSlotCount() == 3; }));
    for (int i = 0; i < 4; ++i)
        m_files << picture(QStringLiteral("pick/%1.png").arg(i));
    QSignalSpy finished(field.strip(), &PublishImagePicker::actionFinished);
    (void)field.strip()->addImagesFromLocalFiles(3);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return finished.count() == 1; }));

    EXPECT_EQ(m_several, std::vector<bool> {true});
    // The two free places, 5 minus 3, set the limit, so the other two files are neither uploaded
    // nor reported. The first add carries index 3, the position just behind the three existing
    // images.
    EXPECT_EQ(m_backend.requests("/api/v1/add-resource").size(), 2u);
    ASSERT_EQ(m_adds.size(), 2u);
    EXPECT_EQ(m_adds[0].first, 3);
    EXPECT_TRUE(m_storage.object(m_adds[0].second.key.toStdString()).has_value());
    EXPECT_TRUE(m_adds[0].second.url.endsWith(m_adds[0].second.key));
    EXPECT_EQ(field.controller()->images().size(), 5u);
    EXPECT_EQ(field.controller()->slotList().size(), 5u);
}

TEST_F(ImageStripTest, aTapOnAnEmptyTileOffersTheTwoSourcesAndALocalFileTakesTheAnsweredId)
{
    struct Row {
        CoverType type;
        std::optional<QString> answer;
        std::size_t imagesAfter;
    };
    for (const Row& row : {Row {CoverType::Single, QStringLiteral("id-1"), 1}, Row {CoverType::Single, QString(), 1},
                           Row {CoverType::Triple, std::nullopt, 0}}) {
        m_answer = row.answer;
        // m_several is compared as a whole list and outlives the field, so it would hold two
        // values on the second row if it were not cleared.
        m_several.clear();
        m_files = {picture("one.png")};
        ImagePickerField& field = makeField(row.type, 0);
        ImageTileView* tile = field.strip()->tile(0);
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->cardRect().center());
        QWidget* dialog = field.strip()->sourceDialog();
        ASSERT_NE(dialog, nullptr);
        QStringList texts;
        QWidget* local = nullptr;
        for (QWidget* button : dialog->findChildren<QWidget*>(QStringLiteral("imageSourceButton"))) {
            texts << button->accessibleName();
            if (button->accessibleName() == QStringLiteral("从本地上传"))
                local = button;
        }
        EXPECT_EQ(texts, (QStringList {"从本地上传", "我的云图库"}));
        QSignalSpy finished(field.strip(), &PublishImagePicker::actionFinished);
        QTest::mouseClick(local, Qt::LeftButton);
        ASSERT_TRUE(ltt::test::spinUntil([&] { return finished.count() == 1; }));
        EXPECT_EQ(m_several, std::vector<bool> {false});
        // A local picture needs the owner's record: no id, no image; an empty id still shows it.
        EXPECT_EQ(field.controller()->images().size(), row.imagesAfter);
        if (row.imagesAfter)
            EXPECT_EQ(field.controller()->images().front().id, *row.answer);
        // The dialog may outlast the action for a moment. Waiting for it to go keeps it out of the
        // next row, whose makeField destroys this field and its strip.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return !field.strip()->sourceDialog(); }));
    }
}

TEST_F(ImageStripTest, aCloudAddBeyondTheMaximumStillCallsTheOwnerButAppendsNothing)
{
    ImagePickerField& field = makeField(CoverType::Custom, 2, 3);
    m_answer = std::nullopt;
    m_cloud = {{"k/a.png", "k/b.png"}, {"https://cdn.local/k/a.png", "https://cdn.local/k/b.png"}};
    QSignalSpy finished(field.strip(), &PublishImagePicker::actionFinished);
    (void)field.strip()->addImagesFromCloud(2, m_cloud);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return finished.count() == 1; }));
    // Starting from 2 images with a maximum of 3, the first picture takes the last place. The
    // second finds none, yet onAdd still hears of it. Local files differ: they are cut to the free
    // places before the upload.
    ASSERT_EQ(m_adds.size(), 2u);
    EXPECT_EQ(m_adds[1].second, (PickedImage {"k/b.png", "https://cdn.local/k/b.png"}));
    ASSERT_EQ(field.controller()->images().size(), 3u);
    // A cloud picture without an answered id keeps an empty one.
    EXPECT_EQ(field.controller()->images()[2], (ImageEntry {"", "https://cdn.local/k/a.png"}));
}

TEST_F(ImageStripTest, aHoveredTileShowsZoomAndRemoveAndReplaceUnlessHidden)
{
    for (bool hide : {false, true}) {
        ImagePickerField& field = makeField(CoverType::Triple, 2, 5, hide);
        ASSERT_TRUE(ltt::test::spinUntil([&] { return field.controller()->filledSlotCount() == 2; }));
        ImageTileView* tile = field.strip()->tile(1);
        EXPECT_FALSE(tile->removeButton()->isVisible());
        field.controller()->setSlotHovered(1, true);
        EXPECT_TRUE(tile->removeButton()->isVisible());
        EXPECT_TRUE(tile->zoomButton()->isVisible());
        EXPECT_EQ(tile->replaceButton()->isVisible(), !hide);
        // The remove button sits partly beyond the tile's top right corner.
        EXPECT_GT(tile->removeButton()->geometry().right(), tile->cardRect().right());
        EXPECT_LT(tile->removeButton()->geometry().top(), tile->cardRect().top());
        QTest::mouseClick(tile->zoomButton(), Qt::LeftButton);
        EXPECT_EQ(m_zoomed.back(), m_picture);
    }
}

TEST_F(ImageStripTest, replaceAndRemoveReachTheOwnerWithTheTilesEntry)
{
    ImagePickerField& field = makeField(CoverType::Triple, 2);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return field.controller()->filledSlotCount() == 2; }));
    m_cloud = {{"k/new.png"}, {"https://cdn.local/k/new.png"}};
    QSignalSpy finished(field.strip(), &PublishImagePicker::actionFinished);
    (void)field.strip()->replaceImageFromCloud(1, 1, m_cloud);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(m_replaces, (std::vector<Replace> {{1, "k/new.png", "m-1"}}));
    EXPECT_EQ(field.controller()->images()[1].url, "https://cdn.local/k/new.png");

    field.controller()->setSlotHovered(0, true);
    QTest::mouseClick(field.strip()->tile(0)->removeButton(), Qt::LeftButton);
    ASSERT_EQ(m_removes.size(), 1u);
    EXPECT_EQ(m_removes[0]->id, "m-0");
    EXPECT_EQ(field.controller()->images().size(), 1u);
}

TEST(LocalImageZoomViewTest, theScaleGoesFromFittingInsideToTwiceCoveringTheBox)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wide.png"));
    QImage(1600, 400, QImage::Format_RGB32).save(file);
    // The picture is 1600 by 400 and the box 800 by 800, so the width fits at 800/1600 = 0.5 and
    // the height at 800/400 = 2. The smaller factor shows the whole picture and is the minimum as
    // well as the starting scale; the larger one covers the box, and twice that, 4, is the
    // maximum.
    LocalImageZoomView view(file, QSize(800, 800));
    EXPECT_DOUBLE_EQ(view.minimumScale(), 0.5);
    EXPECT_DOUBLE_EQ(view.maximumScale(), 4.0);
    EXPECT_DOUBLE_EQ(view.scale(), 0.5);
    // Factors multiply the current scale and the result is clamped: 0.5 times 100 would be 50 and
    // stops at 4, then 4 times 0.001 would be 0.004 and stops at 0.5.
    view.zoomBy(100, QPointF(400, 400));
    EXPECT_DOUBLE_EQ(view.scale(), 4.0);
    view.zoomBy(0.001, QPointF(400, 400));
    EXPECT_DOUBLE_EQ(view.scale(), 0.5);
}

TEST(ImagePickerFieldTest, theHeightFollowsTheCoverTypeAndTheRowOfChoices)
{
    std::vector<CoverType> reported;
    ImagePickerField::Settings settings;
    settings.coverType = CoverType::Single;
    settings.coverTypes = {{CoverType::Single, "单图"}, {CoverType::Triple, "三图"}, {CoverType::None, "不设置封面"}};
    settings.baseHeight = 48;
    settings.tileHeight = 100;
    settings.onCoverTypeChanged = [&reported](CoverType type) { reported.push_back(type); };
    settings.services.cacheImage = [](QString, bool) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    ImagePickerField field(settings);
    EXPECT_EQ(field.fieldHeight(), 148);
    QTest::mouseClick(field.selector()->itemWidget(2), Qt::LeftButton);
    EXPECT_EQ(reported, std::vector<CoverType> {CoverType::None});
    EXPECT_EQ(field.fieldHeight(), 48);
    // The field itself is not shown in this test, so isVisible() would be false for any child.
    // isVisibleTo() asks whether the strip would appear if the field did.
    EXPECT_FALSE(field.strip()->isVisibleTo(&field));
    EXPECT_EQ(field.selector()->current(), 0);

    // Without choices there is no selector, and the field is 40 lower than with one: 108 against
    // 148. The cover type is still Single, because the click changed the first field's state and
    // not these settings.
    settings.coverTypes.clear();
    ImagePickerField bare(settings);
    EXPECT_EQ(bare.fieldHeight(), 108);
    EXPECT_EQ(bare.selector(), nullptr);
}

} // namespace
} // namespace ltt::publish
