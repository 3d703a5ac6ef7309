// One step of the selection sort the search picks its moves with: the best
// of the moves from slot i on (the first of equal scores) is exchanged with
// the move in slot i. White's best is the highest score, Black's the lowest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/encoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pick {

// The slot of the first best score among m[i] .. m[count - 1], one at a time.
template <bool White>
inline int FirstBestOneByOne(const Move* m, int i, int count) {
    int best = i;
    int bestScore = m[i].score;
    for (int j = i + 1; j < count; ++j) {
        const int s = m[j].score;
        if (White ? s > bestScore : s < bestScore) {
            best = j;
            bestScore = s;
        }
    }
    return best;
}

#if defined(__SSE2__)
// The same, four moves at a time, for at least four moves: a move is 32
// bits, its score the upper 16, so comparing 16-bit lanes keeps the scores
// apart from the squares. The best score is found first, then its first
// slot. A last group of four that overlaps the one before changes neither.
template <bool White>
inline int FirstBestByFours(const Move* m, int i, int count) {
    static_assert(sizeof(Move) == 4 && offsetof(Move, score) == 2);
    auto load = [m](int j) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + j)); };
    auto better = [](__m128i a, __m128i b) {
        return White ? _mm_max_epi16(a, b) : _mm_min_epi16(a, b);
    };
    __m128i best = load(count - 4);
    int j = i;
    for (; j + 8 <= count; j += 8) best = better(best, better(load(j), load(j + 4)));
    if (j + 4 <= count) best = better(best, load(j));
    best = better(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = better(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
    const unsigned score = unsigned(_mm_extract_epi16(best, 1));
    const __m128i wanted = _mm_set1_epi32(int(score << 16));
    // The two bytes of each score in the mask of equal bytes.
    constexpr int SCORE_BYTES = 0xCCCC;
    for (j = i; j + 4 <= count; j += 4) {
        const int equal = _mm_movemask_epi8(_mm_cmpeq_epi16(load(j), wanted)) & SCORE_BYTES;
        if (equal) return j + __builtin_ctz(unsigned(equal)) / 4;
    }
    const int equal = _mm_movemask_epi8(_mm_cmpeq_epi16(load(count - 4), wanted)) & SCORE_BYTES;
    return count - 4 + __builtin_ctz(unsigned(equal)) / 4;
}
#endif

template <bool White>
inline void PickMove(Move* m, int i, int count) {
#if defined(__SSE2__)
    const int best = count - i >= 6 ? FirstBestByFours<White>(m, i, count)
                                    : FirstBestOneByOne<White>(m, i, count);
#else
    const int best = FirstBestOneByOne<White>(m, i, count);
#endif
    if (best != i) {
        const Move t = m[i];
        m[i] = m[best];
        m[best] = t;
    }
}

}  // namespace pick
