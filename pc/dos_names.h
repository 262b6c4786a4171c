#pragma once
// DOS names as text: case, separators, the 8.3 halves of a name, and the
// wildcards ? and * as find first matches them. Nothing here touches the host.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestran::pc::dos_names {

char Upper(char c);
char Lower(char c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameIgnoringCase(std::string_view a, std::string_view b);

bool IsSeparator(char c);
bool HasWildcards(std::string_view text);

// A name's two halves, split at its last dot: "MAIN.MNU" is MAIN and MNU;
// a name without a dot has an empty extension.
std::pair<std::string_view, std::string_view> SplitExtension(std::string_view name);

// A name whose extension is empty, written with its dot ("ABC."), as the
// name without the dot ("ABC"), as DOS reads it; any other name as it is.
std::string_view WithoutEmptyExtension(std::string_view name);

// Whether a host name matches a pattern with DOS wildcards, half by half as
// DOS matches the blank-padded 8.3 fields.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// The pattern as the 11 blank-padded characters of a file control block.
std::array<char, 11> TemplateOf(std::string_view pattern);

// Directory components joined with backslashes, in upper case: "SRV\MENUS".
std::string JoinUpper(const std::vector<std::string>& components);

}  // namespace kestran::pc::dos_names
