// An article exported to PDF from the editor toolbar's menu, long enough for about 200 pages:
// pictures fetched, laid out with the application's fonts (served by the font stand-in) and
// written. The flow ends on the export's outcome.

#include "stall_table.h"

#include "editor/convert/export_fixture.h"
#include "editor/core/editor_state.h"
#include "editor_core/sample_document.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

namespace ltt::bench {
namespace {

constexpr int kBlocks = 2'000;

QByteArray smallPng()
{
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(QColor(70, 130, 180));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ExportPdfFlow : public convert::test::ExportTest {};

TEST_F(ExportPdfFlow, exportATwoHundredPagePdf)
{
    const QString path = target(QStringLiteral("long.pdf"));
    editor::EditorState state(editor::bench::sampleDocument(kBlocks));
    convert::ExportServices s = services(path);
    const QByteArray picture = smallPng();
    s.fetchImage = [picture](QUrl) -> QCoro::Task<QByteArray> { co_return picture; };

    StallProbe probe;
    FlowRecord flow(Flow::exportPdf, probe);
    probe.start();
    const convert::ExportOutcome outcome
        = test::awaitTask(convert::exportFromToolbar(m_window.get(), 2, state, QStringLiteral("长文导出"), s), 600'000);
    probe.stop();
    ASSERT_EQ(outcome, convert::ExportOutcome::written);
    const QByteArray pdf = convert::test::readFileBytes(path);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    const auto pages = QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral(R"(/Type\s*/Page\b(?!s))")));
    flow.note(std::to_string(pages) + " pages of " + std::to_string(kBlocks) + " blocks");
}

} // namespace
} // namespace ltt::bench
