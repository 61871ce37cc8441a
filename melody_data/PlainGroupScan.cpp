#include "PlainGroupScan.h"

#include <bit>
#include <cassert>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

struct BlockMasks {
    std::uint64_t plain; // bytes that are a separator or a digit
    std::uint64_t digit; // '0'..'9'
};

// Bit i of each mask describes byte i of the 64 bytes at block.
struct PortableClassifier {
    static BlockMasks Classify(const unsigned char* block) {
        BlockMasks masks{0, 0};
        for (int i = 0; i < 64; ++i) {
            bool digit = block[i] >= '0' && block[i] <= '9';
            masks.plain |= static_cast<std::uint64_t>(digit || block[i] <= 32) << i;
            masks.digit |= static_cast<std::uint64_t>(digit) << i;
        }
        return masks;
    }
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

template <class Classifier>
inline std::int64_t Scan(const unsigned char* data, std::size_t& pos, std::size_t end,
                         std::int64_t maxGroups, int groupSize) {
    constexpr int MaxPlainDigits = 9; // any nine digits fit in 32 bits
    std::int64_t groups = 0;
    int tokensInGroup = 0;          // tokens of the current group started so far
    std::size_t resume = pos;       // where reading goes on: the start of a group
    std::size_t beforeResume = pos; // the start of the group before that
    std::size_t p = pos;
    bool previousIsToken = false; // the byte before p belongs to a token
    int previousRun = 0;          // length of the token run that ends at p
    while (groups < maxGroups && p + 64 <= end) {
        BlockMasks masks = Classifier::Classify(data + p);
        if (masks.plain != ~0ULL)
            break; // a sign, a prefix or anything else: read it the long way
        std::uint64_t token = masks.digit; // every byte of a token is a digit here

        // No run of more than nine digits, within the block or across its start.
        std::uint64_t run2 = token & (token >> 1);
        std::uint64_t run8 = run2 & (run2 >> 2);
        run8 &= run8 >> 4;
        std::uint64_t run10 = run8 & (run2 >> 8);
        if (run10 != 0 || previousRun + std::countr_one(token) > MaxPlainDigits)
            break;

        std::uint64_t starts = token & ~((token << 1) | (previousIsToken ? 1u : 0u));
        int count = std::popcount(starts);
        while (tokensInGroup + count > groupSize && groups < maxGroups) {
            // The next group's first token starts in this block.
            int rest = groupSize - tokensInGroup;
            int next = NthSetBit(starts, rest);
            starts &= ~0ULL << next;
            count -= rest;
            ++groups;
            tokensInGroup = 0;
            beforeResume = resume;
            resume = p + static_cast<std::size_t>(next);
        }
        if (groups == maxGroups)
            break;
        tokensInGroup += count;
        previousIsToken = (token >> 63) != 0;
        previousRun = std::countl_one(token); // a block of digits only never gets here
        p += 64;
    }
    // The last group passed is left to be read after all: the group before
    // one that fails to read must have been stored, since a failed read
    // leaves the rest of the melody as that group had it.
    if (groups == 0)
        return 0;
    pos = beforeResume;
    return groups - 1;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Where the processor has AVX2, classify 32 bytes an instruction and count
// bits in hardware: a long list then reads at nearly the speed of its bytes.
struct Avx2Classifier {
    __attribute__((target("avx2,popcnt"))) static inline BlockMasks
    Classify(const unsigned char* block) {
        const __m256i zero = _mm256_set1_epi8('0');
        const __m256i nine = _mm256_set1_epi8(9);
        const __m256i space = _mm256_set1_epi8(32);
        BlockMasks masks{0, 0};
        for (int i = 0; i < 2; ++i) {
            __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * i));
            __m256i offset = _mm256_sub_epi8(bytes, zero);
            __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(offset, nine), offset);
            __m256i separator = _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, space), bytes);
            __m256i plain = _mm256_or_si256(digit, separator);
            masks.plain |=
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(plain)))
                << (32 * i);
            masks.digit |=
                static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(digit)))
                << (32 * i);
        }
        return masks;
    }
};

// flatten: the whole scan is compiled inside this function, for AVX2.
__attribute__((target("avx2,popcnt"), flatten)) std::int64_t
ScanAvx2(const unsigned char* data, std::size_t& pos, std::size_t end, std::int64_t maxGroups,
         int groupSize) {
    return Scan<Avx2Classifier>(data, pos, end, maxGroups, groupSize);
}

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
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
