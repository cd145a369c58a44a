/*
 * Builds a files page for a test and lets the test steer and watch it. seedResources() puts
 * entries into the back end's list and matching PNG bytes into the storage, and openPage() then
 * builds the page on the service with hooks that answer from members of the fixture and record
 * what the page asked. The hooks read those members when they run, so a test may set a folder or
 * picked files after opening. m_realOpenDialog is the exception: it is read while the page opens.
 * The wait functions spin the event loop until the page has caught up.
 */
#pragma once

// The files page against the local back end and the fake storage, with pictures that the
// fake storage serves, hooks in place of the desktop's dialogs, and a way to keep screenshots
// (LTT_SCREENSHOT_DIR names the folder; without it none are written).

#include "cloud_storage_fixture.h"

#include "kit/theme.h"
#include "workspace/ui/files_page.h"
#include "workspace/ui/resource_picture.h"
#include "workspace/user_resource_bloc.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalSpy>

namespace ltt::workspace::test {

class FilesPageTest : public CloudStorageTest {
protected:
    void TearDown() override
    {
        // The page goes first, while the service it was built on and the members its hooks reach
        // through `this` still exist.
        m_page.reset();
        // The theme controller is shared by the whole process, so a test that ends in dark would
        // otherwise hand dark to the next one.
        ThemeController::instance().setBrightness(Brightness::light, false);
        CloudStorageTest::TearDown();
    }

    // A picture of `size` with a gradient and a few shapes, as PNG bytes.
    static std::string picture(QSize size, QColor from, QColor to)
    {
        QImage image(size, QImage::Format_ARGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.fillRect(image.rect(), gradient);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 90));
        // Both radii come from the width, which keeps this a circle in portrait pictures too:
        // 1200×800 gives centre (840, 240) and radius 168.
        painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.3), size.width() * 0.14, size.width() * 0.14);
        painter.setBrush(QColor(0, 0, 0, 60));
        QPolygonF hills;
        hills << QPointF(0, size.height()) << QPointF(size.width() * 0.3, size.height() * 0.55)
              << QPointF(size.width() * 0.55, size.height() * 0.8) << QPointF(size.width() * 0.8, size.height() * 0.5)
              << QPointF(size.width(), size.height() * 0.75) << QPointF(size.width(), size.height());
        painter.drawPolygon(hills);
        // The painter has to let go of the image before it is encoded.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }

    // Resources of the demo user: pictures (served by the fake storage) and documents.
    void seedResources(int pictures = 5, bool documents = true)
    {
        const std::vector<std::pair<QColor, QColor>> colours = {
            {QColor(0x4F46E5), QColor(0x06B6D4)}, {QColor(0xF97316), QColor(0xDB2777)}, {QColor(0x10B981), QColor(0x3B82F6)},
            {QColor(0xF59E0B), QColor(0xEF4444)}, {QColor(0x8B5CF6), QColor(0xEC4899)}, {QColor(0x0EA5E9), QColor(0x22C55E)},
        };
        const std::vector<QSize> sizes = {QSize(1200, 800), QSize(800, 1200), QSize(1024, 1024), QSize(1600, 900), QSize(900, 1100),
                                          QSize(640, 480)};
        if (documents) {
            const char* names[] = {"季度运营报告.pdf", "选题策划方案.docx", "粉丝数据统计.xlsx", "发布排期.pptx", "写作素材笔记.md"};
            int i = 0;
            for (const char* name : names) {
                const std::string number = std::to_string(i + 1);
                // Documents get a list entry but no bytes in the storage. Their dates run from
                // 2024-03-01 to 2024-03-05, older than the first picture's 2024-03-10, so pictures
                // come first in a newest-first list.
                m_routes.addResource(backend::LocalBackend::kDemoUserId, name, 180'000 + 37'000 * i,
                                     "u/2024/03/doc" + number + ".bin", "2024-03-0" + number + "T09:15:00Z");
                ++i;
            }
        }
        for (int i = 0; i < pictures; ++i) {
            // The key ties the stored bytes to the list entry. The same index ends the date as one
            // digit, so more than ten pictures would give invalid dates.
            const std::string key = "u/2024/03/pic" + std::to_string(i) + ".png";
            const auto& [from, to] = colours[std::size_t(i) % colours.size()];
            m_storage.putObject(key, picture(sizes[std::size_t(i) % sizes.size()], from, to));
            m_routes.addResource(backend::LocalBackend::kDemoUserId, "封面图片 " + std::to_string(i + 1) + ".png", 240'000 + 51'000 * i,
                                 key, "2024-03-1" + std::to_string(i) + "T10:30:00Z");
        }
    }

    FilesPage& openPage(QSize size = QSize(1180, 720))
    {
        FilesPageHooks hooks;
        hooks.notify = [this](NoticeKind kind, const QString& text) { m_notices.emplace_back(kind, text); };
        // Left unset, the hook makes the page fall back to its own dialog, so the flag must be set
        // before openPage().
        if (!m_realOpenDialog) {
            hooks.pickFiles = [this](QWidget*) -> QCoro::Task<QStringList> {
                QStringList files = m_pickedFiles;
                co_return files;
            };
        }
        hooks.chooseFolder = [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> folder = m_chosenFolder;
            co_return folder;
        };
        hooks.confirmOverwrite = [this](QWidget*, QString name) -> QCoro::Task<bool> {
            m_asked.push_back(name);
            co_return m_overwrite;
        };
        hooks.openFile = [this](const QString& path) {
            m_opened.push_back(path);
            return true;
        };
        // A second call builds the new page before the old one is destroyed; references and widget
        // pointers taken from the old page are invalid afterwards.
        m_page = std::make_unique<FilesPage>(m_service, std::move(hooks));
        m_page->resize(size);
        m_page->show();
        return *m_page;
    }

    bool waitForResources(std::size_t count)
    {
        // Waits for exactly this number. A reload that leaves the number unchanged passes at once,
        // before its answer has come.
        return ltt::test::spinUntil([&] { return m_page->bloc()->state().resources.size() == count; });
    }
    bool waitForPictures()
    {
        return ltt::test::spinUntil([&] {
            // Hidden pictures are skipped, and a failed one counts as finished just like a loaded
            // one.
            for (auto* picture : m_page->findChildren<ResourcePicture*>()) {
                if (picture->isVisible() && picture->status() == ResourcePicture::Status::loading)
                    return false;
            }
            return true;
        });
    }

    // Writes the page's picture when LTT_SCREENSHOT_DIR is set.
    void screenshot(const QString& name)
    {
        const QByteArray folder = qgetenv("LTT_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        ltt::test::spinFor(350); // theme and indicator animations
        // The folder has to exist beforehand, since save() creates none.
        m_page->grab().save(QString::fromUtf8(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    std::unique_ptr<FilesPage> m_page;
    QStringList m_pickedFiles;
    bool m_realOpenDialog = false; // the page's own file dialog instead of m_pickedFiles
    // Empty stands for a cancelled folder dialog.
    std::optional<QString> m_chosenFolder;
    // The answer to each overwrite question; false keeps the existing file.
    bool m_overwrite = false;
    std::vector<QString> m_asked;
    std::vector<QString> m_opened;
};

} // namespace ltt::workspace::test
