/*
 * Reworks a PDF in memory through PoDoFo and hands back new bytes. PdfFormsFinisher::finish drives
 * the pass: it loads the document, resizes the pages while noting their old heights, places the
 * check boxes by those heights, repairs the text maps and writes the result. The text repair
 * descends from objects to lines to single characters, and a stream is replaced only when a
 * character in it changed. The document and its buffers are local to each call, so concurrent
 * calls share just the one-time settings and a constant pattern.
 */
#include "editor/convert/pdf_forms/pdf_forms_finisher.h"

#include "editor/convert/html_to_pdf_converter.h"

#include <QRegularExpression>
#include <QString>

#include <podofo/podofo.h>

#include <mutex>

namespace ltt::convert {

namespace {

// Draws one state of a check box in the box's own coordinates, origin at the bottom left and y
// growing upward. `size` serves as width and height alike, so the drawing is square.
void drawBoxAppearance(PoDoFo::PdfXObject& appearance, double size, bool checked)
{
    PoDoFo::PdfPainter painter;
    painter.SetPage(&appearance);
    painter.SetStrokingColor(PoDoFo::PdfColor(0.0, 0.0, 0.0));
    painter.SetStrokeWidth(1);
    // A stroke is centred on its path, so the half-point inset keeps a 1-point line inside the
    // box: for size 12 the path runs from 0.5 to 11.5 and the ink from 0 to 12.
    painter.Rectangle(0.5, 0.5, size - 1, size - 1);
    painter.Stroke();
    if (checked) {
        painter.SetStrokeWidth(1.5);
        // The tick scales with the box; for size 10 it goes from (2, 5) down to (4.2, 2.5) and up
        // to (8, 7.8).
        painter.MoveTo(size * 0.2, size * 0.5);
        painter.LineTo(size * 0.42, size * 0.25);
        painter.LineTo(size * 0.8, size * 0.78);
        painter.Stroke();
    }
    painter.FinishPage();
}

// The character a text map should name instead of `code`: the ideograph of a radical, the
// letters of a ligature, a space for a tab; `code` itself otherwise.
QString readableCharacter(char16_t code)
{
    const bool radical = code >= 0x2E80 && code <= 0x2FDF;
    const bool ligature = code >= 0xFB00 && code <= 0xFB06;
    if (code == 0x0009)
        return QStringLiteral(" ");
    if (radical || ligature) {
        // Compatibility normalization does the mapping: U+2F42 becomes U+6587, and U+FB01 becomes
        // the two letters "fi". A radical without such a decomposition comes back unchanged.
        const QString normal = QString(QChar(code)).normalized(QString::NormalizationForm_KC);
        if (!normal.isEmpty())
            return normal;
    }
    return QString(QChar(code));
}

// Four upper-case digits per UTF-16 unit, the form of a text map's destinations: "fi" gives
// 00660069.
QString hexOf(const QString& text)
{
    QString hex;
    for (QChar c : text)
        hex += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return hex;
}

// Rewrites the destinations of "bfchar" pairs and "bfrange" arrays; a range with one
// destination that counts up is left as it is unless it covers a single code.
QByteArray repairTextMap(const QByteArray& cmap, bool* changed)
{
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const QStringList lines = QString::fromLatin1(cmap).split(QLatin1Char('\n'));
    QStringList out;
    enum class Section { none, chars, ranges } section = Section::none;
    for (const QString& line : lines) {
        if (line.endsWith(QLatin1String("beginbfchar")))
            section = Section::chars;
        else if (line.endsWith(QLatin1String("beginbfrange")))
            section = Section::ranges;
        else if (line.startsWith(QLatin1String("endbf")))
            section = Section::none;
        else if (section != Section::none) {
            QString rewritten;
            qsizetype last = 0;
            int index = 0;
            QString firstCode;
            QString secondCode;
            for (auto it = token.globalMatch(line); it.hasNext(); ++index) {
                const auto match = it.next();
                const QString hex = match.captured(1);
                if (index == 0)
                    firstCode = hex;
                if (index == 1)
                    secondCode = hex;
                // A bfchar line starts with one source code, a bfrange line with the first and
                // last code of the range. These must stay as they are, since they tie the entry to
                // its glyphs.
                const bool destination = section == Section::chars ? index >= 1 : index >= 2;
                // <0005> <0005> <FB01> covers one code and becomes <0005> <0005> <00660069>, while
                // <0005> <0007> <2F42> is kept, because a new start value would change what all
                // three codes count up from.
                const bool singleRangeDestination = section == Section::ranges && !line.contains(QLatin1Char('['));
                rewritten += QStringView(line).mid(last, match.capturedStart() - last);
                // Four digits are a single UTF-16 unit; a longer destination already names several
                // units and passes through.
                if (destination && hex.size() == 4 && (!singleRangeDestination || firstCode == secondCode)) {
                    const auto code = char16_t(hex.toUShort(nullptr, 16));
                    // hexOf writes upper case, so the original is upper-cased for the comparison;
                    // a difference in case alone must not count as a change.
                    const QString better = hexOf(readableCharacter(code));
                    *changed = *changed || better != hex.toUpper();
                    rewritten += QLatin1Char('<') + better + QLatin1Char('>');
                } else {
                    rewritten += match.captured(0);
                }
                last = match.capturedEnd();
            }
            rewritten += QStringView(line).mid(last);
            out.push_back(rewritten);
            continue;
        }
        out.push_back(line);
    }
    return out.join(QLatin1Char('\n')).toLatin1();
}

// Visits every dictionary with a "ToUnicode" entry. A map shared by two fonts is met twice, and
// the second visit finds nothing left to change.
void repairTextMaps(PoDoFo::PdfMemDocument& document)
{
    PoDoFo::PdfVecObjects* objects = &document.GetObjects();
    for (auto it = objects->begin(); it != objects->end(); ++it) {
        PoDoFo::PdfObject* font = *it;
        if (!font->IsDictionary() || !font->GetDictionary().HasKey(PoDoFo::PdfName("ToUnicode")))
            continue;
        const PoDoFo::PdfObject* key = font->GetDictionary().GetKey(PoDoFo::PdfName("ToUnicode"));
        // The entry may also be a plain name instead of a reference to a stream; that gives null
        // here and is skipped.
        PoDoFo::PdfObject* map = key->IsReference() ? objects->GetObject(key->GetReference()) : nullptr;
        if (!map || !map->HasStream())
            continue;
        char* buffer = nullptr;
        PoDoFo::pdf_long length = 0;
        map->GetStream()->GetFilteredCopy(&buffer, &length);
        // QByteArray copies the decoded bytes, so PoDoFo's buffer can be released right away,
        // through PoDoFo's own function.
        const QByteArray cmap(buffer, qsizetype(length));
        PoDoFo::podofo_free(buffer);
        bool changed = false;
        const QByteArray repaired = repairTextMap(cmap, &changed);
        if (changed)
            map->GetStream()->Set(repaired.constData(), PoDoFo::pdf_long(repaired.size()));
    }
}

} // namespace

// `finished` is assigned only after the whole document has been written, so a PoDoFo failure
// leaves it untouched.
bool PdfFormsFinisher::finish(const QByteArray& pdf, const std::vector<PdfCheckboxField>& fields, QByteArray* finished,
                              QString* error)
{
    // These switches are global to PoDoFo, so they are set once and not by each export.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        PoDoFo::PdfError::EnableDebug(false);
        PoDoFo::PdfError::EnableLogging(false);
    });
    try {
        PoDoFo::PdfMemDocument document;
        document.LoadFromBuffer(pdf.constData(), long(pdf.size()));
        std::vector<double> drawnHeights;
        for (int i = 0; i < document.GetPageCount(); ++i) {
            PoDoFo::PdfPage* page = document.GetPage(i);
            // Must come before the new MediaBox is stored, or the height the drawing was laid out
            // on is lost.
            drawnHeights.push_back(page->GetMediaBox().GetHeight());
            PoDoFo::PdfVariant box;
            PoDoFo::PdfRect(0, 0, PdfPageFormat::kWidth, PdfPageFormat::kHeight).ToVariant(box);
            page->GetObject()->GetDictionary().AddKey(PoDoFo::PdfName("MediaBox"), box);
            // Viewers show the crop box where there is one, so an old one would hide the new page
            // size.
            page->GetObject()->GetDictionary().RemoveKey(PoDoFo::PdfName("CropBox"));
        }
        for (const PdfCheckboxField& field : fields) {
            if (field.page < 0 || field.page >= document.GetPageCount())
                continue;
            PoDoFo::PdfPage* page = document.GetPage(field.page);
            // The drawing was placed on the page box Qt wrote; the fields follow it.
            const double bottom = drawnHeights[std::size_t(field.page)] - field.rect.bottom();
            // Field rectangles count y from the top, PDF from the bottom: on a page drawn 842
            // high, a field whose lower edge is 100 from the top gets its bottom at 742.
            const PoDoFo::PdfRect rect(field.rect.left(), bottom, field.rect.width(), field.rect.height());
            PoDoFo::PdfCheckBox box(page, rect, &document);
            const QByteArray name = field.name.toUtf8();
            // The cast selects PoDoFo's UTF-8 constructor; a plain char pointer would be read in
            // another encoding.
            box.SetFieldName(PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8*>(name.constData())));
            const PoDoFo::PdfRect appearanceRect(0, 0, field.rect.width(), field.rect.height());
            PoDoFo::PdfXObject on(appearanceRect, &document);
            PoDoFo::PdfXObject off(appearanceRect, &document);
            drawBoxAppearance(on, field.rect.width(), true);
            drawBoxAppearance(off, field.rect.width(), false);
            box.SetAppearanceChecked(on);
            box.SetAppearanceUnchecked(off);
            box.SetChecked(field.checked);
        }
        repairTextMaps(document);
        PoDoFo::PdfRefCountedBuffer buffer;
        PoDoFo::PdfOutputDevice device(&buffer);
        // The device's length tells how many bytes were written; they are copied out because the
        // buffer dies with this scope.
        document.Write(&device);
        *finished = QByteArray(buffer.GetBuffer(), qsizetype(device.GetLength()));
        return true;
    } catch (const PoDoFo::PdfError& failure) {
        *error = QString::fromUtf8(PoDoFo::PdfError::ErrorMessage(failure.GetError()));
        return false;
    }
}

} // namespace ltt::convert

#include "moc_pdf_forms_finisher.cpp"
