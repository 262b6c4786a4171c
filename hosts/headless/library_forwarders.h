#pragma once
// What a list of a library's functions is made into, for a library opened on
// demand (library_on_demand.h). The list is an X-macro of
// X(name, return type, parameters, arguments); from it come
//   an index each:       enum : std::size_t { LIST(KESTRAN_LIBRARY_INDEX) };
//   the names, in order: { LIST(KESTRAN_LIBRARY_NAME) }
//   a definition each that calls the library's own function:
//     #define KESTRAN_FORWARDED_LIBRARY() <the LibraryOnDemand>
//     #define KESTRAN_FORWARDED_INDEX(name) <the function's index>
//     #define KESTRAN_FORWARDED_CALL <the calling convention, or nothing>
//     LIST(KESTRAN_LIBRARY_FORWARD)
// The library's own header declares every name, so a definition whose
// parameters or return type differ from the library's does not compile.
#define KESTRAN_LIBRARY_INDEX(name, ret, params, args) k_##name,
#define KESTRAN_LIBRARY_NAME(name, ret, params, args) #name,
#define KESTRAN_LIBRARY_FORWARD(name, ret, params, args)                                                  \
  extern "C" ret KESTRAN_FORWARDED_CALL name params {                                                     \
    return reinterpret_cast<decltype(&name)>(KESTRAN_FORWARDED_LIBRARY().Function(KESTRAN_FORWARDED_INDEX(name))) \
        args;                                                                                             \
  }
