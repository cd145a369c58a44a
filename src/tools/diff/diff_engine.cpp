#include "tools/diff/diff_engine.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

// The steps, their order and their tie-breaking follow the published algorithm closely: wherever a
// choice between equally short scripts is made, the reference makes it the same way, so its scripts
// are this engine's truth tables. Texts are views into the caller's strings until an operation
// owns its text.

namespace ltt::diff {
namespace {

using Kind = DiffOperation::Kind;
using Clock = DiffEngine::Clock;

template <class Unit>
struct EngineOp {
    Kind kind;
    std::basic_string<Unit> text;
};

template <class Unit>
using EngineOps = std::vector<EngineOp<Unit>>;

using Text16 = std::u16string;
using View16 = std::u16string_view;
using Ops16 = EngineOps<char16_t>;

// One diff call: its deadline, whether it was reached, and whether half-match may be used. A
// stop asked for by the caller counts as the deadline passing.
struct DiffCall {
    std::optional<Clock::time_point> deadline;
    std::stop_token stop;
    bool halfMatch = false;
    bool deadlineReached = false;

    bool expired() const { return stop.stop_requested() || (deadline && Clock::now() > *deadline); }
};

template <class Unit>
size_t commonPrefixLength(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b)
{
    const size_t n = std::min(a.size(), b.size());
    return size_t(std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin());
}

template <class Unit>
size_t commonSuffixLength(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b)
{
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[a.size() - 1 - i] == b[b.size() - 1 - i])
        ++i;
    return i;
}

// Whether two runs of units are the same, compared as memory: the standard comparison of views of
// char16_t goes unit by unit, and the runs compared include whole equalities.
template <class Unit>
bool sameUnits(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Unit)) == 0);
}

// The first place in [first, last) that holds `unit`, or `last`: Qt's search of a string uses the
// processor's vector instructions, the standard one for char16_t goes unit by unit.
template <class Unit>
const Unit* findUnit(const Unit* first, const Unit* last, Unit unit)
{
    if constexpr (std::is_same_v<Unit, char16_t>) {
        const qsizetype at = QStringView(first, last - first).indexOf(QChar(unit));
        return at < 0 ? last : first + at;
    } else {
        return std::find(first, last, unit);
    }
}

// The longest suffix of `a` that is a prefix of `b`.
size_t commonOverlapLength(View16 a, View16 b)
{
    const size_t lengthA = a.size();
    const size_t lengthB = b.size();
    if (lengthA == 0 || lengthB == 0)
        return 0;
    if (lengthA > lengthB)
        a = a.substr(lengthA - lengthB);
    else if (lengthA < lengthB)
        b = b.substr(0, lengthA);
    const size_t n = std::min(lengthA, lengthB);
    if (sameUnits(a, b))
        return n;
    size_t best = 0;
    size_t length = 1;
    while (length <= n) {
        const size_t found = b.find(a.substr(n - length));
        if (found == View16::npos)
            return best;
        length += found;
        if (found == 0 || sameUnits(a.substr(n - length), b.substr(0, length))) {
            best = length;
            ++length;
        }
    }
    return best;
}

// Joins runs of edits into one deletion and one insertion, factors their common prefix and suffix
// into the equalities around them, joins neighbouring equalities and then shifts single edits
// sideways where that removes an equality, until nothing changes.
template <class Unit>
void cleanupMerge(EngineOps<Unit>& diffs)
{
    using Text = std::basic_string<Unit>;
    using View = std::basic_string_view<Unit>;
    EngineOps<Unit> out;
    out.reserve(diffs.size() + 1);
    Text textDelete;
    Text textInsert;
    int countDelete = 0;
    int countInsert = 0;
    for (size_t i = 0; i <= diffs.size(); ++i) {
        if (i < diffs.size() && diffs[i].kind == Kind::Insert) {
            ++countInsert;
            textInsert += diffs[i].text;
            continue;
        }
        if (i < diffs.size() && diffs[i].kind == Kind::Delete) {
            ++countDelete;
            textDelete += diffs[i].text;
            continue;
        }
        Text equal = i < diffs.size() ? std::move(diffs[i].text) : Text();
        if (countDelete + countInsert > 1) {
            if (countDelete != 0 && countInsert != 0) {
                const size_t prefix = commonPrefixLength<Unit>(textInsert, textDelete);
                if (prefix != 0) {
                    if (!out.empty() && out.back().kind == Kind::Equal)
                        out.back().text.append(textInsert, 0, prefix);
                    else
                        out.insert(out.begin(), {Kind::Equal, textInsert.substr(0, prefix)});
                    textInsert.erase(0, prefix);
                    textDelete.erase(0, prefix);
                }
                const size_t suffix = commonSuffixLength<Unit>(textInsert, textDelete);
                if (suffix != 0) {
                    equal.insert(0, textInsert, textInsert.size() - suffix, suffix);
                    textInsert.resize(textInsert.size() - suffix);
                    textDelete.resize(textDelete.size() - suffix);
                }
            }
            if (!textDelete.empty())
                out.push_back({Kind::Delete, std::move(textDelete)});
            if (!textInsert.empty())
                out.push_back({Kind::Insert, std::move(textInsert)});
            out.push_back({Kind::Equal, std::move(equal)});
        } else if (countDelete + countInsert == 1) {
            if (countDelete != 0)
                out.push_back({Kind::Delete, std::move(textDelete)});
            else
                out.push_back({Kind::Insert, std::move(textInsert)});
            out.push_back({Kind::Equal, std::move(equal)});
        } else if (!out.empty() && out.back().kind == Kind::Equal) {
            out.back().text += equal;
        } else {
            out.push_back({Kind::Equal, std::move(equal)});
        }
        countDelete = 0;
        countInsert = 0;
        textDelete.clear();
        textInsert.clear();
    }
    if (!out.empty() && out.back().text.empty())
        out.pop_back();

    // A<ins>BA</ins>C becomes <ins>AB</ins>AC.
    bool changes = false;
    for (size_t p = 1; p + 1 < out.size(); ++p) {
        if (out[p - 1].kind != Kind::Equal || out[p + 1].kind != Kind::Equal)
            continue;
        Text& previous = out[p - 1].text;
        Text& edit = out[p].text;
        Text& next = out[p + 1].text;
        if (edit.size() >= previous.size() && sameUnits(View(edit).substr(edit.size() - previous.size()), View(previous))) {
            edit = previous + edit.substr(0, edit.size() - previous.size());
            next = previous + next;
            out.erase(out.begin() + std::ptrdiff_t(p - 1));
            changes = true;
        } else if (edit.size() >= next.size() && sameUnits(View(edit).substr(0, next.size()), View(next))) {
            previous += next;
            edit = edit.substr(next.size()) + next;
            out.erase(out.begin() + std::ptrdiff_t(p + 1));
            changes = true;
        }
    }
    diffs = std::move(out);
    if (changes)
        cleanupMerge(diffs);
}

// Lines as symbols: one 32-bit symbol per distinct line (its "\n" included), symbol 0 unused, so
// that any number of distinct lines stays apart.
struct LineSymbols {
    std::u32string left;
    std::u32string right;
    std::vector<View16> lines;
};

// A line's hash: eight bytes at a time, each mixed in by a multiplication. Lines are hashed once
// each, tens of thousands of them in a long text, and Qt's string hash (SipHash for the seed 0
// that makes it repeatable) costs several times as much; the standard one for char16_t views too.
struct LineHash {
    size_t operator()(View16 line) const noexcept
    {
        constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
        const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
        size_t size = line.size() * sizeof(char16_t);
        std::uint64_t hash = size;
        const auto mix = [&](std::uint64_t word) {
            hash = (hash ^ word) * kMultiplier;
            hash ^= hash >> 32;
        };
        for (; size >= sizeof(std::uint64_t); bytes += sizeof(std::uint64_t), size -= sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, bytes, sizeof word);
            mix(word);
        }
        std::uint64_t rest = 0;
        std::memcpy(&rest, bytes, size);
        mix(rest);
        return size_t(hash);
    }
};

struct SameLine {
    bool operator()(View16 a, View16 b) const noexcept { return sameUnits(a, b); }
};

LineSymbols linesToSymbols(View16 left, View16 right)
{
    LineSymbols symbols;
    symbols.lines.emplace_back();
    std::unordered_map<View16, char32_t, LineHash, SameLine> numbers;
    const auto encode = [&](View16 text) {
        std::u32string out;
        const QStringView units(text.data(), qsizetype(text.size()));
        size_t lineStart = 0;
        while (lineStart < text.size()) {
            const qsizetype found = units.indexOf(u'\n', qsizetype(lineStart));
            const size_t lineEnd = found < 0 ? text.size() - 1 : size_t(found);
            const View16 line = text.substr(lineStart, lineEnd + 1 - lineStart);
            const auto [it, added] = numbers.try_emplace(line, char32_t(symbols.lines.size()));
            if (added)
                symbols.lines.push_back(line);
            out.push_back(it->second);
            lineStart = lineEnd + 1;
        }
        return out;
    };
    symbols.left = encode(left);
    symbols.right = encode(right);
    return symbols;
}

Ops16 symbolsToLines(const EngineOps<char32_t>& diffs, const std::vector<View16>& lines)
{
    Ops16 out;
    out.reserve(diffs.size());
    for (const auto& op : diffs) {
        Text16 text;
        for (const char32_t symbol : op.text)
            text += lines[symbol];
        out.push_back({op.kind, std::move(text)});
    }
    return out;
}

void cleanupSemanticCore(Ops16& diffs);

template <class Unit>
class Differ {
public:
    using Text = std::basic_string<Unit>;
    using View = std::basic_string_view<Unit>;
    using Ops = EngineOps<Unit>;

    explicit Differ(DiffCall& call)
        : m_call(call)
    {
    }

    Ops diff(View text1, View text2, bool checkLines)
    {
        if (sameUnits(text1, text2)) {
            if (text1.empty())
                return {};
            return {{Kind::Equal, Text(text1)}};
        }
        const size_t prefixLength = commonPrefixLength(text1, text2);
        const View prefix = text1.substr(0, prefixLength);
        text1.remove_prefix(prefixLength);
        text2.remove_prefix(prefixLength);
        const size_t suffixLength = commonSuffixLength(text1, text2);
        const View suffix = text1.substr(text1.size() - suffixLength);
        text1.remove_suffix(suffixLength);
        text2.remove_suffix(suffixLength);

        Ops diffs = compute(text1, text2, checkLines);
        if (!prefix.empty())
            diffs.insert(diffs.begin(), {Kind::Equal, Text(prefix)});
        if (!suffix.empty())
            diffs.push_back({Kind::Equal, Text(suffix)});
        cleanupMerge(diffs);
        return diffs;
    }

private:
    // The two texts share neither a prefix nor a suffix.
    Ops compute(View text1, View text2, bool checkLines)
    {
        if (text1.empty())
            return {{Kind::Insert, Text(text2)}};
        if (text2.empty())
            return {{Kind::Delete, Text(text1)}};
        const bool leftLonger = text1.size() > text2.size();
        const View longText = leftLonger ? text1 : text2;
        const View shortText = leftLonger ? text2 : text1;
        const std::optional<size_t> contained = findUntilDeadline(longText, shortText);
        if (!contained) // out of time, given up whole as the bisection does
            return {{Kind::Delete, Text(text1)}, {Kind::Insert, Text(text2)}};
        if (const size_t i = *contained; i != View::npos) {
            const Kind outer = leftLonger ? Kind::Delete : Kind::Insert;
            return {{outer, Text(longText.substr(0, i))},
                    {Kind::Equal, Text(shortText)},
                    {outer, Text(longText.substr(i + shortText.size()))}};
        }
        if (shortText.size() == 1)
            return {{Kind::Delete, Text(text1)}, {Kind::Insert, Text(text2)}};
        if (const auto match = halfMatch(text1, text2)) {
            Ops diffs = diff(match->text1Before, match->text2Before, checkLines);
            Ops after = diff(match->text1After, match->text2After, checkLines);
            diffs.push_back({Kind::Equal, Text(match->common)});
            diffs.insert(diffs.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
            return diffs;
        }
        if constexpr (std::is_same_v<Unit, char16_t>) {
            if (checkLines && text1.size() > 100 && text2.size() > 100)
                return lineMode(text1, text2);
        }
        return bisect(text1, text2);
    }

    struct HalfMatch {
        View text1Before, text1After, text2Before, text2After, common;
    };

    // A common middle at least half as long as the longer text splits the problem in two. The
    // result need not be minimal, so only a diff with a deadline takes this short cut.
    std::optional<HalfMatch> halfMatch(View text1, View text2) const
    {
        if (!m_call.halfMatch)
            return std::nullopt;
        const bool leftLonger = text1.size() > text2.size();
        const View longText = leftLonger ? text1 : text2;
        const View shortText = leftLonger ? text2 : text1;
        if (longText.size() < 4 || shortText.size() * 2 < longText.size())
            return std::nullopt;
        // Each place the seed recurs costs a walk over both texts, and a text of one repeated
        // character makes that every place: the clock is read before each.
        bool gaveUp = false;
        // Long before, long after, short before, short after, common.
        const auto seededAt = [&](size_t i) -> std::optional<HalfMatch> {
            const View seed = longText.substr(i, longText.size() / 4);
            HalfMatch best;
            size_t bestLength = 0;
            std::optional<size_t> found = findUntilDeadline(shortText, seed);
            for (; found && *found != View::npos; found = findUntilDeadline(shortText, seed, *found + 1)) {
                if (m_call.expired()) {
                    m_call.deadlineReached = true;
                    gaveUp = true;
                    return std::nullopt;
                }
                const size_t j = *found;
                const size_t prefix = commonPrefixLength(longText.substr(i), shortText.substr(j));
                const size_t suffix = commonSuffixLength(longText.substr(0, i), shortText.substr(0, j));
                if (bestLength < suffix + prefix) {
                    bestLength = suffix + prefix;
                    best = {longText.substr(0, i - suffix), longText.substr(i + prefix), shortText.substr(0, j - suffix),
                            shortText.substr(j + prefix), shortText.substr(j - suffix, suffix + prefix)};
                }
            }
            if (!found) {
                gaveUp = true;
                return std::nullopt;
            }
            if (bestLength * 2 >= longText.size())
                return best;
            return std::nullopt;
        };
        const auto first = seededAt((longText.size() + 3) / 4);
        if (gaveUp)
            return std::nullopt;
        const auto second = seededAt((longText.size() + 1) / 2);
        if (gaveUp || (!first && !second))
            return std::nullopt;
        HalfMatch match;
        if (!second)
            match = *first;
        else if (!first)
            match = *second;
        else
            match = first->common.size() > second->common.size() ? *first : *second;
        if (leftLonger)
            return match;
        return HalfMatch {match.text2Before, match.text2After, match.text1Before, match.text1After, match.common};
    }

    // text.find(pattern, from), or nothing once the deadline has passed. Where the pattern almost
    // recurs at every place (a run of one unit searched for a run that ends in another) the search
    // costs the pattern's length at each, so the clock is read after every so many units compared.
    std::optional<size_t> findUntilDeadline(View text, View pattern, size_t from = 0) const
    {
        if (pattern.empty())
            return from <= text.size() ? from : View::npos;
        if (pattern.size() > text.size() || from > text.size() - pattern.size())
            return View::npos;
        constexpr size_t kUnitsBetweenClockReads = 1 << 16;
        const Unit* const begin = text.data();
        // One past the last place where the pattern still fits.
        const Unit* const end = begin + (text.size() - pattern.size() + 1);
        size_t work = 0;
        for (const Unit* at = findUnit(begin + from, end, pattern.front()); at != end; at = findUnit(at + 1, end, pattern.front())) {
            const size_t same = commonPrefixLength(View(at, pattern.size()), pattern);
            if (same == pattern.size())
                return size_t(at - begin);
            work += same + 1;
            if (work >= kUnitsBetweenClockReads) {
                work = 0;
                if (m_call.expired()) {
                    m_call.deadlineReached = true;
                    return std::nullopt;
                }
            }
        }
        return View::npos;
    }

    // Myers' middle snake: the forward and the reverse path grow one edit at a time until they
    // overlap, and the problem splits there.
    Ops bisect(View text1, View text2)
    {
        const auto length1 = std::ptrdiff_t(text1.size());
        const auto length2 = std::ptrdiff_t(text2.size());
        const std::ptrdiff_t maxD = (length1 + length2 + 1) / 2;
        const std::ptrdiff_t vOffset = maxD;
        const std::ptrdiff_t vLength = 2 * maxD;
        std::vector<std::ptrdiff_t> v1(size_t(vLength), -1);
        std::vector<std::ptrdiff_t> v2(size_t(vLength), -1);
        v1[size_t(vOffset + 1)] = 0;
        v2[size_t(vOffset + 1)] = 0;
        const std::ptrdiff_t delta = length1 - length2;
        // With an odd delta the forward path finds the overlap, with an even one the reverse path.
        const bool front = delta % 2 != 0;
        std::ptrdiff_t k1Start = 0, k1End = 0, k2Start = 0, k2End = 0;
        const Unit* a = text1.data();
        const Unit* b = text2.data();
        for (std::ptrdiff_t d = 0; d < maxD; ++d) {
            if (m_call.expired()) {
                m_call.deadlineReached = true;
                break;
            }
            for (std::ptrdiff_t k1 = -d + k1Start; k1 <= d - k1End; k1 += 2) {
                const std::ptrdiff_t k1Offset = vOffset + k1;
                std::ptrdiff_t x1;
                if (k1 == -d || (k1 != d && v1[size_t(k1Offset - 1)] < v1[size_t(k1Offset + 1)]))
                    x1 = v1[size_t(k1Offset + 1)];
                else
                    x1 = v1[size_t(k1Offset - 1)] + 1;
                std::ptrdiff_t y1 = x1 - k1;
                while (x1 < length1 && y1 < length2 && a[x1] == b[y1]) {
                    ++x1;
                    ++y1;
                }
                v1[size_t(k1Offset)] = x1;
                if (x1 > length1) {
                    k1End += 2;
                } else if (y1 > length2) {
                    k1Start += 2;
                } else if (front) {
                    const std::ptrdiff_t k2Offset = vOffset + delta - k1;
                    if (k2Offset >= 0 && k2Offset < vLength && v2[size_t(k2Offset)] != -1) {
                        if (x1 >= length1 - v2[size_t(k2Offset)])
                            return bisectSplit(text1, text2, size_t(x1), size_t(y1));
                    }
                }
            }
            for (std::ptrdiff_t k2 = -d + k2Start; k2 <= d - k2End; k2 += 2) {
                const std::ptrdiff_t k2Offset = vOffset + k2;
                std::ptrdiff_t x2;
                if (k2 == -d || (k2 != d && v2[size_t(k2Offset - 1)] < v2[size_t(k2Offset + 1)]))
                    x2 = v2[size_t(k2Offset + 1)];
                else
                    x2 = v2[size_t(k2Offset - 1)] + 1;
                std::ptrdiff_t y2 = x2 - k2;
                while (x2 < length1 && y2 < length2 && a[length1 - x2 - 1] == b[length2 - y2 - 1]) {
                    ++x2;
                    ++y2;
                }
                v2[size_t(k2Offset)] = x2;
                if (x2 > length1) {
                    k2End += 2;
                } else if (y2 > length2) {
                    k2Start += 2;
                } else if (!front) {
                    const std::ptrdiff_t k1Offset = vOffset + delta - k2;
                    if (k1Offset >= 0 && k1Offset < vLength && v1[size_t(k1Offset)] != -1) {
                        const std::ptrdiff_t x1 = v1[size_t(k1Offset)];
                        const std::ptrdiff_t y1 = vOffset + x1 - k1Offset;
                        if (x1 >= length1 - x2)
                            return bisectSplit(text1, text2, size_t(x1), size_t(y1));
                    }
                }
            }
        }
        // Out of time, or (in theory) no common unit at all.
        return {{Kind::Delete, Text(text1)}, {Kind::Insert, Text(text2)}};
    }

    Ops bisectSplit(View text1, View text2, size_t x, size_t y)
    {
        Ops diffs = diff(text1.substr(0, x), text2.substr(0, y), false);
        Ops after = diff(text1.substr(x), text2.substr(y), false);
        diffs.insert(diffs.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
        return diffs;
    }

    // Lines first, then each replaced block of lines by character.
    Ops lineMode(View text1, View text2)
    {
        const LineSymbols symbols = linesToSymbols(text1, text2);
        Differ<char32_t> lineDiffer(m_call);
        Ops diffs = symbolsToLines(lineDiffer.diff(symbols.left, symbols.right, false), symbols.lines);
        // Drops freak line matches such as blank lines between replaced blocks.
        cleanupSemanticCore(diffs);

        Ops out;
        out.reserve(diffs.size());
        Ops run;
        Text textDelete;
        Text textInsert;
        const auto closeRun = [&] {
            if (!textDelete.empty() && !textInsert.empty()) {
                Ops sub = diff(textDelete, textInsert, false);
                out.insert(out.end(), std::make_move_iterator(sub.begin()), std::make_move_iterator(sub.end()));
            } else {
                out.insert(out.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
            }
            run.clear();
            textDelete.clear();
            textInsert.clear();
        };
        for (auto& op : diffs) {
            if (op.kind == Kind::Equal) {
                closeRun();
                out.push_back(std::move(op));
                continue;
            }
            (op.kind == Kind::Delete ? textDelete : textInsert) += op.text;
            run.push_back(std::move(op));
        }
        closeRun();
        return out;
    }

    DiffCall& m_call;
};

// The score of a boundary between `one` and `two`: 6 at an edge of the text, 5 at a blank line,
// 4 at a line break, 3 at the end of a sentence, 2 at whitespace, 1 at other punctuation, 0 inside
// a word. The classes are the reference's: ASCII letters and digits only, JavaScript's whitespace.
bool isWordUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isScriptWhitespace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool endsWithBlankLine(View16 text)
{
    return text.ends_with(u"\n\n") || text.ends_with(u"\n\r\n");
}

bool startsWithBlankLine(View16 text)
{
    return text.starts_with(u"\n\n") || text.starts_with(u"\n\r\n") || text.starts_with(u"\r\n\n") ||
           text.starts_with(u"\r\n\r\n");
}

int boundaryScore(View16 one, View16 two)
{
    if (one.empty() || two.empty())
        return 6;
    const char16_t last = one.back();
    const char16_t first = two.front();
    const bool punctuation1 = !isWordUnit(last);
    const bool punctuation2 = !isWordUnit(first);
    const bool whitespace1 = punctuation1 && isScriptWhitespace(last);
    const bool whitespace2 = punctuation2 && isScriptWhitespace(first);
    const bool lineBreak1 = whitespace1 && (last == u'\r' || last == u'\n');
    const bool lineBreak2 = whitespace2 && (first == u'\r' || first == u'\n');
    if ((lineBreak1 && endsWithBlankLine(one)) || (lineBreak2 && startsWithBlankLine(two)))
        return 5;
    if (lineBreak1 || lineBreak2)
        return 4;
    if (punctuation1 && !whitespace1 && whitespace2)
        return 3;
    if (whitespace1 || whitespace2)
        return 2;
    if (punctuation1 || punctuation2)
        return 1;
    return 0;
}

// Slides each single edit between two equalities to the boundary that scores best, the later one
// of equal scores.
void cleanupSemanticLossless(Ops16& diffs)
{
    std::ptrdiff_t p = 1;
    while (p < std::ptrdiff_t(diffs.size()) - 1) {
        const auto at = [&](std::ptrdiff_t i) -> EngineOp<char16_t>& { return diffs[size_t(i)]; };
        if (at(p - 1).kind == Kind::Equal && at(p + 1).kind == Kind::Equal) {
            const Text16& equality1 = at(p - 1).text;
            const Text16& edit = at(p).text;
            const Text16& equality2 = at(p + 1).text;
            // The edit is a window of its own length sliding over one buffer; first as far left as
            // the common suffix with the equality before it allows.
            const size_t common = commonSuffixLength<char16_t>(equality1, edit);
            Text16 buffer;
            buffer.reserve(equality1.size() + edit.size() + common + equality2.size());
            buffer.append(equality1, 0, equality1.size() - common);
            buffer.append(edit, edit.size() - common, common);
            buffer.append(edit, 0, edit.size() - common);
            buffer.append(edit, edit.size() - common, common);
            buffer.append(equality2);
            const View16 all(buffer);
            const size_t length = edit.size();
            const auto score = [&](size_t position) {
                return boundaryScore(all.substr(0, position), all.substr(position, length)) +
                       boundaryScore(all.substr(position, length), all.substr(position + length));
            };
            size_t position = equality1.size() - common;
            size_t bestPosition = position;
            int bestScore = score(position);
            while (position + length < all.size() && all[position] == all[position + length]) {
                ++position;
                if (const int s = score(position); s >= bestScore) {
                    bestScore = s;
                    bestPosition = position;
                }
            }
            if (!sameUnits(View16(equality1), all.substr(0, bestPosition))) {
                Text16 bestEquality1(all.substr(0, bestPosition));
                Text16 bestEdit(all.substr(bestPosition, length));
                Text16 bestEquality2(all.substr(bestPosition + length));
                if (!bestEquality1.empty()) {
                    at(p - 1).text = std::move(bestEquality1);
                } else {
                    diffs.erase(diffs.begin() + (p - 1));
                    --p;
                }
                at(p).text = std::move(bestEdit);
                if (!bestEquality2.empty()) {
                    at(p + 1).text = std::move(bestEquality2);
                } else {
                    diffs.erase(diffs.begin() + (p + 1));
                    --p;
                }
            }
        }
        ++p;
    }
}

// The reference keeps its stack of equalities in an array whose length may drop below zero (two
// pops from a stack of one); later pushes then fill slots below zero, and a restart of the scan
// looks at the length, not at what is stored. Mirrored, so that the scans restart where the
// reference's do.
class EqualityStack {
public:
    void push(size_t index) { m_slots[m_length++] = index; }
    [[nodiscard]] size_t top() const { return m_slots.at(m_length - 1); }
    void dropTwo() { m_length -= 2; }
    [[nodiscard]] std::ptrdiff_t restartFrom() const { return m_length > 0 ? std::ptrdiff_t(top()) : -1; }

private:
    std::unordered_map<std::ptrdiff_t, size_t> m_slots;
    std::ptrdiff_t m_length = 0;
};

// An overlap as long as the whole deletion (or insertion) leaves that operation empty, which the
// reference keeps: in a line pre-pass, a changed line that ends a longer inserted block does so,
// and the empty operation then outlives the whole diff. Dropped here, the equalities around it
// joined, so that every script consists of non-empty operations.
void dropEmptyOperations(Ops16& diffs)
{
    if (std::none_of(diffs.begin(), diffs.end(), [](const auto& op) { return op.text.empty(); }))
        return;
    Ops16 out;
    out.reserve(diffs.size());
    for (auto& op : diffs) {
        if (op.text.empty())
            continue;
        if (!out.empty() && out.back().kind == op.kind)
            out.back().text += op.text;
        else
            out.push_back(std::move(op));
    }
    diffs = std::move(out);
}

void cleanupSemanticCore(Ops16& diffs)
{
    bool changes = false;
    EqualityStack equalities;
    std::optional<size_t> lastEquality;
    std::ptrdiff_t pointer = 0;
    // Lengths of the edits before and after the last equality.
    size_t insertedBefore = 0, deletedBefore = 0, insertedAfter = 0, deletedAfter = 0;
    while (pointer < std::ptrdiff_t(diffs.size())) {
        const auto& op = diffs[size_t(pointer)];
        if (op.kind == Kind::Equal) {
            equalities.push(size_t(pointer));
            insertedBefore = insertedAfter;
            deletedBefore = deletedAfter;
            insertedAfter = 0;
            deletedAfter = 0;
            lastEquality = size_t(pointer);
        } else {
            (op.kind == Kind::Insert ? insertedAfter : deletedAfter) += op.text.size();
            if (lastEquality) {
                const size_t length = diffs[*lastEquality].text.size();
                if (length <= std::max(insertedBefore, deletedBefore) && length <= std::max(insertedAfter, deletedAfter)) {
                    const size_t at = equalities.top();
                    Text16 text = diffs[at].text;
                    diffs.insert(diffs.begin() + std::ptrdiff_t(at), {Kind::Delete, std::move(text)});
                    diffs[at + 1].kind = Kind::Insert;
                    equalities.dropTwo();
                    pointer = equalities.restartFrom();
                    insertedBefore = deletedBefore = insertedAfter = deletedAfter = 0;
                    lastEquality.reset();
                    changes = true;
                }
            }
        }
        ++pointer;
    }
    if (changes)
        cleanupMerge(diffs);
    cleanupSemanticLossless(diffs);

    // abcxxx/xxxdef becomes abc, xxx, def; xxxabc/defxxx becomes def, xxx, abc: only where the
    // overlap is at least half of one of the two texts.
    pointer = 1;
    while (pointer < std::ptrdiff_t(diffs.size())) {
        const auto p = size_t(pointer);
        if (diffs[p - 1].kind == Kind::Delete && diffs[p].kind == Kind::Insert) {
            Text16 deletion = std::move(diffs[p - 1].text);
            Text16 insertion = std::move(diffs[p].text);
            const size_t overlap1 = commonOverlapLength(deletion, insertion);
            const size_t overlap2 = commonOverlapLength(insertion, deletion);
            if (overlap1 >= overlap2 && (2 * overlap1 >= deletion.size() || 2 * overlap1 >= insertion.size())) {
                diffs.insert(diffs.begin() + pointer, {Kind::Equal, insertion.substr(0, overlap1)});
                diffs[p - 1].text = deletion.substr(0, deletion.size() - overlap1);
                diffs[p + 1].text = insertion.substr(overlap1);
                ++pointer;
            } else if (overlap1 < overlap2 && (2 * overlap2 >= deletion.size() || 2 * overlap2 >= insertion.size())) {
                diffs.insert(diffs.begin() + pointer, {Kind::Equal, deletion.substr(0, overlap2)});
                diffs[p - 1] = {Kind::Insert, insertion.substr(0, insertion.size() - overlap2)};
                diffs[p + 1] = {Kind::Delete, deletion.substr(overlap2)};
                ++pointer;
            } else {
                diffs[p - 1].text = std::move(deletion);
                diffs[p].text = std::move(insertion);
            }
            ++pointer;
        }
        ++pointer;
    }
    dropEmptyOperations(diffs);
}

// A run of edits and the equality after it; the first run of a script may be empty.
struct EditRun {
    Text16 deleted;
    Text16 inserted;
    Text16 equal;
    bool grown = false; // took characters of an equality

    [[nodiscard]] bool hasEdits() const { return !deleted.empty() || !inserted.empty(); }
};

// Whether each position 0..size of the text lies between two grapheme clusters.
std::vector<bool> graphemeBoundaries(const Text16& text)
{
    std::vector<bool> at(text.size() + 1, false);
    at.front() = true;
    at.back() = true;
    const QString string(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    for (qsizetype position = finder.toNextBoundary(); position > 0; position = finder.toNextBoundary())
        at[size_t(position)] = true;
    return at;
}

// Whether a grapheme cluster boundary lies on both sides of this unit whatever stands next to it:
// units that no rule joins to a neighbour (neither a carriage return, nor a surrogate, nor an
// extending or spacing mark, nor a prepended or Hangul jamo or syllable). The ranges are the
// common ones of Latin and Chinese text, so that such a text is not walked through the boundary
// finder, which costs more than the diff of it; any other unit leaves the question to the finder.
// Written without a branch, so that a block of units is tested with vector instructions.
constexpr bool alwaysOwnCluster(char16_t unit)
{
    const auto within = [unit](char16_t first, char16_t last) -> unsigned { return char16_t(unit - first) <= char16_t(last - first); };
    const unsigned notReturn = unit != u'\r';
    return ((within(0x0000, 0x02FF) & notReturn) | within(0x2010, 0x2027) | within(0x3000, 0x3029) | within(0x3400, 0x4DBF)
               | within(0x4E00, 0x9FFF) | within(0xFF01, 0xFF5E))
        != 0;
}

// Whether alwaysOwnCluster() holds for every unit of the text: a whole text of Latin or Chinese
// is tested before each cleaned diff, so a block of units at a time and only then an answer.
bool allOwnClusters(View16 text)
{
    constexpr size_t kBlock = 16;
    const char16_t* units = text.data();
    size_t i = 0;
    for (; i + kBlock <= text.size(); i += kBlock) {
        // Of the same width as a unit: GCC 12 vectorises no loop that gathers a bool.
        unsigned short all = 1;
        for (size_t k = 0; k < kBlock; ++k)
            all &= static_cast<unsigned short>(alwaysOwnCluster(units[i + k]));
        if (!all)
            return false;
    }
    return std::all_of(text.begin() + std::ptrdiff_t(i), text.end(), alwaysOwnCluster);
}

// Moves every boundary between an equality and an edit that falls inside a grapheme cluster of
// either text so that the whole cluster ends up inside the edit: 😀 against 😁 share their high
// surrogate, 👍 against 👍🏽 the hand, and two family emoji joined by zero-width joiners all but
// their last person, which the unit diff leaves as equalities of their own and a view would
// colour apart. Where a grown edit's deletion and insertion then begin or end alike, whole
// clusters of that are handed back to the equalities.
void keepGraphemesWhole(Ops16& diffs)
{
    const auto plain = [](const auto& op) { return allOwnClusters(op.text); };
    if (std::all_of(diffs.begin(), diffs.end(), plain))
        return;
    Text16 left;
    Text16 right;
    for (const auto& op : diffs) {
        if (op.kind != Kind::Insert)
            left += op.text;
        if (op.kind != Kind::Delete)
            right += op.text;
    }
    const std::vector<bool> leftAt = graphemeBoundaries(left);
    const std::vector<bool> rightAt = graphemeBoundaries(right);
    if (std::all_of(leftAt.begin(), leftAt.end(), std::identity {}) && std::all_of(rightAt.begin(), rightAt.end(), std::identity {}))
        return;
    const auto whole = [&](size_t leftPosition, size_t rightPosition) { return leftAt[leftPosition] && rightAt[rightPosition]; };

    std::vector<EditRun> runs(1);
    for (auto& op : diffs) {
        if (op.kind == Kind::Equal) {
            runs.back().equal += op.text;
        } else {
            if (!runs.back().equal.empty())
                runs.emplace_back();
            (op.kind == Kind::Delete ? runs.back().deleted : runs.back().inserted) += op.text;
        }
    }

    for (bool again = true; again;) {
        again = false;
        size_t l = 0;
        size_t r = 0;
        for (size_t i = 0; i < runs.size() && !again; ++i) {
            EditRun& run = runs[i];
            l += run.deleted.size();
            r += run.inserted.size();
            if (run.hasEdits()) {
                size_t taken = 0;
                while (taken < run.equal.size() && !whole(l + taken, r + taken))
                    ++taken;
                if (taken > 0) {
                    run.deleted.append(run.equal, 0, taken);
                    run.inserted.append(run.equal, 0, taken);
                    run.equal.erase(0, taken);
                    run.grown = true;
                    l += taken;
                    r += taken;
                }
            }
            if (i + 1 < runs.size()) {
                const size_t size = run.equal.size();
                size_t given = 0;
                while (given < size && !whole(l + size - given, r + size - given))
                    ++given;
                if (given > 0) {
                    EditRun& next = runs[i + 1];
                    next.deleted.insert(0, run.equal, size - given, given);
                    next.inserted.insert(0, run.equal, size - given, given);
                    next.grown = true;
                    run.equal.resize(size - given);
                }
                if (run.equal.empty()) {
                    // Nothing parts this run's edits from the next one's any more.
                    EditRun& next = runs[i + 1];
                    run.deleted += next.deleted;
                    run.inserted += next.inserted;
                    run.equal = std::move(next.equal);
                    run.grown = run.grown || next.grown;
                    runs.erase(runs.begin() + std::ptrdiff_t(i + 1));
                    again = true;
                }
            }
            l += run.equal.size();
            r += run.equal.size();
        }
    }

    size_t l = 0;
    size_t r = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].grown && runs[i].hasEdits()) {
            size_t prefix = commonPrefixLength<char16_t>(runs[i].deleted, runs[i].inserted);
            while (prefix > 0 && !whole(l + prefix, r + prefix))
                --prefix;
            if (prefix > 0) {
                if (i == 0) {
                    runs.insert(runs.begin(), EditRun {});
                    ++i;
                }
                runs[i - 1].equal.append(runs[i].deleted, 0, prefix);
                runs[i].deleted.erase(0, prefix);
                runs[i].inserted.erase(0, prefix);
                l += prefix;
                r += prefix;
            }
            EditRun& run = runs[i];
            const size_t leftEnd = l + run.deleted.size();
            const size_t rightEnd = r + run.inserted.size();
            size_t suffix = commonSuffixLength<char16_t>(run.deleted, run.inserted);
            while (suffix > 0 && !whole(leftEnd - suffix, rightEnd - suffix))
                --suffix;
            if (suffix > 0) {
                run.equal.insert(0, run.deleted, run.deleted.size() - suffix, suffix);
                run.deleted.resize(run.deleted.size() - suffix);
                run.inserted.resize(run.inserted.size() - suffix);
            }
            if (!run.hasEdits() && i > 0) {
                l += run.equal.size();
                r += run.equal.size();
                runs[i - 1].equal += run.equal;
                runs.erase(runs.begin() + std::ptrdiff_t(i));
                --i;
                continue;
            }
        }
        l += runs[i].deleted.size() + runs[i].equal.size();
        r += runs[i].inserted.size() + runs[i].equal.size();
    }

    diffs.clear();
    for (auto& run : runs) {
        if (!run.deleted.empty())
            diffs.push_back({Kind::Delete, std::move(run.deleted)});
        if (!run.inserted.empty())
            diffs.push_back({Kind::Insert, std::move(run.inserted)});
        if (!run.equal.empty())
            diffs.push_back({Kind::Equal, std::move(run.equal)});
    }
}

DiffCall callWithTimeout(double timeoutSeconds)
{
    DiffCall call;
    call.halfMatch = timeoutSeconds > 0;
    if (timeoutSeconds > 0)
        call.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    return call;
}

View16 unitsOf(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size())};
}

DiffOperations toOperations(Ops16&& diffs)
{
    DiffOperations out;
    out.reserve(diffs.size());
    for (auto& op : diffs)
        out.push_back({op.kind, QString(reinterpret_cast<const QChar*>(op.text.data()), qsizetype(op.text.size()))});
    return out;
}

Ops16 fromOperations(const DiffOperations& operations)
{
    Ops16 out;
    out.reserve(operations.size());
    for (const auto& op : operations)
        out.push_back({op.kind, Text16(unitsOf(op.text))});
    return out;
}

} // namespace

DiffEngine::DiffEngine(double timeoutSeconds, int editCost)
    : m_timeoutSeconds(timeoutSeconds)
    , m_editCost(editCost)
{
}

const DiffEngine& DiffEngine::shared()
{
    static const DiffEngine engine(1.0, 4);
    return engine;
}

DiffOperations DiffEngine::diff(const QString& left, const QString& right, LinePrePass linePrePass,
                                bool* deadlineReached) const
{
    DiffCall call = callWithTimeout(m_timeoutSeconds);
    DiffOperations out = toOperations(Differ<char16_t>(call).diff(unitsOf(left), unitsOf(right), bool(linePrePass)));
    if (deadlineReached)
        *deadlineReached = call.deadlineReached;
    return out;
}

DiffOperations DiffEngine::diffUntil(const QString& left, const QString& right, LinePrePass linePrePass,
                                     Clock::time_point deadline, bool* deadlineReached) const
{
    DiffCall call = callWithTimeout(m_timeoutSeconds);
    call.deadline = deadline;
    DiffOperations out = toOperations(Differ<char16_t>(call).diff(unitsOf(left), unitsOf(right), bool(linePrePass)));
    if (deadlineReached)
        *deadlineReached = call.deadlineReached;
    return out;
}

DiffOperations DiffEngine::diffLines(const QString& left, const QString& right) const
{
    DiffCall call = callWithTimeout(m_timeoutSeconds);
    const LineSymbols symbols = linesToSymbols(unitsOf(left), unitsOf(right));
    return toOperations(symbolsToLines(Differ<char32_t>(call).diff(symbols.left, symbols.right, false), symbols.lines));
}

DiffOperations DiffEngine::cleanedDiff(const QString& left, const QString& right, std::stop_token stop) const
{
    DiffCall call = callWithTimeout(m_timeoutSeconds);
    call.stop = std::move(stop);
    Ops16 diffs = Differ<char16_t>(call).diff(unitsOf(left), unitsOf(right), true);
    cleanupSemanticCore(diffs);
    keepGraphemesWhole(diffs);
    return toOperations(std::move(diffs));
}

void DiffEngine::cleanupSemantic(DiffOperations& operations) const
{
    Ops16 diffs = fromOperations(operations);
    cleanupSemanticCore(diffs);
    keepGraphemesWhole(diffs);
    operations = toOperations(std::move(diffs));
}

} // namespace ltt::diff
