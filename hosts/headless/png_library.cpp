// The libpng functions the shots use, each forwarded to the library opened
// on demand; png.h's declarations hold each one to libpng's own signature.
// A program that links libpng as well (the tests) reaches the same library
// through them.
#include "hosts/headless/png_library.h"

#include <png.h>

#include <cstdlib>

#include "hosts/headless/library_forwarders.h"
#include "hosts/headless/library_on_demand.h"

#ifndef KESTRAN_PNG_LIBRARY_DIR
// The build can define the folder itself; this fallback only keeps the constructor call in
// PngLibrary complete when it does not.
#define KESTRAN_PNG_LIBRARY_DIR ""
#endif
// The # operator quotes its argument as written, without expanding it. Used directly on
// PNG_LIBPNG_VER_SONUM it would give that macro's name as text, not its number.
#define KESTRAN_PNG_TEXT(x) #x
// The extra level makes the preprocessor expand the argument before it is quoted: a
// PNG_LIBPNG_VER_SONUM of 16 arrives at KESTRAN_PNG_TEXT as 16 and becomes "16".
#define KESTRAN_PNG_NUMBER(x) KESTRAN_PNG_TEXT(x)

// X(name, return type, parameters, arguments)
#define KESTRAN_PNG_FUNCTIONS(X)                                                                            \
  X(png_create_info_struct, png_infop, (png_const_structrp png), (png))                                     \
  X(png_create_write_struct, png_structp,                                                                   \
    (png_const_charp version, png_voidp errorPointer, png_error_ptr onError, png_error_ptr onWarning),      \
    (version, errorPointer, onError, onWarning))                                                            \
  X(png_destroy_write_struct, void, (png_structpp png, png_infopp info), (png, info))                       \
  X(png_get_io_ptr, png_voidp, (png_const_structrp png), (png))                                             \
  X(png_set_IHDR, void,                                                                                     \
    (png_const_structrp png, png_inforp info, png_uint_32 width, png_uint_32 height, int bitDepth,          \
     int colourType, int interlace, int compression, int filter),                                           \
    (png, info, width, height, bitDepth, colourType, interlace, compression, filter))                       \
  X(png_set_PLTE, void, (png_structrp png, png_inforp info, png_const_colorp palette, int count),           \
    (png, info, palette, count))                                                                            \
  X(png_set_longjmp_fn, jmp_buf*, (png_structrp png, png_longjmp_ptr jump, size_t size), (png, jump, size)) \
  X(png_set_write_fn, void, (png_structrp png, png_voidp io, png_rw_ptr write, png_flush_ptr flush),        \
    (png, io, write, flush))                                                                                \
  X(png_write_end, void, (png_structrp png, png_inforp info), (png, info))                                  \
  X(png_write_image, void, (png_structrp png, png_bytepp image), (png, image))                              \
  X(png_write_info, void, (png_structrp png, png_const_inforp info), (png, info))
// libpng's two that never return.
#define KESTRAN_PNG_NORETURN_FUNCTIONS(X)                                                        \
  X(png_error, void, (png_const_structrp png, png_const_charp message), (png, message))          \
  X(png_longjmp, void, (png_const_structrp png, int value), (png, value))

namespace kestran::headless {

namespace {
// The functions' places in the list of names that PngLibrary hands over. Both expand the ordinary
// functions first and the two that never return after them; with a different order in one of them,
// a forwarder would fetch another function's address and call it with the wrong signature.
enum FunctionIndex : std::size_t {
  KESTRAN_PNG_FUNCTIONS(KESTRAN_LIBRARY_INDEX) KESTRAN_PNG_NORETURN_FUNCTIONS(KESTRAN_LIBRARY_INDEX)
};

// The object is made at the first call, not at program start, and the language makes that safe
// when several threads come at once. OpenPngLibrary and the forwarders share it.
LibraryOnDemand& PngLibrary() {
  // The file name is put together from the version numbers in the png.h compiled against, so the
  // library looked for has the same binary interface as the declarations. With 16 for both numbers
  // it is libpng16.so.16.
  static LibraryOnDemand library(
      "libpng" KESTRAN_PNG_NUMBER(PNG_LIBPNG_VER_DLLNUM) ".so." KESTRAN_PNG_NUMBER(PNG_LIBPNG_VER_SONUM),
      KESTRAN_PNG_LIBRARY_DIR,
      {KESTRAN_PNG_FUNCTIONS(KESTRAN_LIBRARY_NAME) KESTRAN_PNG_NORETURN_FUNCTIONS(KESTRAN_LIBRARY_NAME)});
  return library;
}
}  // namespace

// Asks the same object that the forwarders call through, so the answer is about the very library
// they will use.
const std::string& OpenPngLibrary() { return PngLibrary().Open(); }

}  // namespace kestran::headless

// The forwarders are expanded outside the namespace, as libpng's names are global, so this and the
// index macro spell out the full path. The unnamed namespace is still reachable that way within
// this source.
#define KESTRAN_FORWARDED_LIBRARY() kestran::headless::PngLibrary()
// Pasting builds the enumerator from the function's name: png_error becomes
// kestran::headless::k_png_error.
#define KESTRAN_FORWARDED_INDEX(name) kestran::headless::k_##name
#define KESTRAN_FORWARDED_CALL
KESTRAN_PNG_FUNCTIONS(KESTRAN_LIBRARY_FORWARD)
#define KESTRAN_PNG_FORWARD_NORETURN(name, ret, params, args)                                                     \
  extern "C" ret name params {                                                                                    \
    reinterpret_cast<decltype(&name)>(KESTRAN_FORWARDED_LIBRARY().Function(KESTRAN_FORWARDED_INDEX(name))) args; \
    std::abort();                                                                                                 \
  }
KESTRAN_PNG_NORETURN_FUNCTIONS(KESTRAN_PNG_FORWARD_NORETURN)
#undef KESTRAN_PNG_FORWARD_NORETURN
