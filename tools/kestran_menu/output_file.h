#pragma once
// Output files appear whole or not at all: each is written to a temporary
// file beside it and renamed over the name asked for.
#include <functional>
#include <string>
#include <string_view>

namespace kestran::menu {

// `write` fills the temporary path and returns an empty string or a reason.
// Returns an empty string on success, else the reason (the temporary file is removed).
std::string WriteAtomically(const std::string& path, const std::function<std::string(const std::string&)>& write);
std::string WriteBytesAtomically(const std::string& path, std::string_view bytes);

}  // namespace kestran::menu
