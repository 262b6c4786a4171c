#include "pc/planar_rows.h"

#include <array>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KESTRAN_X86_VECTORS 1
#include <immintrin.h>
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
#define KESTRAN_NEON 1
#include <arm_neon.h>
#endif

namespace kestran::pc {

namespace {

// For each plane and byte value, the eight pixels' bytes with the plane's bit
// set where the byte has a one, leftmost pixel first in memory.
using SpreadTables = std::array<std::array<std::uint64_t, 256>, 4>;

constexpr SpreadTables MakeSpreadTables() {
  SpreadTables tables{};
  for (int plane = 0; plane < 4; ++plane) {
    for (int value = 0; value < 256; ++value) {
      // Byte k in memory is pixel k (the web's C++ library has no std::bit_cast).
      std::uint64_t spread = 0;
      for (int k = 0; k < 8; ++k) {
        const auto bit = static_cast<std::uint64_t>((value >> (7 - k) & 1) << plane);
        const int byte = std::endian::native == std::endian::little ? k : 7 - k;
        spread |= bit << (8 * byte);
      }
      tables[static_cast<std::size_t>(plane)][static_cast<std::size_t>(value)] = spread;
    }
  }
  return tables;
}
constexpr SpreadTables kSpread = MakeSpreadTables();

// One look-up a plane and column, as written: GCC would otherwise turn the
// loop into vector code whose emulated gathers take twice as long.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void ExpandPortable(const std::uint8_t* plane0, const std::uint8_t* plane1, const std::uint8_t* plane2,
                    const std::uint8_t* plane3, int bytes, std::uint8_t* out) {
  for (int i = 0; i < bytes; ++i) {
    const std::uint64_t eight = kSpread[0][plane0[i]] | kSpread[1][plane1[i]] | kSpread[2][plane2[i]] |
                                kSpread[3][plane3[i]];
    std::memcpy(out + static_cast<std::ptrdiff_t>(i) * 8, &eight, 8);
  }
}

// The vector ways share one plan: each plane byte copied into the eight bytes
// of its pixels, tested against the pixel's bit (0x80 for the leftmost), and
// the four planes' answers joined with their weights 1, 2, 4, 8.
[[maybe_unused]] alignas(32) constexpr std::uint8_t kPixelBits[32] = {
    0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01,
    0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
// Which plane byte each output byte takes: two columns a 16-byte lane.
[[maybe_unused]] alignas(32) constexpr std::uint8_t kFirstColumns[32] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                                         2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};

#if KESTRAN_X86_VECTORS
__attribute__((target("ssse3"))) void ExpandSsse3(const std::uint8_t* plane0, const std::uint8_t* plane1,
                                                  const std::uint8_t* plane2, const std::uint8_t* plane3,
                                                  int bytes, std::uint8_t* out) {
  const __m128i bits = _mm_load_si128(reinterpret_cast<const __m128i*>(kPixelBits));
  const __m128i firstColumns = _mm_load_si128(reinterpret_cast<const __m128i*>(kFirstColumns));
  const __m128i two = _mm_set1_epi8(2);
  const __m128i weights[4] = {_mm_set1_epi8(1), _mm_set1_epi8(2), _mm_set1_epi8(4), _mm_set1_epi8(8)};
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i planes[4] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(plane0 + i)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane1 + i)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane2 + i)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane3 + i))};
    __m128i columns = firstColumns;
    for (int pair = 0; pair < 8; ++pair) {
      __m128i pixels = _mm_setzero_si128();
      for (int p = 0; p < 4; ++p) {
        const __m128i spread = _mm_and_si128(_mm_shuffle_epi8(planes[p], columns), bits);
        pixels = _mm_or_si128(pixels, _mm_and_si128(_mm_cmpeq_epi8(spread, bits), weights[p]));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<std::ptrdiff_t>(i) * 8 + pair * 16), pixels);
      columns = _mm_add_epi8(columns, two);
    }
  }
  ExpandPortable(plane0 + i, plane1 + i, plane2 + i, plane3 + i, bytes - i, out + static_cast<std::ptrdiff_t>(i) * 8);
}

__attribute__((target("avx2"))) void ExpandAvx2(const std::uint8_t* plane0, const std::uint8_t* plane1,
                                                const std::uint8_t* plane2, const std::uint8_t* plane3, int bytes,
                                                std::uint8_t* out) {
  const __m256i bits = _mm256_load_si256(reinterpret_cast<const __m256i*>(kPixelBits));
  const __m256i firstColumns = _mm256_load_si256(reinterpret_cast<const __m256i*>(kFirstColumns));
  const __m256i four = _mm256_set1_epi8(4);
  const __m256i weights[4] = {_mm256_set1_epi8(1), _mm256_set1_epi8(2), _mm256_set1_epi8(4), _mm256_set1_epi8(8)};
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    // The same 16 columns in both lanes: each lane's shuffle reaches only its own.
    const __m256i planes[4] = {
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(plane0 + i))),
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(plane1 + i))),
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(plane2 + i))),
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(plane3 + i)))};
    __m256i columns = firstColumns;
    for (int quarter = 0; quarter < 4; ++quarter) {
      __m256i pixels = _mm256_setzero_si256();
      for (int p = 0; p < 4; ++p) {
        const __m256i spread = _mm256_and_si256(_mm256_shuffle_epi8(planes[p], columns), bits);
        pixels = _mm256_or_si256(pixels, _mm256_and_si256(_mm256_cmpeq_epi8(spread, bits), weights[p]));
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + static_cast<std::ptrdiff_t>(i) * 8 + quarter * 32),
                          pixels);
      columns = _mm256_add_epi8(columns, four);
    }
  }
  // Clean upper register halves, else the SSE code after this runs slowly.
  _mm256_zeroupper();
  ExpandPortable(plane0 + i, plane1 + i, plane2 + i, plane3 + i, bytes - i, out + static_cast<std::ptrdiff_t>(i) * 8);
}

// Eight columns of a plane are 64 bits, one for each pixel, that go straight
// into a mask register; the bytes come out with each column's pixels in
// reverse (bit 0 first), which one shuffle puts right.
alignas(64) constexpr std::uint8_t kReverseColumns[64] = {
    7,  6,  5,  4,  3,  2,  1,  0,  15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,
    1,  0,  15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0,  15, 14, 13, 12,
    11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0,  15, 14, 13, 12, 11, 10, 9,  8};

__attribute__((target("avx512f,avx512bw"))) void ExpandAvx512(const std::uint8_t* plane0,
                                                              const std::uint8_t* plane1,
                                                              const std::uint8_t* plane2,
                                                              const std::uint8_t* plane3, int bytes,
                                                              std::uint8_t* out) {
  const __m512i reverse = _mm512_load_si512(kReverseColumns);
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i two = _mm512_set1_epi8(2);
  const __m512i four = _mm512_set1_epi8(4);
  const __m512i eight = _mm512_set1_epi8(8);
  auto bitsOf = [](const std::uint8_t* at) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, at, 8);
    return bits;
  };
  int i = 0;
  for (; i + 8 <= bytes; i += 8) {
    __m512i pixels = _mm512_maskz_mov_epi8(_cvtu64_mask64(bitsOf(plane0 + i)), one);
    pixels = _mm512_mask_add_epi8(pixels, _cvtu64_mask64(bitsOf(plane1 + i)), pixels, two);
    pixels = _mm512_mask_add_epi8(pixels, _cvtu64_mask64(bitsOf(plane2 + i)), pixels, four);
    pixels = _mm512_mask_add_epi8(pixels, _cvtu64_mask64(bitsOf(plane3 + i)), pixels, eight);
    _mm512_storeu_si512(out + static_cast<std::ptrdiff_t>(i) * 8, _mm512_shuffle_epi8(pixels, reverse));
  }
  // Clean upper register halves, else the SSE code after this runs slowly.
  _mm256_zeroupper();
  ExpandPortable(plane0 + i, plane1 + i, plane2 + i, plane3 + i, bytes - i, out + static_cast<std::ptrdiff_t>(i) * 8);
}
#endif

#if KESTRAN_NEON
void ExpandNeon(const std::uint8_t* plane0, const std::uint8_t* plane1, const std::uint8_t* plane2,
                const std::uint8_t* plane3, int bytes, std::uint8_t* out) {
  const uint8x16_t bits = vld1q_u8(kPixelBits);
  const uint8x16_t two = vdupq_n_u8(2);
  const uint8x16_t weights[4] = {vdupq_n_u8(1), vdupq_n_u8(2), vdupq_n_u8(4), vdupq_n_u8(8)};
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const uint8x16_t planes[4] = {vld1q_u8(plane0 + i), vld1q_u8(plane1 + i), vld1q_u8(plane2 + i),
                                  vld1q_u8(plane3 + i)};
    uint8x16_t columns = vld1q_u8(kFirstColumns);
    for (int pair = 0; pair < 8; ++pair) {
      uint8x16_t pixels = vdupq_n_u8(0);
      for (int p = 0; p < 4; ++p) {
        pixels = vorrq_u8(pixels, vandq_u8(vtstq_u8(vqtbl1q_u8(planes[p], columns), bits), weights[p]));
      }
      vst1q_u8(out + static_cast<std::ptrdiff_t>(i) * 8 + pair * 16, pixels);
      columns = vaddq_u8(columns, two);
    }
  }
  ExpandPortable(plane0 + i, plane1 + i, plane2 + i, plane3 + i, bytes - i, out + static_cast<std::ptrdiff_t>(i) * 8);
}
#endif

std::vector<PlanarRowWay> FindWays() {
  std::vector<PlanarRowWay> ways{{"portable", ExpandPortable}};
#if KESTRAN_X86_VECTORS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) ways.push_back({"ssse3", ExpandSsse3});
  if (__builtin_cpu_supports("avx2")) ways.push_back({"avx2", ExpandAvx2});
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
    ways.push_back({"avx512", ExpandAvx512});
  }
#endif
#if KESTRAN_NEON
  ways.push_back({"neon", ExpandNeon});
#endif
  return ways;
}

}  // namespace

std::span<const PlanarRowWay> PlanarRowWays() {
  static const std::vector<PlanarRowWay> ways = FindWays();
  return ways;
}

}  // namespace kestran::pc
