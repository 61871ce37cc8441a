// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_scan/PlainGroupScan.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

constexpr unsigned char EndOfFileByte = 26;

// A byte that reading could pass without anything that matters happening: a
// separator, or a digit. Byte 26 ends the file, so it is not one of them.
constexpr bool IsPlainByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c <= 32 && c != EndOfFileByte);
}

// Bit i of a block's digit mask says whether byte i of its 64 bytes is a
// digit. A classifier gives that mask and notes in an accumulator whether
// every byte classified since the accumulator was fresh is plain.
struct PortableClassifier {
    using Plainness = bool;
    static void Fresh(Plainness& plain) { plain = true; }
    static std::uint64_t Digits(const unsigned char* block, Plainness& plain) {
        std::uint64_t digits = 0;
        for (int i = 0; i < 64; ++i) {
            digits |= static_cast<std::uint64_t>(block[i] >= '0' && block[i] <= '9') << i;
            plain = plain && IsPlainByte(block[i]);
        }
        return digits;
    }
    static bool AllPlain(const Plainness& plain) { return plain; }
};

// The position of the set bit that has n set bits below it (n < popcount(x)).
inline int NthSetBit(std::uint64_t x, int n) {
    int base = 0;
    for (int width = 32; width >= 8; width /= 2) {
        std::uint64_t low = x & ((1ULL << width) - 1);
        int below = std::popcount(low);
        if (n >= below) {
            n -= below;
            x >>= width;
            base += width;
        } else {
            x = low;
        }
    }
    for (int i = 0; i < n; ++i)
        x &= x - 1;
    return base + std::countr_zero(x);
}

constexpr int MaxPlainDigits = 9; // any nine digits fit in 32 bits

// Not 0 when a block with these digits holds a run of more than nine
// digits, on its own or together with the run that ends the block before it.
inline std::uint64_t LongRuns(std::uint64_t previous, std::uint64_t digits) {
    std::uint64_t run2 = digits & (digits >> 1);
    std::uint64_t run4 = run2 & (run2 >> 2);
    std::uint64_t run8 = run4 & (run4 >> 4);
    std::uint64_t run10 = run8 & (run8 >> 2); // bits i..i+9 are all digits
    int across = std::countl_one(previous) + std::countr_one(digits);
    return run10 | static_cast<std::uint64_t>(across > MaxPlainDigits);
}

// Not 0 when a block holds a run of four digits. A run of ten, on its own or
// across a block's edge, puts at least five of its digits in one block, so
// blocks without a run of four, together with the block before them, have
// none of ten either; a run of four is rare in a list, where notes have one
// to three digits.
inline std::uint64_t RunsOfFour(std::uint64_t digits) {
    std::uint64_t run2 = digits & (digits >> 1);
    return run2 & (run2 >> 2);
}

// The first bytes of the tokens that start in a block.
inline std::uint64_t TokenStarts(std::uint64_t previous, std::uint64_t digits) {
    return digits & ~((digits << 1) | (previous >> 63));
}

// Where counting can be taken up again: a block's start, the tokens that
// start before it, and the digits of the block before it.
struct Checkpoint {
    std::size_t p;
    std::int64_t tokens;
    std::uint64_t previous;
};

// Counts the tokens of the whole blocks from p up to limit, one block at a
// time, and stops before the first block that cannot be passed: one with a
// byte that is not plain or with a run of more than nine digits. False when
// it stopped there.
template <class Classifier>
inline bool CountBlocks(const unsigned char* data, std::size_t& p, std::size_t limit,
                        std::int64_t& tokens, std::uint64_t& previous) {
    for (; limit - p >= 64; p += 64) {
        typename Classifier::Plainness plain;
        Classifier::Fresh(plain);
        std::uint64_t digits = Classifier::Digits(data + p, plain);
        if (!Classifier::AllPlain(plain) || LongRuns(previous, digits) != 0)
            return false;
        tokens += std::popcount(TokenStarts(previous, digits));
        previous = digits;
    }
    return true;
}

// The quick test of the four blocks from p: when every byte is plain and
// no run of four digits is among them, counts their tokens and moves p past
// them. The block before the step counts too: a run that ends it and goes
// on into the step has no four digits on either side only when it is too
// short to matter. False, with nothing changed, for any other step.
template <class Classifier>
inline bool CountStep(const unsigned char* data, std::size_t& p, std::int64_t& tokens,
                      std::uint64_t& previous) {
    typename Classifier::Plainness plain;
    Classifier::Fresh(plain);
    std::uint64_t runsOfFour = RunsOfFour(previous), last = previous;
    std::int64_t started = 0;
    for (int k = 0; k < 4; ++k) {
        std::uint64_t digits = Classifier::Digits(data + p + 64 * k, plain);
        runsOfFour |= RunsOfFour(digits);
        started += std::popcount(TokenStarts(last, digits));
        last = digits;
    }
    if (!Classifier::AllPlain(plain) || runsOfFour != 0)
        return false;
    tokens += started;
    previous = last;
    p += 256;
    return true;
}

// Counts the tokens of data[p, size) as CountBlocks does, four blocks a step
// where the quick test passes them.
template <class Classifier>
inline bool CountAll(const unsigned char* data, std::size_t size, std::int64_t& tokens,
                     std::uint64_t& previous) {
    std::size_t p = 0;
    while (size - p >= 256)
        if (!CountStep<Classifier>(data, p, tokens, previous) &&
            !CountBlocks<Classifier>(data, p, p + 256, tokens, previous))
            return false;
    return CountBlocks<Classifier>(data, p, size, tokens, previous);
}

// Counts the tokens that start in the blocks that can be passed, without
// caring where each group starts; only the start of the group to resume at is
// looked for afterwards, from a checkpoint shortly before it.
template <class Classifier>
inline std::int64_t Scan(const unsigned char* data, std::size_t& pos, std::size_t end,
                         std::int64_t maxGroups, int groupSize) {
    // At most maxGroups - 1 groups are passed (the last one is left to be
    // read), so nothing can be passed with fewer than two.
    if (maxGroups < 2 || groupSize < 1)
        return 0;
    // Counting stops once the token that starts group maxGroups + 1 is seen.
    const std::int64_t enough =
        maxGroups > (INT64_MAX - 1) / groupSize ? INT64_MAX : maxGroups * groupSize + 1;

    constexpr std::size_t RingSize = 32; // a power of two
    Checkpoint ring[RingSize];
    std::size_t steps = 0;
    std::size_t p = pos;
    std::int64_t tokens = 0;
    std::uint64_t previous = 0; // the digits of the block before p: none before pos

    // Four blocks a step. A step that passes the quick test is counted at
    // once; any other step is decided block by block.
    bool passing = true;
    while (end - p >= 256 && tokens < enough) {
        ring[steps++ % RingSize] = {p, tokens, previous};
        if (!CountStep<Classifier>(data, p, tokens, previous) &&
            !CountBlocks<Classifier>(data, p, p + 256, tokens, previous)) {
            passing = false;
            break;
        }
    }
    if (passing && tokens < enough)
        CountBlocks<Classifier>(data, p, end, tokens, previous);

    // Groups start at tokens 0, groupSize, 2 * groupSize, ...; one is passed
    // only when the group after it starts within the counted blocks, and the
    // last group that could be passed is left to be read after all: the
    // group before one that fails to read must have been stored, since a
    // failed read leaves the rest of the melody as that group had it.
    const std::int64_t starts = tokens > 0 ? (tokens - 1) / groupSize : 0;
    const std::int64_t groups = std::min(starts, maxGroups) - 1;
    if (groups <= 0)
        return 0;
    const std::int64_t resumeToken = groups * groupSize;

    Checkpoint from{pos, 0, 0};
    for (std::size_t back = 1; back <= std::min(steps, RingSize); ++back) {
        const Checkpoint& checkpoint = ring[(steps - back) % RingSize];
        if (checkpoint.tokens <= resumeToken) {
            from = checkpoint;
            break;
        }
    }
    // The token lies in a block counted above, so this ends before p.
    for (std::size_t q = from.p;; q += 64) {
        typename Classifier::Plainness plain;
        Classifier::Fresh(plain);
        std::uint64_t digits = Classifier::Digits(data + q, plain);
        std::uint64_t first = TokenStarts(from.previous, digits);
        int count = std::popcount(first);
        if (from.tokens + count > resumeToken) {
            pos = q + static_cast<std::size_t>(
                          NthSetBit(first, static_cast<int>(resumeToken - from.tokens)));
            return groups;
        }
        from.tokens += count;
        from.previous = digits;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Where the processor has AVX2, classify 32 bytes an instruction: each
// byte's low and high half look up a class, and the two classes in common
// say what the byte is. A byte is plain when they have any bit in common
// and a digit when that bit is the top one, which is the bit that a byte
// mask takes.
struct Avx2Classifier {
    using Plainness = __m256i; // the smallest common class seen: 0 for a byte that is not plain

    __attribute__((target("avx2"))) static inline void Fresh(Plainness& plain) {
        plain = _mm256_set1_epi8(-1);
    }

    __attribute__((target("avx2"))) static inline __m256i Classes(__m256i bytes) {
        // Bit 0: high half 0 (bytes 0..15, all separators). Bit 1: high half
        // 1 (16..31) except 26. Bit 2: 32. Bit 7: high half 3, low half 0..9,
        // the digits. Bytes above 127 have a high half of 8..15: no class.
        const __m256i low =
            _mm256_setr_epi8(0x87, 0x83, 0x83, 0x83, 0x83, 0x83, 0x83, 0x83, 0x83, 0x83, 0x01, 0x03,
                             0x03, 0x03, 0x03, 0x03, 0x87, 0x83, 0x83, 0x83, 0x83, 0x83, 0x83, 0x83,
                             0x83, 0x83, 0x01, 0x03, 0x03, 0x03, 0x03, 0x03);
        const __m256i high = _mm256_setr_epi8(
            0x01, 0x02, 0x04, static_cast<char>(0x80), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01,
            0x02, 0x04, static_cast<char>(0x80), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        __m256i lowClass = _mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble));
        __m256i highClass =
            _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
        return _mm256_and_si256(lowClass, highClass);
    }

    __attribute__((target("avx2"))) static inline std::uint64_t Digits(const unsigned char* block,
                                                                       Plainness& plain) {
        __m256i first = Classes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)));
        __m256i second = Classes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32)));
        plain = _mm256_min_epu8(plain, _mm256_min_epu8(first, second));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(first)) |
               static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(second)))
                   << 32;
    }

    __attribute__((target("avx2"))) static inline bool AllPlain(const Plainness& plain) {
        __m256i none = _mm256_cmpeq_epi8(plain, _mm256_setzero_si256());
        return _mm256_testz_si256(none, none) != 0;
    }
};

// flatten: the whole scan is compiled inside this function, for AVX2.
// The bit instructions that come with it (BMI1, BMI2, LZCNT) count and shift
// the masks without extra moves.
__attribute__((target("avx2,popcnt,bmi,bmi2,lzcnt"), flatten)) std::int64_t
ScanAvx2(const unsigned char* data, std::size_t& pos, std::size_t end, std::int64_t maxGroups,
         int groupSize) {
    return Scan<Avx2Classifier>(data, pos, end, maxGroups, groupSize);
}

__attribute__((target("avx2,popcnt,bmi,bmi2,lzcnt"), flatten)) bool
CountAvx2(const unsigned char* data, std::size_t size, std::int64_t& tokens,
          std::uint64_t& previous) {
    return CountAll<Avx2Classifier>(data, size, tokens, previous);
}

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("popcnt"))
            return false;
        // BMI1 and BMI2 (leaf 7, EBX bits 3 and 8) and LZCNT (leaf 0x80000001,
        // ECX bit 5), which every processor with AVX2 has had so far.
        unsigned a, b, c, d;
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d) || (b & (1u << 3)) == 0 ||
            (b & (1u << 8)) == 0)
            return false;
        return __get_cpuid(0x80000001, &a, &b, &c, &d) && (c & (1u << 5)) != 0;
    }();
    return has;
}
#else
bool HasAvx2() {
    return false;
}
#endif

} // namespace

bool CanRunGroupScanner(GroupScanner scanner) {
    return scanner == GroupScanner::Portable || HasAvx2();
}

GroupScanner FastestGroupScanner() {
    return HasAvx2() ? GroupScanner::Avx2 : GroupScanner::Portable;
}

std::int64_t ScanPlainGroups(GroupScanner scanner, const unsigned char* data, std::size_t& pos,
                             std::size_t end, std::int64_t maxGroups, int groupSize) {
    assert(CanRunGroupScanner(scanner));
#if defined(__x86_64__) && defined(__GNUC__)
    if (scanner == GroupScanner::Avx2)
        return ScanAvx2(data, pos, end, maxGroups, groupSize);
#endif
    return Scan<PortableClassifier>(data, pos, end, maxGroups, groupSize);
}

bool CountPlainTokens(GroupScanner scanner, const unsigned char* data, std::size_t size,
                      std::int64_t& tokens, std::uint64_t& previous) {
    assert(CanRunGroupScanner(scanner) && size % 64 == 0);
#if defined(__x86_64__) && defined(__GNUC__)
    if (scanner == GroupScanner::Avx2)
        return CountAvx2(data, size, tokens, previous);
#endif
    return CountAll<PortableClassifier>(data, size, tokens, previous);
}
