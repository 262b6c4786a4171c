/*
 * Turns runs of palette indices into 32-bit pixels through several interchangeable painters that
 * give the same bytes. PaletteTable lays the sixteen colours out once for each style of look-up:
 * single pixels, pairs of pixels, and one 16-entry table for each byte of a pixel. FindWays lists
 * the painters the processor can run, slowest first, and PaintPaletteRow keeps the last of them
 * for every later call. The vector painters take whole blocks and hand the rest of the run down,
 * AVX2 to SSSE3, SSSE3 and NEON to the portable loop.
 */
#include "hosts/sdl/palette_rows.h"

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

namespace kestran::sdl {

// Copies bytes rather than shifting values, so the left pixel comes first in memory whatever the
// machine's byte order. Entry 0x21, for example, holds colour 1 followed by colour 2.
PaletteTable::PaletteTable(const std::array<std::uint32_t, 16>& colours16) : colours(colours16) {
  for (std::size_t pair = 0; pair < pairs.size(); ++pair) {
    std::uint8_t bytes[8];
    std::memcpy(bytes, &colours[pair & 15], 4);
    std::memcpy(bytes + 4, &colours[pair >> 4], 4);
    std::memcpy(&pairs[pair], bytes, 8);
  }
  // Splits by place in memory, not by bit position, so that weaving tables 0 to 3 back together
  // gives the pixel exactly as a plain copy would store it.
  for (std::size_t colour = 0; colour < colours.size(); ++colour) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &colours[colour], 4);
    for (std::size_t n = 0; n < 4; ++n) channels[n][colour] = bytes[n];
  }
}

namespace {

void PaintPortable(const PaletteTable& table, const std::uint8_t* indices, int count, std::uint8_t* out) {
  int k = 0;
  // Joining by shifts needs the first index in the lowest byte of the word; on other byte orders
  // the two-at-a-time loop below does the whole run.
  if constexpr (std::endian::native == std::endian::little) {
    // Eight indices a step: their low nibbles joined in pairs, each pair one look-up.
    for (; k + 8 <= count; k += 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, indices + k, 8);
      eight &= 0x0F0F0F0F0F0F0F0Full;
      // Indices 1 and 2 load as 0x0201; or-ing in the same shifted by four gives 0x0221, whose low
      // byte 0x21 is the pair number. The upper byte of each 16 bits is left over and is masked
      // off at the look-up.
      eight |= eight >> 4;
      for (int pair = 0; pair < 4; ++pair) {
        std::memcpy(out + static_cast<std::ptrdiff_t>(k + 2 * pair) * 4, &table.pairs[eight >> (16 * pair) & 0xFF], 8);
      }
    }
  }
  for (; k + 1 < count; k += 2) {
    const unsigned pair = (indices[k] & 15u) | (indices[k + 1] & 15u) << 4;
    std::memcpy(out + static_cast<std::ptrdiff_t>(k) * 4, &table.pairs[pair], 8);
  }
  // An odd last pixel is stored alone: a pair would write four bytes past the end of the run.
  if (k < count) std::memcpy(out + static_cast<std::ptrdiff_t>(k) * 4, &table.colours[indices[k] & 15], 4);
}

// The vector ways: each of the four bytes of the pixels looked up in its own
// 16-entry table, then the four bytes of each pixel woven together.
#if KESTRAN_X86_VECTORS
__attribute__((target("ssse3"))) void PaintSsse3(const PaletteTable& table, const std::uint8_t* indices, int count,
                                                 std::uint8_t* out) {
  // These loads need 16-byte alignment, which the alignas on channels gives to all four tables,
  // each being 16 bytes long.
  const __m128i channel0 = _mm_load_si128(reinterpret_cast<const __m128i*>(table.channels[0].data()));
  const __m128i channel1 = _mm_load_si128(reinterpret_cast<const __m128i*>(table.channels[1].data()));
  const __m128i channel2 = _mm_load_si128(reinterpret_cast<const __m128i*>(table.channels[2].data()));
  const __m128i channel3 = _mm_load_si128(reinterpret_cast<const __m128i*>(table.channels[3].data()));
  const __m128i lowNibbles = _mm_set1_epi8(0x0F);
  int k = 0;
  for (; k + 16 <= count; k += 16) {
    // The shuffle yields zero for an index byte with its top bit set, so the mask is what makes
    // 0x85 mean colour 5 here as in the portable loop.
    const __m128i index = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + k)), lowNibbles);
    const __m128i byte0 = _mm_shuffle_epi8(channel0, index);
    const __m128i byte1 = _mm_shuffle_epi8(channel1, index);
    const __m128i byte2 = _mm_shuffle_epi8(channel2, index);
    const __m128i byte3 = _mm_shuffle_epi8(channel3, index);
    const __m128i low01 = _mm_unpacklo_epi8(byte0, byte1);
    const __m128i high01 = _mm_unpackhi_epi8(byte0, byte1);
    const __m128i low23 = _mm_unpacklo_epi8(byte2, byte3);
    const __m128i high23 = _mm_unpackhi_epi8(byte2, byte3);
    auto* to = reinterpret_cast<__m128i*>(out + static_cast<std::ptrdiff_t>(k) * 4);
    // The byte unpacks paired bytes 0 and 1, and bytes 2 and 3, of each pixel; the 16-bit unpacks
    // join those halves. The four stores then hold pixels 0-3, 4-7, 8-11 and 12-15.
    _mm_storeu_si128(to, _mm_unpacklo_epi16(low01, low23));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low01, low23));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high01, high23));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high01, high23));
  }
  // At most 15 pixels are left, or the whole run when it is shorter than 16.
  PaintPortable(table, indices + k, count - k, out + static_cast<std::ptrdiff_t>(k) * 4);
}

__attribute__((target("avx2"))) void PaintAvx2(const PaletteTable& table, const std::uint8_t* indices, int count,
                                               std::uint8_t* out) {
  // Each 16-entry table in both lanes: a lane's shuffle reaches only its own.
  const auto* channels = reinterpret_cast<const __m128i*>(table.channels.data());
  const __m256i channel0 = _mm256_broadcastsi128_si256(_mm_load_si128(channels));
  const __m256i channel1 = _mm256_broadcastsi128_si256(_mm_load_si128(channels + 1));
  const __m256i channel2 = _mm256_broadcastsi128_si256(_mm_load_si128(channels + 2));
  const __m256i channel3 = _mm256_broadcastsi128_si256(_mm_load_si128(channels + 3));
  const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
  // The weaving works within each 16-byte lane: groups of four pixels go to
  // the lanes so that each store comes out as eight pixels in order.
  const __m256i groups = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  int k = 0;
  for (; k + 32 <= count; k += 32) {
    const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indices + k));
    // After this the low lane holds pixels 0-3, 8-11, 16-19 and 24-27 and the high lane the groups
    // between. The first store thus takes 0-3 from one lane and 4-7 from the other.
    const __m256i index = _mm256_and_si256(_mm256_permutevar8x32_epi32(loaded, groups), lowNibbles);
    const __m256i byte0 = _mm256_shuffle_epi8(channel0, index);
    const __m256i byte1 = _mm256_shuffle_epi8(channel1, index);
    const __m256i byte2 = _mm256_shuffle_epi8(channel2, index);
    const __m256i byte3 = _mm256_shuffle_epi8(channel3, index);
    const __m256i low01 = _mm256_unpacklo_epi8(byte0, byte1);
    const __m256i high01 = _mm256_unpackhi_epi8(byte0, byte1);
    const __m256i low23 = _mm256_unpacklo_epi8(byte2, byte3);
    const __m256i high23 = _mm256_unpackhi_epi8(byte2, byte3);
    auto* to = reinterpret_cast<__m256i*>(out + static_cast<std::ptrdiff_t>(k) * 4);
    _mm256_storeu_si256(to, _mm256_unpacklo_epi16(low01, low23));
    _mm256_storeu_si256(to + 1, _mm256_unpackhi_epi16(low01, low23));
    _mm256_storeu_si256(to + 2, _mm256_unpacklo_epi16(high01, high23));
    _mm256_storeu_si256(to + 3, _mm256_unpackhi_epi16(high01, high23));
  }
  // Clean upper register halves, else the SSE code after this runs slowly.
  _mm256_zeroupper();
  PaintSsse3(table, indices + k, count - k, out + static_cast<std::ptrdiff_t>(k) * 4);
}
#endif

#if KESTRAN_NEON
void PaintNeon(const PaletteTable& table, const std::uint8_t* indices, int count, std::uint8_t* out) {
  const uint8x16_t channel0 = vld1q_u8(table.channels[0].data());
  const uint8x16_t channel1 = vld1q_u8(table.channels[1].data());
  const uint8x16_t channel2 = vld1q_u8(table.channels[2].data());
  const uint8x16_t channel3 = vld1q_u8(table.channels[3].data());
  const uint8x16_t lowNibbles = vdupq_n_u8(0x0F);
  int k = 0;
  for (; k + 16 <= count; k += 16) {
    // The table look-up gives zero for an index above 15, so the high bits must go first.
    const uint8x16_t index = vandq_u8(vld1q_u8(indices + k), lowNibbles);
    uint8x16x4_t pixels;
    pixels.val[0] = vqtbl1q_u8(channel0, index);
    pixels.val[1] = vqtbl1q_u8(channel1, index);
    pixels.val[2] = vqtbl1q_u8(channel2, index);
    pixels.val[3] = vqtbl1q_u8(channel3, index);
    // The store weaves the four bytes of each pixel together.
    vst4q_u8(out + static_cast<std::ptrdiff_t>(k) * 4, pixels);
  }
  PaintPortable(table, indices + k, count - k, out + static_cast<std::ptrdiff_t>(k) * 4);
}
#endif

// The order is part of the result: PaintPaletteRow takes the last entry, so a new way belongs
// where its speed puts it. The portable one is always there, so the list is never empty.
std::vector<PaletteRowWay> FindWays() {
  std::vector<PaletteRowWay> ways{{"portable", PaintPortable}};
#if KESTRAN_X86_VECTORS
  // Fills in the compiler's processor data, which may not be ready yet if the first call comes
  // during static initialisation.
  __builtin_cpu_init();
  const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) ways.push_back({"ssse3", PaintSsse3});
  // The AVX2 way finishes a row's last pixels the SSSE3 way.
  if (ssse3 && __builtin_cpu_supports("avx2")) ways.push_back({"avx2", PaintAvx2});
#endif
#if KESTRAN_NEON
  ways.push_back({"neon", PaintNeon});
#endif
  return ways;
}

}  // namespace

// The list is built once, at the first call, and never changes afterwards, so the span stays valid
// for later callers.
std::span<const PaletteRowWay> PaletteRowWays() {
  static const std::vector<PaletteRowWay> ways = FindWays();
  return ways;
}

void PaintPaletteRow(const PaletteTable& table, const std::uint8_t* indices, int count, std::uint8_t* out) {
  static const PaletteRowPainter fastest = PaletteRowWays().back().paint;
  fastest(table, indices, count, out);
}

}  // namespace kestran::sdl
