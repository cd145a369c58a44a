#pragma once

// A character diff engine of the published diff-match-patch kind: Myers' middle-snake bisection
// over UTF-16 code units, with the half-match speed-up, a line-level pre-pass, a deadline and the
// semantic clean-up. Its scripts equal the reference engine's operation for operation, so that two
// texts compare the same here as anywhere else that engine runs, but for two mends: no operation is
// ever empty, and the clean-up never leaves a character's surrogate pair split.

#include <QString>

#include <chrono>
#include <stop_token>
#include <vector>

namespace ltt::diff {

struct DiffOperation {
    enum class Kind : unsigned char { Delete, Equal, Insert };

    Kind kind = Kind::Equal;
    // Never empty in the engine's results.
    QString text;

    friend bool operator==(const DiffOperation&, const DiffOperation&) = default;
};

using DiffOperations = std::vector<DiffOperation>;

// Whether a diff of two long texts first compares them line by line: far faster on texts that
// share most of their lines, at the price of a less minimal script.
enum class LinePrePass : bool { Off = false, On = true };

// Immutable once made: one instance serves any number of threads at once.
class DiffEngine {
public:
    using Clock = std::chrono::steady_clock;

    // A time-out of 0 s or less means no deadline (and then no half-match either, since that
    // speed-up may miss the minimal script); the edit cost serves only an efficiency clean-up,
    // which is not offered.
    explicit DiffEngine(double timeoutSeconds = 1.0, int editCost = 4);

    // The engine of the application: 1.0 s time-out, edit cost 4, made on first use.
    [[nodiscard]] static const DiffEngine& shared();

    [[nodiscard]] double timeoutSeconds() const { return m_timeoutSeconds; }
    [[nodiscard]] int editCost() const { return m_editCost; }

    // The operations that turn `left` into `right`, by UTF-16 code unit: a character outside the
    // Basic Multilingual Plane may be split between two operations until the semantic clean-up.
    // Past the deadline the part still unresolved becomes one deletion and one insertion;
    // `deadlineReached`, when given, tells whether that happened.
    [[nodiscard]] DiffOperations diff(const QString& left, const QString& right, LinePrePass linePrePass = LinePrePass::On,
                                      bool* deadlineReached = nullptr) const;
    // The same with a deadline of the caller's instead of the engine's time-out.
    [[nodiscard]] DiffOperations diffUntil(const QString& left, const QString& right, LinePrePass linePrePass,
                                           Clock::time_point deadline, bool* deadlineReached = nullptr) const;

    // The line-level script only: every changed line a whole deletion or insertion, without the
    // character re-diff of the pre-pass.
    [[nodiscard]] DiffOperations diffLines(const QString& left, const QString& right) const;

    // Folds short equalities into the edits around them, moves edit boundaries onto word and
    // line boundaries and turns an overlap between a deletion and an insertion into an equality.
    // Finally no boundary stays inside a surrogate pair: both halves of a character end up in one
    // operation, which the reference leaves split.
    void cleanupSemantic(DiffOperations& operations) const;

    // diff() with the pre-pass and then cleanupSemantic(), without making strings of the
    // operations in between. A stop asked for through `stop` ends the diff as its deadline would.
    [[nodiscard]] DiffOperations cleanedDiff(const QString& left, const QString& right, std::stop_token stop = {}) const;

private:
    double m_timeoutSeconds;
    int m_editCost;
};

} // namespace ltt::diff
