// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/synthesis/LiteralComposer.h"

// Built on its own so that the sanitizer build can run it at -O1 while the
// tests around it stay at -O0: it is the slowest code of the checked run.

namespace literal {

namespace {

// Widening the first operand makes the whole subtraction 64-bit, so extreme source notes cannot
// overflow: 2147483647 minus -1 gives 2147483648.
std::int64_t Interval(const TMelod& melody, std::int32_t from, std::int32_t to) {
    return std::int64_t{melody[to]} - melody[from];
}

void ClearStat(ComposerState& c) {
    for (int v = 1; v <= VoteValueCount; ++v)
        c.Stat[v] = 0;
}

void ClearBoth(ComposerState& c) {
    for (int v = 1; v <= VoteValueCount; ++v) {
        c.Stat[v] = 0;
        c.StatMax[v] = 0;
    }
}

// Melody m's vote from the anchor c1 for the target t.
void CountVote(MelodyState& st, int m, std::int32_t c1, std::int32_t t) {
    if (!IsPosition(t))
        return;
    // If the new melody has 50 at c1 and the source goes from 20 at c1 to 22 at t, the vote is 52.
    // The range test runs on the 64-bit sum, before it serves as an index.
    const std::int64_t vote = st.MelodNew[c1] + Interval(st.InputMelod[m], c1, t);
    if (vote >= 1 && vote <= VoteValueCount)
        st.Composer.Stat[vote] += 1;
}

// Keeps each value's best score in a single context, not a sum: 4 votes in one context and 3 in
// another leave 4. No score can therefore exceed the number of source melodies.
void MergeStat(ComposerState& c) {
    for (int v = 1; v <= VoteValueCount; ++v)
        c.StatMax[v] = c.Stat[v] > c.StatMax[v] ? c.Stat[v] : c.StatMax[v];
}

} // namespace

void SelectRank(ComposerState& c, std::int32_t rank) {
    c.ChosenValue = 1;
    if (rank <= 0)
        return;
    // Each pass removes one value with a score; once the at most 99 values
    // 2..100 are gone, every further pass finds only zeros, ends on 100 and
    // changes nothing. So passes beyond 101 are left out, which keeps a rank
    // of 2147483647 testable.
    const std::int32_t passes = rank < 101 ? rank : 101;
    for (std::int32_t pass = 1; pass <= passes; ++pass) {
        // Clears the value the previous pass took. On the first pass that is 1, so value 1 loses
        // its score before the search. With scores 3 for 2, 3 for 7 and 1 for 50, rank 2 takes 7
        // first, since >= lets the later of equals win, then clears it and takes 2.
        c.StatMax[c.ChosenValue] = 0;
        c.WinningScore = c.StatMax[1];
        c.ChosenValue = 1;
        for (int v = 1; v <= VoteValueCount; ++v)
            if (c.StatMax[v] >= c.WinningScore) {
                c.WinningScore = c.StatMax[v];
                c.ChosenValue = v;
            }
    }
}

namespace {

void Store(MelodyState& st, std::int32_t t) {
    if (IsPosition(t))
        st.MelodNew[t] = st.Composer.ChosenValue;
}

// After a rank of 0 or less the score written here is the one an earlier choice left, because the
// selection returns before touching it.
void WriteDownChoice(const MelodyState& st, Explanation* ex, int order, int s) {
    if (ex != nullptr && IsPosition(st.Posled[s]))
        ex->steps[s].choices.push_back({order, st.Composer.ChosenValue, st.Composer.WinningScore});
}

// Must run after the step's fallbacks, since it reads back the note that the last of them stored.
void WriteDownStep(const MelodyState& st, Explanation* ex, int s) {
    if (ex == nullptr)
        return;
    ex->steps[s].position = st.Posled[s];
    if (IsPosition(st.Posled[s]))
        ex->steps[s].stored = st.MelodNew[st.Posled[s]];
}

void ChooseNote1(MelodyState& st, Explanation* ex) {
    ComposerState& c = st.Composer;
    const int s = c.StepCounter1;
    const std::int32_t t = st.Posled[s];
    if (!IsPosition(t))
        return;
    ClearBoth(c);
    for (int i = 1; i <= s - 1; ++i) {
        const std::int32_t c1 = st.Posled[i];
        if (!IsPosition(c1))
            continue;
        ClearStat(c);
        for (int m = 1; m <= InputMelodyCount; ++m)
            CountVote(st, m, c1, t);
        MergeStat(c);
    }
    literal::SelectRank(c, st.NomerMax[s]);
    Store(st, t);
    WriteDownChoice(st, ex, 1, s);
}

// Contexts are pairs of earlier order entries, c2 before c1. Only melodies that move from c2 to c1
// by the same interval as the new melody may vote; the vote itself starts from c1.
void ChooseNote2(MelodyState& st, Explanation* ex) {
    ComposerState& c = st.Composer;
    const int s = c.StepCounter1;
    const std::int32_t t = st.Posled[s];
    if (!IsPosition(t))
        return;
    ClearBoth(c);
    for (int a = 2; a <= s - 1; ++a) {
        const std::int32_t c1 = st.Posled[a];
        if (!IsPosition(c1))
            continue;
        for (int b = 1; b <= a - 1; ++b) {
            const std::int32_t c2 = st.Posled[b];
            if (!IsPosition(c2))
                continue;
            ClearStat(c);
            for (int m = 1; m <= InputMelodyCount; ++m)
                if (Interval(st.MelodNew, c2, c1) == Interval(st.InputMelod[m], c2, c1))
                    CountVote(st, m, c1, t);
            MergeStat(c);
        }
    }
    literal::SelectRank(c, st.NomerMax[s]);
    Store(st, t);
    WriteDownChoice(st, ex, 2, s);
    // The fallback rebuilds both tables from single anchors, applies the same rank again and
    // overwrites the note just stored.
    if (c.WinningScore < st.MinStat)
        ChooseNote1(st, ex);
}

// Works as the pair choice does, but both intervals, c3 to c2 and c2 to c1, must agree. At step 64
// that makes up to 39711 triples, which is where the time goes.
void ChooseNote3(MelodyState& st, Explanation* ex) {
    ComposerState& c = st.Composer;
    const int s = c.StepCounter2;
    const std::int32_t t = st.Posled[s];
    if (!IsPosition(t))
        return;
    ClearBoth(c);
    for (int a = 3; a <= s - 1; ++a) {
        const std::int32_t c1 = st.Posled[a];
        if (!IsPosition(c1))
            continue;
        for (int b = 2; b <= a - 1; ++b) {
            const std::int32_t c2 = st.Posled[b];
            if (!IsPosition(c2))
                continue;
            for (int cc = 1; cc <= b - 1; ++cc) {
                const std::int32_t c3 = st.Posled[cc];
                if (!IsPosition(c3))
                    continue;
                ClearStat(c);
                for (int m = 1; m <= InputMelodyCount; ++m)
                    if (Interval(st.MelodNew, c3, c2) == Interval(st.InputMelod[m], c3, c2) &&
                        Interval(st.MelodNew, c2, c1) == Interval(st.InputMelod[m], c2, c1))
                        CountVote(st, m, c1, t);
                MergeStat(c);
            }
        }
    }
    literal::SelectRank(c, st.NomerMax[s]);
    Store(st, t);
    WriteDownChoice(st, ex, 3, s);
    if (c.WinningScore < st.MinStat) {
        // The pair choice reads its step from StepCounter1, which still holds 4 or the last step
        // that fell back; without this copy it would decide that step again.
        c.StepCounter1 = c.StepCounter2;
        ChooseNote2(st, ex);
    }
}

void Compose(MelodyState& st, Explanation* ex) {
    // Positions that no step fills keep 0. They count as 0 when used as an anchor and take part in
    // the minimum below.
    for (int p = 1; p <= MelodyLength; ++p)
        st.MelodNew[p] = 0;
    st.MelodNew[1] = 50;
    st.Composer.StepCounter1 = 2;
    ChooseNote1(st, ex);
    WriteDownStep(st, ex, 2);
    st.Composer.StepCounter1 = 3;
    ChooseNote2(st, ex);
    WriteDownStep(st, ex, 3);
    st.Composer.StepCounter1 = 4;
    ChooseNote2(st, ex);
    WriteDownStep(st, ex, 4);
    // Steps run in ascending order because each one reads the notes stored by those before it.
    for (int s = 5; s <= MelodyLength; ++s) {
        st.Composer.StepCounter2 = s;
        ChooseNote3(st, ex);
        WriteDownStep(st, ex, s);
    }
    std::int32_t minimum = st.MelodNew[1];
    for (int p = 2; p <= MelodyLength; ++p)
        if (st.MelodNew[p] < minimum)
            minimum = st.MelodNew[p];
    // Moves the lowest note to 1: with a minimum of 47, the starting 50 becomes 4.
    for (int p = 1; p <= MelodyLength; ++p)
        st.MelodNew[p] = st.MelodNew[p] + 1 - minimum;
    if (ex != nullptr)
        ex->shift = 1 - minimum;
}

} // namespace

void ComposeMelodNew(MelodyState& st) {
    Compose(st, nullptr);
}

// Choices are appended, so `written` should come in fresh, or those of an earlier composition stay
// in front.
void ComposeAndWriteDown(MelodyState& st, Explanation& written) {
    Compose(st, &written);
}

} // namespace literal
