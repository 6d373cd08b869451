// The arc picking loops. The wide ones are compiled for 256-bit or 512-bit
// integer vectors alone (target attributes), so the module as a whole still
// runs on any x86 processor; which loop runs is decided once, by what the
// processor reports.
#include "search/link_pick.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "search/way_ends.h"
#include "search/way_search_storage.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#  define KORVO_WIDE_PICK 1
#  include <immintrin.h>
#endif

namespace korvo {
namespace {

// No branch per link: every place is written, and the count moves past it
// only when picked. `held(tail, head)`: 1 when the arc is to be picked.
template <typename Held>
std::size_t pickPortableBy(const LinkKey* key, std::size_t n, Held held, std::uint32_t* picked) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::int32_t tail = 0;
    std::int32_t head = 0;
    const std::uint32_t isArc = arcOf(key[i], &tail, &head) ? 1 : 0;
    picked[count] = static_cast<std::uint32_t>(i);
    count += isArc & held(tail, head);
  }
  return count;
}

std::size_t pickPortableEither(const LinkKey* key, std::size_t n, const UnitFilter& filter,
                               bool heads, std::uint32_t* picked) {
  if (heads) {
    return pickPortableBy(
        key, n, [&](std::int32_t, std::int32_t head) { return filter.mayHold(head); }, picked);
  }
  return pickPortableBy(
      key, n, [&](std::int32_t tail, std::int32_t) { return filter.mayHold(tail); }, picked);
}

std::uint32_t isAmong(std::int32_t unit, const std::int32_t* units, std::size_t count) {
  std::uint32_t among = 0;
  for (std::size_t k = 0; k < count; ++k) among |= unit == units[k] ? 1 : 0;
  return among;
}

std::size_t pickPortableAmong(const LinkKey* key, std::size_t n, const std::int32_t* units,
                              std::size_t unitCount, bool heads, std::uint32_t* picked) {
  if (heads) {
    return pickPortableBy(
        key, n, [&](std::int32_t, std::int32_t head) { return isAmong(head, units, unitCount); },
        picked);
  }
  return pickPortableBy(
      key, n, [&](std::int32_t tail, std::int32_t) { return isAmong(tail, units, unitCount); },
      picked);
}

// The keys of keys[0, n) that `loop` takes in whole steps.
constexpr std::size_t wholeSteps(PickLoop loop, std::size_t n) {
  switch (loop) {
    case PickLoop::kSixteen:
      return n & ~std::size_t{15};
    case PickLoop::kEight:
      return n & ~std::size_t{7};
    case PickLoop::kPortable:
      break;
  }
  return n;
}

// After the wide `loop` picked `count` arcs of its whole steps of keys[0,
// n): the rest of the keys by `portable(key, n, picked)`, their places
// moved past the wide loop's. Returns all picked.
template <typename Portable>
std::size_t pickTheRest(PickLoop loop, const LinkKey* key, std::size_t n, std::uint32_t* picked,
                        std::size_t count, Portable portable) {
  const std::size_t done = wholeSteps(loop, n);
  const std::size_t rest = portable(key + done, n - done, picked + count);
  for (std::size_t m = 0; m < rest; ++m) picked[count + m] += static_cast<std::uint32_t>(done);
  return count + rest;
}

void bucketsPortable(const LinkKey* key, std::size_t n, bool heads, unsigned shift,
                     std::uint32_t* buckets) {
  for (std::size_t i = 0; i < n; ++i) {
    std::int32_t tail = 0;
    std::int32_t head = 0;
    const bool isArc = arcOf(key[i], &tail, &head);
    buckets[i] = isArc ? bucketOf(heads ? head : tail, shift) : kNoBucket;
  }
}

#ifdef KORVO_WIDE_PICK

// The keys' lines some 4 KiB ahead of key, in the stream's direction, are
// asked for (two a step of eight keys, 96 bytes). The address is worked
// out as a number: it may lie outside the keys.
__attribute__((target("avx2"))) KORVO_PREFETCH_INLINE inline void prefetchAhead(
    const LinkKey* key, std::intptr_t aheadBytes) {
  const std::uintptr_t at =
      reinterpret_cast<std::uintptr_t>(key) + static_cast<std::uintptr_t>(aheadBytes);
  _mm_prefetch(reinterpret_cast<const char*>(at), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(at + 64), _MM_HINT_T0);
}

static_assert(sizeof(LinkKey) == 12 && offsetof(LinkKey, secondUnitNumber) == 4 &&
                  offsetof(LinkKey, endFlags) == 8,
              "the wide loop reads eight keys as 24 32-bit words");

// Bit 0 of each lane: whether the filter's slot of the lane's unit is set.
__attribute__((target("avx2"))) inline __m256i slotsHeld(__m256i units, const UnitFilter& filter) {
  const __m256i slot = _mm256_srl_epi32(
      _mm256_mullo_epi32(units, _mm256_set1_epi32(static_cast<int>(filter.multiplier()))),
      _mm_cvtsi32_si128(static_cast<int>(filter.shift())));
  const auto* const words = reinterpret_cast<const int*>(filter.table());
  const __m256i word = _mm256_i32gather_epi32(words, _mm256_srli_epi32(slot, 5), 4);
  return _mm256_srlv_epi32(word, _mm256_and_si256(slot, _mm256_set1_epi32(31)));
}

// The lanes of `hits` (bit 0) that are arcs, as a mask of keys, written to
// `list` as places from `first` on; returns the new count.
__attribute__((target("avx2"))) inline std::size_t writePicks(__m256i hits, unsigned arcs,
                                                              std::uint32_t first,
                                                              std::uint32_t* list,
                                                              std::size_t count) {
  auto mask = arcs & static_cast<unsigned>(
                         _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(hits, 31))));
  while (mask != 0) {
    list[count++] = first + static_cast<unsigned>(std::countr_zero(mask));
    mask &= mask - 1;
  }
  return count;
}

// Eight links' tails and heads, in key order, and which of them are arcs
// (all ones in a lane that is one).
struct EightArcs {
  __m256i tail;
  __m256i head;
  __m256i arc;
};

// Eight keys are three 256-bit words holding 32-bit words 0-23: key k's
// units are words 3k and 3k + 1, its end flags the low byte of word 3k + 2.
// Each of the three sits at disjoint lanes of the three words (the first
// units at 0, 3, 6 of the first word, 1, 4, 7 of the second and 2, 5 of the
// third, and so on), so two blends gather them, and a permutation puts them
// in key order. As arcOf: an arc has one arrow, at either end, between two
// units.
__attribute__((target("avx2"))) inline EightArcs eightArcs(const LinkKey* key) {
  const auto* const base = reinterpret_cast<const __m256i*>(key);
  const __m256i a = _mm256_loadu_si256(base);
  const __m256i b = _mm256_loadu_si256(base + 1);
  const __m256i c = _mm256_loadu_si256(base + 2);
  const __m256i first =
      _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(a, b, 0x92), c, 0x24),
                                  _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5));
  const __m256i second =
      _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(a, b, 0x24), c, 0x49),
                                  _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6));
  const __m256i flags = _mm256_and_si256(
      _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(a, b, 0x49), c, 0x92),
                                  _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7)),
      _mm256_set1_epi32(0xFF));
  const __m256i backwards = _mm256_cmpeq_epi32(flags, _mm256_set1_epi32(kFirstArrow));
  const __m256i oneArrow =
      _mm256_or_si256(backwards, _mm256_cmpeq_epi32(flags, _mm256_set1_epi32(kSecondArrow)));
  return {_mm256_blendv_epi8(first, second, backwards),
          _mm256_blendv_epi8(second, first, backwards),
          _mm256_andnot_si256(_mm256_cmpeq_epi32(first, second), oneArrow)};
}

// `hits(eight)`: bit 0 of each lane set when its arc is to be picked.
template <typename Hits>
__attribute__((target("avx2"))) inline std::size_t pickWideBy(const LinkKey* key, std::size_t n,
                                                              Hits hits, std::uint32_t* picked,
                                                              std::intptr_t aheadBytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    if (aheadBytes != 0) prefetchAhead(key + i, aheadBytes);
    const EightArcs eight = eightArcs(key + i);
    const auto arcs = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(eight.arc)));
    if (arcs == 0) continue;
    count = writePicks(hits(eight), arcs, static_cast<std::uint32_t>(i), picked, count);
  }
  return count;
}

template <bool kHeads>
__attribute__((target("avx2"))) std::size_t pickWide(const LinkKey* key, std::size_t n,
                                                     const UnitFilter& filter,
                                                     std::uint32_t* picked,
                                                     std::intptr_t aheadBytes) {
  return pickWideBy(
      key, n,
      [&](const EightArcs& eight) __attribute__((target("avx2"))) {
        return slotsHeld(kHeads ? eight.head : eight.tail, filter);
      },
      picked, aheadBytes);
}

// Each end compared with the few units (the unused of kFewUnits slots
// repeat the first): all ones in a lane that is one of them.
template <bool kHeads>
__attribute__((target("avx2"))) std::size_t pickWideAmong(const LinkKey* key, std::size_t n,
                                                          const std::int32_t* units,
                                                          std::size_t unitCount,
                                                          std::uint32_t* picked,
                                                          std::intptr_t aheadBytes) {
  static_assert(kFewUnits == 4, "four comparisons a lane");
  __m256i unit[kFewUnits];
  for (std::size_t k = 0; k < kFewUnits; ++k) {
    unit[k] = _mm256_set1_epi32(units[k < unitCount ? k : 0]);
  }
  return pickWideBy(
      key, n,
      [&](const EightArcs& eight) __attribute__((target("avx2"))) {
        const __m256i end = kHeads ? eight.head : eight.tail;
        return _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi32(end, unit[0]), _mm256_cmpeq_epi32(end, unit[1])),
            _mm256_or_si256(_mm256_cmpeq_epi32(end, unit[2]), _mm256_cmpeq_epi32(end, unit[3])));
      },
      picked, aheadBytes);
}

// As pickWide, the ends told apart eight at a time; a lane that is no arc
// gets all ones.
__attribute__((target("avx2"))) void bucketsWide(const LinkKey* key, std::size_t n, bool heads,
                                                 unsigned shift, std::uint32_t* buckets,
                                                 std::intptr_t aheadBytes) {
  const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(kBucketMultiplier));
  const __m128i bucketShift = _mm_cvtsi32_si128(static_cast<int>(shift));
  const __m256i ones = _mm256_set1_epi32(-1);
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    if (aheadBytes != 0) prefetchAhead(key + i, aheadBytes);
    const EightArcs eight = eightArcs(key + i);
    const __m256i end = heads ? eight.head : eight.tail;
    const __m256i bucket = _mm256_srl_epi32(_mm256_mullo_epi32(end, multiplier), bucketShift);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(buckets + i),
                        _mm256_or_si256(bucket, _mm256_xor_si256(eight.arc, ones)));
  }
}

#  define KORVO_SIXTEEN __attribute__((target("avx512f,popcnt")))

// The keys' lines some 4 KiB ahead of key, as prefetchAhead: three a step
// of sixteen keys, 192 bytes.
KORVO_SIXTEEN KORVO_PREFETCH_INLINE inline void prefetchSixteenAhead(const LinkKey* key,
                                                                     std::intptr_t aheadBytes) {
  const std::uintptr_t at =
      reinterpret_cast<std::uintptr_t>(key) + static_cast<std::uintptr_t>(aheadBytes);
  for (std::uintptr_t line = 0; line < 3; ++line) {
    _mm_prefetch(reinterpret_cast<const char*>(at + 64 * line), _MM_HINT_T0);
  }
}

// Sixteen links' tails and heads, in key order, and which of them are arcs.
struct SixteenArcs {
  __m512i tail;
  __m512i head;
  __mmask16 arc;
};

// Words 3k + offset, k = 0 .. 15, of the 48 words a, b, c (sixteen keys):
// those below 32 from a and b by one permutation, the rest from c by
// another (which reads the low four bits of the index), `fromC` their
// lanes.
KORVO_SIXTEEN inline __m512i everyThirdWord(__m512i a, __m512i b, __m512i c, int offset,
                                            __mmask16 fromC) {
  const __m512i index = _mm512_add_epi32(
      _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45),
      _mm512_set1_epi32(offset));
  return _mm512_mask_permutexvar_epi32(_mm512_permutex2var_epi32(a, index, b), fromC, index, c);
}

// As eightArcs, sixteen keys as three 512-bit words. Word 3k + offset lies
// in c from key 11 on for the units (33 and 34) and from key 10 on for the
// end flags (32).
KORVO_SIXTEEN inline SixteenArcs sixteenArcs(const LinkKey* key) {
  const auto* const base = reinterpret_cast<const int*>(key);
  const __m512i a = _mm512_loadu_si512(base);
  const __m512i b = _mm512_loadu_si512(base + 16);
  const __m512i c = _mm512_loadu_si512(base + 32);
  const __m512i first = everyThirdWord(a, b, c, 0, 0xF800);
  const __m512i second = everyThirdWord(a, b, c, 1, 0xF800);
  const __m512i flags =
      _mm512_and_si512(everyThirdWord(a, b, c, 2, 0xFC00), _mm512_set1_epi32(0xFF));
  const __mmask16 backwards = _mm512_cmpeq_epi32_mask(flags, _mm512_set1_epi32(kFirstArrow));
  const __mmask16 forwards = _mm512_cmpeq_epi32_mask(flags, _mm512_set1_epi32(kSecondArrow));
  const auto oneArrow = static_cast<__mmask16>(backwards | forwards);
  return {_mm512_mask_blend_epi32(backwards, first, second),
          _mm512_mask_blend_epi32(backwards, second, first),
          static_cast<__mmask16>(oneArrow & _mm512_cmpneq_epi32_mask(first, second))};
}

// The arcs among sixteen links whose tail (head) the filter may hold.
template <bool kHeads>
struct SixteenHeld {
  const UnitFilter& filter;
  KORVO_SIXTEEN __mmask16 operator()(const SixteenArcs& sixteen) const {
    // The shifts work on the arcs' lanes alone (their unmasked forms also
    // trip GCC 12's warning about an uninitialized value in its header).
    const __mmask16 arc = sixteen.arc;
    const __m512i slot = _mm512_maskz_srl_epi32(
        arc,
        _mm512_mullo_epi32(kHeads ? sixteen.head : sixteen.tail,
                           _mm512_set1_epi32(static_cast<int>(filter.multiplier()))),
        _mm_cvtsi32_si128(static_cast<int>(filter.shift())));
    const __m512i word = _mm512_mask_i32gather_epi32(
        _mm512_setzero_si512(), arc, _mm512_maskz_srli_epi32(arc, slot, 5), filter.table(), 4);
    const __m512i bit = _mm512_maskz_sllv_epi32(arc, _mm512_set1_epi32(1),
                                                _mm512_and_si512(slot, _mm512_set1_epi32(31)));
    return _mm512_mask_test_epi32_mask(arc, word, bit);
  }
};

// The arcs among sixteen links whose tail (head) is one of the few units
// (the unused of kFewUnits slots repeat the first).
template <bool kHeads>
struct SixteenAmong {
  const std::int32_t* units;
  std::size_t unitCount;
  KORVO_SIXTEEN __mmask16 operator()(const SixteenArcs& sixteen) const {
    static_assert(kFewUnits == 4, "four comparisons a lane");
    const __m512i end = kHeads ? sixteen.head : sixteen.tail;
    unsigned among = 0;
    for (std::size_t k = 0; k < kFewUnits; ++k) {
      among |= _mm512_cmpeq_epi32_mask(end, _mm512_set1_epi32(units[k < unitCount ? k : 0]));
    }
    return static_cast<__mmask16>(sixteen.arc & among);
  }
};

// `hits(sixteen)`: the arcs to pick. Their places go out by one masked
// store a step.
template <typename Hits>
KORVO_SIXTEEN std::size_t pickSixteenBy(const LinkKey* key, std::size_t n, Hits hits,
                                        std::uint32_t* picked, std::intptr_t aheadBytes) {
  std::size_t count = 0;
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (std::size_t i = 0; i + 16 <= n; i += 16) {
    if (aheadBytes != 0) prefetchSixteenAhead(key + i, aheadBytes);
    const SixteenArcs sixteen = sixteenArcs(key + i);
    if (sixteen.arc == 0) continue;
    const __mmask16 hit = hits(sixteen);
    if (hit == 0) continue;
    _mm512_mask_compressstoreu_epi32(
        picked + count, hit, _mm512_add_epi32(lanes, _mm512_set1_epi32(static_cast<int>(i))));
    count += static_cast<std::size_t>(__builtin_popcount(hit));
  }
  return count;
}

// As bucketsWide, sixteen links a step.
KORVO_SIXTEEN void bucketsSixteen(const LinkKey* key, std::size_t n, bool heads, unsigned shift,
                                  std::uint32_t* buckets, std::intptr_t aheadBytes) {
  const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(kBucketMultiplier));
  const __m128i bucketShift = _mm_cvtsi32_si128(static_cast<int>(shift));
  const __m512i none = _mm512_set1_epi32(-1);
  for (std::size_t i = 0; i + 16 <= n; i += 16) {
    if (aheadBytes != 0) prefetchSixteenAhead(key + i, aheadBytes);
    const SixteenArcs sixteen = sixteenArcs(key + i);
    const __m512i end = heads ? sixteen.head : sixteen.tail;
    const __m512i bucket =
        _mm512_maskz_srl_epi32(sixteen.arc, _mm512_mullo_epi32(end, multiplier), bucketShift);
    _mm512_storeu_si512(buckets + i, _mm512_mask_mov_epi32(none, sixteen.arc, bucket));
  }
}

PickLoop processorsWidestLoop() {
  __builtin_cpu_init();
  // The checks cover the operating system's saving of the vector state.
  // Each loop runs wherever a wider one does.
  if (__builtin_cpu_supports("avx2") == 0) return PickLoop::kPortable;
  if (__builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("popcnt") != 0) {
    return PickLoop::kSixteen;
  }
  return PickLoop::kEight;
}

// How far ahead a stream asks for its keys.
std::intptr_t aheadBytesOf(KeyStream stream) {
  constexpr std::intptr_t kAheadBytes = 4096;
  switch (stream) {
    case KeyStream::kForward:
      return kAheadBytes;
    case KeyStream::kBackward:
      return -kAheadBytes;
    case KeyStream::kCached:
      break;
  }
  return 0;
}

#endif  // KORVO_WIDE_PICK

}  // namespace

KeyStream keyStreamFor(std::size_t keyCount, bool backward) {
  constexpr std::size_t kCachedBytes = std::size_t{1} << 20;
  if (keyCount <= kCachedBytes / sizeof(LinkKey)) return KeyStream::kCached;
  return backward ? KeyStream::kBackward : KeyStream::kForward;
}

PickLoop widestPickLoop() {
#ifdef KORVO_WIDE_PICK
  static const PickLoop widest = processorsWidestLoop();
  return widest;
#else
  return PickLoop::kPortable;
#endif
}

std::size_t pickArcs(const LinkKey* key, std::size_t n, const UnitFilter& filter, bool heads,
                     std::uint32_t* picked, KeyStream stream) {
  return pickArcsWith(widestPickLoop(), key, n, filter, heads, picked, stream);
}

std::size_t pickArcsAmong(const LinkKey* key, std::size_t n, const std::int32_t* units,
                          std::size_t unitCount, bool heads, std::uint32_t* picked,
                          KeyStream stream) {
  return pickArcsAmongWith(widestPickLoop(), key, n, units, unitCount, heads, picked, stream);
}

void arcBuckets(const LinkKey* key, std::size_t n, bool heads, unsigned shift,
                std::uint32_t* buckets, KeyStream stream) {
  arcBucketsWith(widestPickLoop(), key, n, heads, shift, buckets, stream);
}

#ifdef KORVO_WIDE_PICK
// Runs the wide `loop` over the whole steps of keys[0, n) (`sixteen(ahead)`
// or `eight(ahead)`, which return their picks) and `portable(key, n,
// picked)` over the rest, or `portable` over all.
template <typename Portable, typename Sixteen, typename Eight>
std::size_t pickByLoop(PickLoop loop, const LinkKey* key, std::size_t n, std::uint32_t* picked,
                       KeyStream stream, Portable portable, Sixteen sixteen, Eight eight) {
  const std::intptr_t ahead = aheadBytesOf(stream);
  switch (loop) {
    case PickLoop::kSixteen:
      return pickTheRest(loop, key, n, picked, sixteen(ahead), portable);
    case PickLoop::kEight:
      return pickTheRest(loop, key, n, picked, eight(ahead), portable);
    case PickLoop::kPortable:
      break;
  }
  return portable(key, n, picked);
}
#endif

std::size_t pickArcsWith(PickLoop loop, const LinkKey* key, std::size_t n, const UnitFilter& filter,
                         bool heads, std::uint32_t* picked, [[maybe_unused]] KeyStream stream) {
  auto portable = [&](const LinkKey* from, std::size_t count, std::uint32_t* into) {
    return pickPortableEither(from, count, filter, heads, into);
  };
#ifdef KORVO_WIDE_PICK
  return pickByLoop(
      loop, key, n, picked, stream, portable,
      [&](std::intptr_t ahead) {
        return heads ? pickSixteenBy(key, n, SixteenHeld<true>{filter}, picked, ahead)
                     : pickSixteenBy(key, n, SixteenHeld<false>{filter}, picked, ahead);
      },
      [&](std::intptr_t ahead) {
        return heads ? pickWide<true>(key, n, filter, picked, ahead)
                     : pickWide<false>(key, n, filter, picked, ahead);
      });
#else
  static_cast<void>(loop);
  return portable(key, n, picked);
#endif
}

std::size_t pickArcsAmongWith(PickLoop loop, const LinkKey* key, std::size_t n,
                              const std::int32_t* units, std::size_t unitCount, bool heads,
                              std::uint32_t* picked, [[maybe_unused]] KeyStream stream) {
  auto portable = [&](const LinkKey* from, std::size_t count, std::uint32_t* into) {
    return pickPortableAmong(from, count, units, unitCount, heads, into);
  };
#ifdef KORVO_WIDE_PICK
  return pickByLoop(
      loop, key, n, picked, stream, portable,
      [&](std::intptr_t ahead) {
        return heads ? pickSixteenBy(key, n, SixteenAmong<true>{units, unitCount}, picked, ahead)
                     : pickSixteenBy(key, n, SixteenAmong<false>{units, unitCount}, picked, ahead);
      },
      [&](std::intptr_t ahead) {
        return heads ? pickWideAmong<true>(key, n, units, unitCount, picked, ahead)
                     : pickWideAmong<false>(key, n, units, unitCount, picked, ahead);
      });
#else
  static_cast<void>(loop);
  return portable(key, n, picked);
#endif
}

void arcBucketsWith(PickLoop loop, const LinkKey* key, std::size_t n, bool heads, unsigned shift,
                    std::uint32_t* buckets, [[maybe_unused]] KeyStream stream) {
  std::size_t done = 0;
#ifdef KORVO_WIDE_PICK
  const std::intptr_t ahead = aheadBytesOf(stream);
  switch (loop) {
    case PickLoop::kSixteen:
      bucketsSixteen(key, n, heads, shift, buckets, ahead);
      done = wholeSteps(loop, n);
      break;
    case PickLoop::kEight:
      bucketsWide(key, n, heads, shift, buckets, ahead);
      done = wholeSteps(loop, n);
      break;
    case PickLoop::kPortable:
      break;
  }
#else
  static_cast<void>(loop);
#endif
  bucketsPortable(key + done, n - done, heads, shift, buckets + done);
}

}  // namespace korvo
