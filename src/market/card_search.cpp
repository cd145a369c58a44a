/*
 * Finds cards whose title, or the pinyin of whose title, matches a typed query. `pinyinKey` turns
 * the Han characters of a title into Latin letters without tones through ICU. `onSearchCards`
 * builds both lowercase forms for every card and goes over them in three passes, from equal
 * through contained to scattered letters, so better matches come first. If nothing matches, it
 * falls back to the cards titled `kCustomWritingTitle`.
 */
#include "market/card_search.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uscript.h>

#include <memory>

namespace ltt::market {

namespace {

bool isHan(char32_t codePoint)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(UChar32(codePoint), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

icu::UnicodeString toIcu(const QString& text)
{
    // Both libraries store UTF-16, so the units are taken over without conversion.
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Tones are combining marks after decomposition; the diaeresis of ü is kept apart as v.
QString tonelessPinyin(const QString& reading)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return reading;
    const QString decomposed = fromIcu(nfd->normalize(toIcu(reading), status));
    if (U_FAILURE(status))
        return reading;
    QString out;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed[i];
        // Tested at the `u`, before the mark itself is reached; otherwise the diaeresis would be
        // dropped like a tone and "lǜ" would become "lu" instead of "lv". The tone mark that
        // follows is skipped in the next round.
        if (c == u'u' && i + 1 < decomposed.size() && decomposed[i + 1] == QChar(0x0308)) {
            out += u'v';
            ++i;
        } else if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        } else if (!c.isSpace()) {
            out += c;
        }
    }
    return out;
}

// Made once: building the transliterator parses its rules. The search runs on the UI thread.
icu::Transliterator* hanToLatin()
{
    // A failed creation is kept as null and not tried again, so callers must handle null.
    static const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance(icu::UnicodeString(u"Han-Latin"), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return transliterator.get();
}

} // namespace

QString pinyinKey(const QString& title)
{
    icu::Transliterator* converter = hanToLatin();
    QString key;
    // Goes by code point, so a character made of a surrogate pair stays whole. Each is converted
    // alone, without its neighbours: "AI写作" gives "AIxiezuo", with no spaces between syllables.
    for (const char32_t codePoint : title.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (!isHan(codePoint)) {
            key += character;
            continue;
        }
        icu::UnicodeString reading = toIcu(character);
        if (converter)
            converter->transliterate(reading);
        const QString latin = tonelessPinyin(fromIcu(reading));
        // ICU leaves a character it has no rule for unchanged, hence the look for Han in the
        // result.
        const bool converted = converter && !latin.isEmpty() &&
                               std::none_of(latin.begin(), latin.end(), [](QChar c) { return isHan(c.unicode()); });
        key += converted ? latin : title;
    }
    return key;
}

bool isSubsequence(const QString& query, const QString& text)
{
    // `i` moves only on a match, so the letters must appear in order but may have gaps: "xz" is
    // found in "xiezuo", "zx" is not. An empty query matches any text.
    qsizetype i = 0;
    for (qsizetype j = 0; j < text.size() && i < query.size(); ++j)
        if (text[j] == query[i])
            ++i;
    return i == query.size();
}

std::vector<AICard> onSearchCards(const QString& query, const std::vector<AICategory>& categories)
{
    // A blank query becomes empty, which every title contains, so all cards are returned.
    const QString q = query.toLower().trimmed();
    struct Candidate {
        // Points into `categories`, which outlives the candidates; the results are copies.
        const AICard* card;
        QString title;
        QString pinyin;
    };
    std::vector<Candidate> candidates;
    for (const AICategory& category : categories)
        for (const AICard& card : category.aiCards)
            candidates.push_back({&card, card.title.toLower(), pinyinKey(card.title).toLower()});

    std::vector<AICard> exact;
    std::vector<AICard> rest;
    // Inserting at the front reverses the list order: of two exact matches the later card comes
    // first.
    for (const Candidate& c : candidates)
        if (c.title == q || c.pinyin == q)
            exact.insert(exact.begin(), *c.card);
    for (const Candidate& c : candidates)
        if (c.title != q && c.pinyin != q && (c.title.contains(q) || c.pinyin.contains(q)))
            rest.push_back(*c.card);
    // An equal title also contains the query, so this pass skips whatever the first two took and
    // no candidate is added twice.
    for (const Candidate& c : candidates)
        if (!c.title.contains(q) && !c.pinyin.contains(q) && (isSubsequence(q, c.title) || isSubsequence(q, c.pinyin)))
            rest.push_back(*c.card);

    std::vector<AICard> found = std::move(exact);
    found.insert(found.end(), rest.begin(), rest.end());
    if (found.empty())
        for (const Candidate& c : candidates)
            if (c.card->title == kCustomWritingTitle)
                found.push_back(*c.card);
    return found;
}

} // namespace ltt::market
