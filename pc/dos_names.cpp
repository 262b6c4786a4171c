/*
 * Compares, splits and rewrites DOS names as plain text. SplitExtension cuts a name at its last
 * dot, and both MatchesPattern and TemplateOf work on the halves it returns. Those halves are
 * views into the caller's text and must not outlive it.
 */
#include "pc/dos_names.h"

#include <algorithm>
#include <cstddef>

namespace kestran::pc::dos_names {

// Only ASCII letters change, whatever the locale, so the bytes of a UTF-8 host name pass through
// untouched.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), Upper);
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), Lower);
  return result;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first, since std::equal would otherwise read past the end of a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Upper(x) == Upper(y); });
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool HasWildcards(std::string_view text) { return text.find_first_of("?*") != std::string_view::npos; }

std::pair<std::string_view, std::string_view> SplitExtension(std::string_view name) {
  // "A.B.C" splits into A.B and C, and ".profile" into an empty base and profile.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string_view WithoutEmptyExtension(std::string_view name) {
  if (name.size() < 2 || name.back() != '.') return name;
  const std::string_view base = name.substr(0, name.size() - 1);
  if (base.find('.') != std::string_view::npos) return name;  // "..", "A.B." and the like
  return base;
}

namespace {

// One half of a pattern against the same half of a name: "?" matches any
// character or the padding after the end, "*" matches the rest of the half,
// everything else matches itself in either case.
bool MatchesHalf(std::string_view pattern, std::string_view name) {
  std::size_t at = 0;
  for (; at < pattern.size(); ++at) {
    const char p = pattern[at];
    // Whatever follows the star in this half is ignored: "A*B" matches the same names as "A*".
    if (p == '*') return true;
    if (at >= name.size()) {
      if (p != '?') return false;
      continue;
    }
    if (p != '?' && Upper(p) != Upper(name[at])) return false;
  }
  // A name longer than its pattern fails: "AB" does not match ABC, though "AB?" matches AB.
  return at >= name.size();
}

}  // namespace

// A pattern without a dot has an empty extension, so "*" matches only names whose extension is
// empty, while "*.*" matches names with or without one.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  const auto [patternBase, patternExtension] = SplitExtension(pattern);
  const auto [nameBase, nameExtension] = SplitExtension(name);
  return MatchesHalf(patternBase, nameBase) && MatchesHalf(patternExtension, nameExtension);
}

std::array<char, 11> TemplateOf(std::string_view pattern) {
  std::array<char, 11> field;
  field.fill(' ');
  const auto [base, extension] = SplitExtension(pattern);
  const auto fill = [&field](std::string_view half, std::size_t first, std::size_t width) {
    for (std::size_t i = 0; i < width && i < half.size(); ++i) {
      if (half[i] == '*') {
        std::fill(field.begin() + static_cast<std::ptrdiff_t>(first + i),
                  field.begin() + static_cast<std::ptrdiff_t>(first + width), '?');
        return;
      }
      field[first + i] = Upper(half[i]);
    }
  };
  fill(base, 0, 8);
  fill(extension, 8, 3);
  return field;
}

// No separator leads or trails, and an empty list gives an empty string, so DosNameOf can put
// "C:\" in front and get a drive's root.
std::string JoinUpper(const std::vector<std::string>& components) {
  std::string path;
  for (const std::string& component : components) {
    if (!path.empty()) path += '\\';
    path += UpperCase(component);
  }
  return path;
}

}  // namespace kestran::pc::dos_names
