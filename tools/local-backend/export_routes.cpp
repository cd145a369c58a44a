/*
 * Answers a Markdown export request with a Word document built entirely in memory. The route hands
 * the text to wordDocument, which wraps each line in a paragraph, adds the two package parts Word
 * needs to find the document, and packs all three into a ZIP container; Base64 then makes the
 * bytes fit for JSON. No state is kept between calls, apart from the checksum table built on first
 * use.
 */
#include "local-backend/export_routes.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

namespace ltt::backend {

namespace {

// The reflected CRC-32 that ZIP headers carry, one table lookup per byte. The register starts with
// all bits set and is inverted at the end, so empty input gives 0.
std::uint32_t zipCrc32(const std::string& bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// ZIP numbers are stored low byte first: 0x0800 in 2 bytes becomes 00 08. Ask for at most 4 bytes,
// as value has only 32 bits to shift out.
void putLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// Entries stored without compression: enough for a reader, and no zlib in the stand-in.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Local headers and data go straight to out, while the matching directory records gather
    // separately, because the format wants the directory after the last entry.
    std::string out;
    std::string directory;
    for (const auto& [name, data] : entries) {
        // Taken before the header is written, since the directory must point at the header's first
        // byte. The first entry gets 0, the second 30 header bytes plus the first name and data.
        const std::uint32_t offset = std::uint32_t(out.size());
        const std::uint32_t crc = zipCrc32(data);
        const auto size = std::uint32_t(data.size());
        putLittleEndian(out, 0x04034b50, 4);
        putLittleEndian(out, 20, 2); // version needed
        putLittleEndian(out, 0x0800, 2); // names are UTF-8
        putLittleEndian(out, 0, 2); // stored
        putLittleEndian(out, 0, 4); // time and date
        putLittleEndian(out, crc, 4);
        // Compressed and plain size are the same number, as the data is stored.
        putLittleEndian(out, size, 4);
        putLittleEndian(out, size, 4);
        putLittleEndian(out, std::uint32_t(name.size()), 2);
        putLittleEndian(out, 0, 2);
        out += name;
        out += data;

        putLittleEndian(directory, 0x02014b50, 4);
        putLittleEndian(directory, 20, 2);
        putLittleEndian(directory, 20, 2);
        putLittleEndian(directory, 0x0800, 2);
        putLittleEndian(directory, 0, 2);
        putLittleEndian(directory, 0, 4);
        putLittleEndian(directory, crc, 4);
        putLittleEndian(directory, size, 4);
        putLittleEndian(directory, size, 4);
        putLittleEndian(directory, std::uint32_t(name.size()), 2);
        putLittleEndian(directory, 0, 2); // extra
        putLittleEndian(directory, 0, 2); // comment
        putLittleEndian(directory, 0, 2); // disk
        putLittleEndian(directory, 0, 2); // internal attributes
        putLittleEndian(directory, 0, 4); // external attributes
        putLittleEndian(directory, offset, 4);
        directory += name;
    }
    const auto directoryOffset = std::uint32_t(out.size());
    out += directory;
    putLittleEndian(out, 0x06054b50, 4);
    // Two 2-byte disk numbers in one write, both 0 for a single-disk archive.
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, std::uint32_t(entries.size()), 2);
    putLittleEndian(out, std::uint32_t(entries.size()), 2);
    putLittleEndian(out, std::uint32_t(directory.size()), 4);
    putLittleEndian(out, directoryOffset, 4);
    putLittleEndian(out, 0, 2);
    return out;
}

// Works on the input one character at a time, so the ampersands it writes are not escaped again:
// "a<b" becomes "a&lt;b". UTF-8 bytes pass through unchanged.
std::string escapeWordXml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string base64(const std::string& bytes)
{
    // Every 3 bytes started take 4 characters, so 4 bytes need 8. The NUL that EVP_EncodeBlock
    // adds falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(std::size_t(written));
    return out;
}

} // namespace

std::string ExportRoutes::wordDocument(const std::string& markdown)
{
    // Markdown marks stay as plain text. An empty line makes an empty paragraph, but a final
    // newline adds none: "a\n\nb\n" gives three paragraphs.
    std::ostringstream body;
    std::istringstream lines(markdown);
    for (std::string line; std::getline(lines, line);)
        body << "<w:p><w:r><w:t xml:space=\"preserve\">" << escapeWordXml(line) << "</w:t></w:r></w:p>";
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        + body.str() + "</w:body></w:document>";
    const std::string contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    // The target here, the override's part name above and the entry name below must agree, or a
    // reader cannot find the document.
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    return storedZip({{"[Content_Types].xml", contentTypes}, {"_rels/.rels", rels}, {"word/document.xml", document}});
}

void ExportRoutes::install(LocalBackend& backend)
{
    backend.route("POST", kWordPath, [](const Call& call) {
        // The object test must come first, as the later ones look up a key. An empty string passes
        // and yields a document without paragraphs.
        if (!call.body.is_object() || !call.body.contains("content") || !call.body["content"].is_string())
            return Reply::fail(kRefusedCode, kNoContent);
        return Reply::ok(base64(wordDocument(call.body["content"].get<std::string>())));
    });
}

} // namespace ltt::backend
