/*
 * Turns a TOML description into a MenuFile of fixed-size icon records, and writes such a MenuFile
 * back out as TOML. BuildFromDescription reads the text and hands it to BuildFromText, which takes
 * the [[icon]] tables one by one and fills the picture, label, target and password of the matching
 * record. Problems go through an IconReport into the shared Diagnostics and building mostly
 * carries on, so one run can report several mistakes. DescribeMenu goes the other way: it writes
 * readable fields where they would rebuild to the same bytes, and hex where they would not.
 */
#include "tools/kestran_menu/menu_description.h"

#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "tools/kestran_menu/input_file.h"
#include "tools/kestran_menu/record_text.h"
#include "tools/kestran_menu/submenu_check.h"
#include "tools/kestran_menu/terminal_text.h"
#include "tools/kestran_menu/tile_picture.h"

namespace kestran::menu {

namespace {

constexpr std::size_t kLabelLength = 20;
// A label is two lines of this length side by side: bytes 0 to 9 hold the first and bytes 10 to 19
// the second, so kLabelLength must stay twice this value.
constexpr std::size_t kLineLength = 10;
constexpr std::size_t kTargetLength = 15;
constexpr std::size_t kPasswordLength = 4;

// In the order a suggestion prefers them.
const std::vector<std::string> kIconFieldOrder = {"icon",      "label",      "label1",      "label2",   "command",
                                                  "terminal",  "directory",  "submenu",     "target",   "password",
                                                  "padding",   "image_raw",  "label_raw",   "target_raw",
                                                  "password_raw", "fit"};
// Built from the vector above, so it must stay below it: objects in one file are initialised in
// the order they are defined. A new field goes into the vector alone, and both the lookup and the
// suggestions then know it.
const std::set<std::string> kIconFields(kIconFieldOrder.begin(), kIconFieldOrder.end());
const std::vector<std::string> kSettings = {"icon", "spare_byte"};

// Edits (a character added, removed, changed, or two neighbours swapped)
// that make one name the other, letters compared without regard to case.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Folds ASCII letters by hand, so the result does not depend on the locale and bytes of 128 and
  // above compare as they are.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // d[i][j] holds the distance between the first i characters of a and the first j of b. Row 0 and
  // column 0 are the cost of adding or removing everything, which is why both sizes have one extra
  // place.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two swapped neighbours count as one edit instead of two changes. For "lable" and "label",
      // d[5][5] comes from d[3][3] + 1 = 1, where the three choices above give 2.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// "; did you mean "label"?" for a name one or two edits from a known one.
std::string Suggestion(std::string_view name, const std::vector<std::string>& known) {
  // The table in EditDistance grows with the length of the name, and a name this long is too far
  // from the known ones to match, so it is not compared.
  if (name.size() > 40) return {};
  // Short names allow one edit, since two would turn them into almost anything: "ican" suggests
  // "icon", but "dir", two edits from "fit", gets no suggestion.
  const std::size_t most = name.size() <= 4 ? 1 : 2;
  const std::string* best = nullptr;
  // Starting one above the limit lets a single comparison test both the limit and the best so far.
  // Because it is strict, the earlier name wins a tie: "label3" is one edit from label, label1 and
  // label2, and label is suggested.
  std::size_t bestDistance = most + 1;
  for (const std::string& candidate : known) {
    const std::size_t distance = EditDistance(name, candidate);
    if (distance < bestDistance) {
      best = &candidate;
      bestDistance = distance;
    }
  }
  return best == nullptr ? std::string() : "; did you mean \"" + *best + "\"?";
}

// "PATH:LINE: ", or "PATH: " where the parser kept no line.
// A value as a message shows it: whole when short, else its first
// characters and its length, so that a huge field never makes a huge message.
std::string Shortened(const std::string& text, std::size_t shown, const char* quote) {
  if (text.size() <= shown) return quote + text + quote;
  // The cut must not fall inside a character. If a two-byte character starts at byte 59 and shown
  // is 60, byte 60 is a continuation byte, so end moves back to 59 and the character is left out
  // whole.
  std::size_t end = shown;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // a whole UTF-8 character
  return quote + text.substr(0, end) + "..." + quote + " (" + std::to_string(text.size()) + " bytes)";
}
std::string ValueShown(const std::string& text) { return Shortened(text, 60, "\""); }
// A file name: long ones are usual, and no system takes one beyond 4096 bytes.
std::string PathShown(const std::string& path) { return Shortened(path, 1000, ""); }

std::string At(const std::string& source, const toml::source_region& region) {
  // Lines count from 1 in toml++, so 0 marks a region without a position.
  if (region.begin.line == 0) return source + ": ";
  return source + ":" + std::to_string(region.begin.line) + ": ";
}

// The TOML reader's complaint as a plain sentence about the line.
std::string PlainTomlError(std::string_view description) {
  // Works by matching phrases in the wording of toml++, so a different wording there falls through
  // to the general sentence at the end, which still quotes the reader's text. The tests run from
  // top to bottom and the first match wins.
  std::string_view what = description;
  std::string_view context;
  constexpr std::string_view kPrefix = "Error while parsing ";
  // Splits the description into what was being parsed and what went wrong: "Error while parsing
  // boolean: xyz" gives the context "boolean" and leaves "xyz". Without the prefix or the colon
  // the context stays empty.
  if (what.starts_with(kPrefix)) {
    what.remove_prefix(kPrefix.size());
    const std::size_t colon = what.find(": ");
    if (colon != std::string_view::npos) {
      context = what.substr(0, colon);
      what.remove_prefix(colon + 2);
    }
  }
  auto has = [&](std::string_view part) { return what.find(part) != std::string_view::npos; };
  if (context == "string" && (has("control characters") || has("end-of-file"))) {
    return "a text in double quotes must end on its line, and this one does not (a closing \" is missing)";
  }
  if (has("expected '='")) return "a field's name and its value need an \"=\" between them (label = \"Tools\")";
  if (has("could not determine value type") || context == "boolean" || context == "value") {
    return "the value is none TOML knows: write a text in double quotes, a number, true or false";
  }
  if (context == "table header" || context == "table array header") {
    return "a table's name needs its brackets closed: write [[icon]]";
  }
  if (has("cannot redefine existing")) {
    // Keeps the text from the first quote mark on, which includes the name being defined twice;
    // without a quote mark the sentence speaks of "a field".
    const std::size_t quote = what.find('\'');
    const std::string name(quote == std::string_view::npos ? std::string_view("a field") : what.substr(quote));
    return name + " is given a second time in this table";
  }
  if (has("expected a comment or whitespace")) {
    return "only a comment (# ...) may follow a value on its line";
  }
  return "this line is not TOML as a description needs it (" +
         (context.empty() ? std::string() : "in a " + std::string(context) + ": ") + std::string(what) + ")";
}

// Collects the messages about one icon, each naming its line, the icon and
// the field.
class IconReport {
 public:
  // Holds references to the diagnostics and the icon's table, so it must not outlive either; the
  // source name is its own copy. The number counts from 1, as the messages show it.
  IconReport(Diagnostics& diagnostics, std::string source, std::size_t number, const toml::table& icon)
      : diagnostics_(diagnostics), source_(std::move(source)), number_(number), icon_(icon) {}
  // Messages made before this call carry the icon's number alone, so BuildFromText calls it before
  // it checks any field.
  void Name(const std::string& label) { label_ = ValueShown(label); }
  void Error(const std::string& field, const std::string& text) { diagnostics_.errors.push_back(Prefix(field) + text); }
  void Warning(const std::string& field, const std::string& text) {
    diagnostics_.warnings.push_back(Prefix(field) + text);
  }

 private:
  // The field's line where it is given, else the line of its [[icon]].
  std::string Prefix(const std::string& field) const {
    // The lookup uses the field name given to Error or Warning. A message about a field the icon
    // lacks, such as "label" when label1 and label_raw clash, therefore points at the [[icon]]
    // itself.
    const toml::node* node = icon_.get(field);
    std::string prefix = At(source_, node != nullptr ? node->source() : icon_.source()) + "icon " + std::to_string(number_);
    if (!label_.empty()) prefix += " (" + label_ + ")";
    return prefix + ", " + field + ": ";
  }
  Diagnostics& diagnostics_;
  std::string source_;
  std::size_t number_;
  const toml::table& icon_;
  std::string label_;
};

// Gives nothing both for a missing key and for a value of another type, but reports an error for
// the second. A caller that must tell the two apart asks icon.contains first.
std::optional<std::string> StringField(const toml::table& icon, const std::string& key, IconReport& report) {
  const toml::node* node = icon.get(key);
  if (node == nullptr) return std::nullopt;
  if (const auto* text = node->as_string()) return text->get();
  report.Error(key, "must be a text in double quotes");
  return std::nullopt;
}

// A text field in code page 437, its length checked.
std::optional<std::string> TextField(const std::string& key, const std::string& utf8, std::size_t limit,
                                     IconReport& report) {
  std::string problem;
  std::optional<std::string> text = ToCodePage437(utf8, problem);
  if (!text) {
    report.Error(key, ValueShown(utf8) + " holds " + problem);
    return std::nullopt;
  }
  // The length is measured after conversion, where a character takes one byte: "é" is two bytes in
  // UTF-8 but counts as one here. That is also the number of bytes Place will copy.
  if (text->size() > limit) {
    report.Error(key, ValueShown(utf8) + " is " + std::to_string(text->size()) + " characters long; at most " +
                          std::to_string(limit) + " fit");
    return std::nullopt;
  }
  return text;
}

// Fills the whole field with padding first and then lays the text over it, so no byte of an
// earlier value survives. Text beyond the length is cut and no terminator is added; an empty text
// simply clears the field.
void Place(char* field, std::size_t length, const std::string& text, char padding) {
  std::memset(field, padding, length);
  std::memcpy(field, text.data(), std::min(length, text.size()));
}

// Reads a field given as hex, two digits a byte, so label_raw needs 40 digits. Callers copy
// exactly length bytes from the result without checking its size again, and padding plays no part
// in such a field.
std::optional<std::string> RawField(const toml::table& icon, const std::string& key, std::size_t length,
                                    IconReport& report) {
  std::optional<std::string> hex = StringField(icon, key, report);
  if (!hex) return std::nullopt;
  std::optional<std::string> bytes = FromHex(*hex, length);
  if (!bytes) report.Error(key, "must be " + std::to_string(length * 2) + " hex digits (" + std::to_string(length) +
                                    " bytes)");
  return bytes;
}

// Counts keys by presence, whatever the type of their values, so that a clash between alternatives
// is reported before any of them is read.
int CountPresent(const toml::table& icon, std::initializer_list<const char*> keys) {
  int count = 0;
  for (const char* key : keys) count += icon.contains(key) ? 1 : 0;
  return count;
}

// A label's text as the desktop can show it, the user told of each change.
std::string ShownLabel(const std::string& key, const std::string& utf8, IconReport& report) {
  // A replacement is a warning and not an error: the build goes on with the plain text that is
  // returned.
  std::vector<std::string> replaced;
  std::string plain = PlainLabel(utf8, replaced);
  if (!replaced.empty()) {
    std::string list;
    for (const std::string& change : replaced) list += (list.empty() ? "" : ", ") + change;
    report.Warning(key, "the desktop's 8x8 font has codes 0 to 127 only, so \"" + utf8 + "\" is written as \"" +
                            plain + "\" (" + list + "; label_raw keeps any code)");
  }
  return plain;
}

void BuildLabel(const toml::table& icon, IconRecord& record, char padding, IconReport& report) {
  // label1 and label2 count together as one way of giving the label, so the pair is accepted while
  // either of them next to label or label_raw is refused.
  if (CountPresent(icon, {"label", "label_raw"}) + (CountPresent(icon, {"label1", "label2"}) > 0 ? 1 : 0) > 1) {
    report.Error("label", "give one of label, label1/label2 and label_raw");
    return;
  }
  if (icon.contains("label_raw")) {
    if (auto raw = RawField(icon, "label_raw", kLabelLength, report)) std::memcpy(record.label.data(), raw->data(), kLabelLength);
    return;
  }
  std::string first;
  std::string second;
  if (auto label = StringField(icon, "label", report)) {
    // The replacements come first and the limit is applied to their result, so it is the text that
    // will be stored that must fit in 20 characters.
    auto text = TextField("label", ShownLabel("label", *label, report), kLabelLength, report);
    if (!text) return;
    LabelLines lines = WrapLabel(*text);
    // A cut means that no blank offered a place to break the label. The icon is still built, and
    // the warning shows both halves so that the user can choose the break with label1 and label2.
    if (lines.cut) {
      report.Warning("label", ValueShown(*label) + " has no blank where it could be split, so its lines are \"" +
                                  *ReadableText(lines.first) + "\" and \"" + ReadableText(lines.second).value_or("") +
                                  "\" (give label1 and label2 to choose)");
    }
    first = lines.first;
    second = lines.second;
  } else {
    // Either line may be missing and then stays empty. With no label field at all, both are empty
    // and the label becomes pure padding, without an error.
    for (const char* key : {"label1", "label2"}) {
      if (auto line = StringField(icon, key, report)) {
        auto text = TextField(key, ShownLabel(key, *line, report), kLineLength, report);
        if (!text) return;
        (std::string_view(key) == "label1" ? first : second) = *text;
      }
    }
  }
  Place(record.label.data(), kLineLength, first, padding);
  Place(record.label.data() + kLineLength, kLineLength, second, padding);
}

// A target with a "." opens a sub-menu: warned of when Kestran would not
// find a usable menu file where it looks.
void CheckSubmenuTarget(const std::string& key, const IconRecord& record, const BuildOptions& options,
                        IconReport& report) {
  // Reads the target back from the record, so it must run after the target has been placed.
  // Without a menu directory in the options there is nowhere to look, and the check is skipped.
  const std::string_view target = FieldText(record.target);
  if (!options.menuDirectory || target.find('.') == std::string_view::npos) return;
  if (std::string problem = CheckSubmenu(*options.menuDirectory, target); !problem.empty()) report.Warning(key, problem);
}

// The first word of a command, its quotes taken off, when it names a
// program plainly (no expansion, no assignment, no shell word).
std::optional<std::string> ProgramOf(std::string_view command) {
  static const std::set<std::string, std::less<>> kShellWords = {
      ":", ".", "!", "{", "(", "alias", "case", "cd", "command", "eval", "exec", "exit", "export", "for", "if",
      "read", "set", "source", "test", "time", "trap", "ulimit", "umask", "unset", "until", "wait", "while"};
  // Collects the first word as a shell would join it: leading blanks are skipped, quote marks
  // dropped, and quoted parts glued to their neighbours. "my tool" -x in double quotes gives my
  // tool, and ls>out gives ls. Nothing is returned where the word cannot be known from the text,
  // as in FOO=1 ls, where the "=" marks an assignment.
  std::size_t at = command.find_first_not_of(' ');
  if (at == std::string_view::npos) return std::nullopt;
  std::string word;
  char quote = 0;
  for (; at < command.size(); ++at) {
    const char c = command[at];
    if (quote != 0) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ' ' || c == ';' || c == '&' || c == '|' || c == '<' || c == '>') {
      break;
    } else if (c == '$' || c == '`' || c == '\\' || c == '*' || c == '?' || c == '[' || c == '~' || c == '=') {
      return std::nullopt;
    } else {
      word += c;
    }
  }
  // An unclosed quote, an empty word (the command starts with ";", say) or a word the shell
  // handles itself names no program file to look for.
  if (quote != 0 || word.empty() || kShellWords.contains(word)) return std::nullopt;
  return word;
}

// Whether the program a command starts can be found as /bin/sh would look
// for it: a name with a "/" as it stands, any other on PATH.
void CheckProgram(const std::string& key, std::string_view command, IconReport& report) {
#ifdef __EMSCRIPTEN__
  // A web page has no programs to look for: the menu runs elsewhere.
  (void)key, (void)command, (void)report;
  return;
#endif
  // Its findings are warnings, so a command whose program is absent on this machine can still be
  // built into a menu.
  const std::optional<std::string> program = ProgramOf(command);
  if (!program) return;
  // The file type is tested too because a directory usually has execute permission as well. The
  // error code keeps is_regular_file from throwing on a path that cannot be read, which then
  // counts as not runnable.
  auto runnable = [](const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
  };
  if (program->find('/') != std::string::npos) {
    if (!runnable(*program)) report.Warning(key, "the program \"" + *program + "\" is not there or cannot be run");
    return;
  }
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = directories.find(':');
    // For the last entry colon is npos, and substr then takes the rest. An empty entry stands for
    // the current directory: "/bin::/opt" is searched as /bin, ".", /opt.
    const std::string_view directory = directories.substr(0, colon);
    if (runnable(std::filesystem::path(directory.empty() ? "." : std::string(directory)) / *program)) return;
    if (colon == std::string_view::npos) break;
    directories.remove_prefix(colon + 1);
  }
  report.Warning(key, "the program \"" + *program + "\" is not on PATH here (Kestran runs the command with "
                      "/bin/sh -c)");
}

// terminal = true and directory = "..." ask for the command file; the record
// then holds the key.
bool BuildCommandOptions(const toml::table& icon, MenuCommand& entry, IconReport& report) {
  // False means that an error has been reported and the caller must stop. Both options are looked
  // at before returning, so mistakes in each are reported together.
  bool sound = true;
  if (const toml::node* node = icon.get("terminal")) {
    if (const auto* value = node->as_boolean()) {
      entry.terminal = value->get();
    } else {
      report.Error("terminal", "must be true or false");
      sound = false;
    }
  }
  if (icon.contains("directory")) {
    if (auto value = StringField(icon, "directory", report)) {
      if (std::string problem = CommandValueProblem(*value, kLongestMenuDirectory); !problem.empty()) {
        report.Error("directory", ValueShown(*value) + " " + problem);
        sound = false;
      } else {
        entry.directory = *value;
      }
    } else {
      sound = false;
    }
  }
  return sound;
}

// A command that the 15-character target cannot hold as it is (longer, a
// ".", a character code page 437 lacks, a blank at its end) or that asks for
// a terminal or a directory goes to the command file; the target holds its key.
void BuildCommand(const toml::table& icon, const std::string& value, std::uint32_t recordNumber, IconRecord& record,
                  char padding, MenuFile& file, IconReport& report) {
  MenuCommand entry;
  if (!BuildCommandOptions(icon, entry, report)) return;
  std::string unused;
  // A failed conversion is no error here, so its explanation goes unused: the command moves to the
  // command file, which takes the UTF-8 value itself.
  const std::optional<std::string> text = ToCodePage437(value, unused);
  // A "." would make the target a sub-menu, a blank at the end would be lost, and a text that
  // reads as a command key would be taken for a reference. "ls -l" passes and is stored directly;
  // "./run" has a "." and goes to the command file.
  const bool fits = text && text->size() <= kTargetLength && text->find('.') == std::string::npos &&
                    TrimRight(*text).size() == text->size() && !CommandKeyRecord(*text);
  if (fits && !entry.terminal && entry.directory.empty()) {
    if (text->empty()) report.Warning("command", "is empty: choosing this icon does nothing");
    if (text->size() == kTargetLength) {
      report.Warning("command", "is 15 characters long; with its Enter that is one key more than the keyboard "
                                "buffer holds");
    }
    if (!text->empty()) CheckProgram("command", value, report);
    Place(record.target.data(), kTargetLength, *text, padding);
    return;
  }
  // Checked before anything is stored, so a refused command leaves neither an entry in
  // file.commands nor a key in the record; the target stays as the padding BuildTarget put there.
  if (std::string problem = CommandValueProblem(value, kLongestMenuCommand); !problem.empty()) {
    report.Error("command", ValueShown(value) + " " + problem);
    return;
  }
  CheckProgram("command", value, report);
  entry.command = value;
  // The number counts from 1 and is used both for this entry and for the key placed in the target.
  // DescribeMenu finds the command again by the same number, so moving a record without both would
  // break the link.
  file.commands[recordNumber] = std::move(entry);
  Place(record.target.data(), kTargetLength, CommandKey(recordNumber), padding);
}

void BuildTarget(const toml::table& icon, std::uint32_t recordNumber, IconRecord& record, char padding,
                 const BuildOptions& options, MenuFile& file, IconReport& report) {
  if (CountPresent(icon, {"target", "command", "submenu", "target_raw"}) > 1) {
    report.Error("target", "give one of command, submenu, target and target_raw");
    return;
  }
  // Clears the field before the ways out below, so an icon with no target, or with one that is
  // refused, still has a target made of padding.
  Place(record.target.data(), kTargetLength, "", padding);
  // Both options live in the command file, which targets and sub-menus have no entry in. Their
  // mere presence is refused, even terminal = false.
  if (!icon.contains("command")) {
    for (const char* option : {"terminal", "directory"}) {
      if (icon.contains(option)) report.Error(option, "belongs to a command (give command = \"...\")");
    }
  }
  if (icon.contains("target_raw")) {
    if (auto raw = RawField(icon, "target_raw", kTargetLength, report)) {
      std::memcpy(record.target.data(), raw->data(), kTargetLength);
      CheckSubmenuTarget("target_raw", record, options, report);
    }
    return;
  }
  std::string key;
  std::optional<std::string> value;
  // At most one of these is present after the count above, so the loop cannot overwrite a value it
  // has found.
  for (const char* candidate : {"command", "submenu", "target"}) {
    if (icon.contains(candidate)) {
      key = candidate;
      value = StringField(icon, candidate, report);
    }
  }
  // An empty key means that the icon gives no target, which is allowed with a warning. A key
  // without a value means that it had the wrong type, which StringField has already reported.
  if (key.empty()) {
    report.Warning("target", "none given: choosing this icon does nothing (give command or submenu)");
    return;
  }
  if (!value) return;
  if (key == "command") {
    BuildCommand(icon, *value, recordNumber, record, padding, file, report);
    return;
  }
  auto text = TextField(key, *value, kTargetLength, report);
  if (!text) return;
  const bool hasDot = text->find('.') != std::string::npos;
  // The "." alone decides what a target does, so submenu = "TOOLS" would be run as a command. The
  // plain target field takes either form and skips this test.
  if (key == "submenu" && !hasDot) {
    report.Error(key, ValueShown(*value) + " contains no \".\", so Kestran would run it as a command (name the file "
                                      "with its extension, such as TOOLS.MNU)");
    return;
  }
  if (TrimRight(*text).size() != text->size()) {
    report.Error(key, ValueShown(*value) + " ends in a blank, which Kestran removes");
    return;
  }
  if (text->empty()) report.Warning(key, "is empty: choosing this icon does nothing");
  if (text->size() == kTargetLength) {
    report.Warning(key, hasDot ? "is 15 characters long; Kestran opens a sub-menu by its first 14"
                               : "is 15 characters long; with its Enter that is one key more than the keyboard "
                                 "buffer holds");
  }
  Place(record.target.data(), kTargetLength, *text, padding);
  CheckSubmenuTarget(key, record, options, report);
}

void BuildPassword(const toml::table& icon, IconRecord& record, char padding, IconReport& report) {
  if (CountPresent(icon, {"password", "password_raw"}) > 1) {
    report.Error("password", "give one of password and password_raw");
    return;
  }
  // A password is optional: without one the field keeps this padding, and no message is given.
  Place(record.password.data(), kPasswordLength, "", padding);
  if (icon.contains("password_raw")) {
    if (auto raw = RawField(icon, "password_raw", kPasswordLength, report)) std::memcpy(record.password.data(), raw->data(), kPasswordLength);
    return;
  }
  auto value = StringField(icon, "password", report);
  if (!value) return;
  auto text = TextField("password", *value, kPasswordLength, report);
  if (!text) return;
  if (TrimRight(*text).size() != text->size()) {
    report.Error("password", ValueShown(*value) + " ends in a blank, which Kestran removes");
    return;
  }
  Place(record.password.data(), kPasswordLength, *text, padding);
}

void BuildImage(const toml::table& icon, const std::filesystem::path& base, const BuildOptions& options,
                IconRecord& record, IconReport& report) {
  // A picture is required, unlike the other parts of an icon, so having neither field is refused
  // as well as having both.
  if (CountPresent(icon, {"icon", "image_raw"}) != 1) {
    report.Error("icon", "give one picture: icon = \"FILE.png\" (or any picture gdk-pixbuf reads, or image_raw)");
    return;
  }
  if (icon.contains("image_raw")) {
    if (auto raw = RawField(icon, "image_raw", TileImage::kSize, report)) std::memcpy(record.image.bytes.data(), raw->data(), TileImage::kSize);
    return;
  }
  auto file = StringField(icon, "icon", report);
  if (!file) return;
  // The system would read the name only up to a NUL: "gold.png\u0000x" is no gold.png.
  if (file->find('\0') != std::string::npos) {
    report.Error("icon", ValueShown(*file) + " holds a NUL character, which no file name can");
    return;
  }
  if (options.tiles != nullptr) {
    // Ready-made tiles are looked up by the name exactly as the description writes it, before it
    // is joined to a directory. A match ends the work here, so no file is opened and fit is not
    // read.
    if (const auto made = options.tiles->find(*file); made != options.tiles->end()) {
      record.image = made->second;
      return;
    }
  }
  Fit fit = Fit::Contain;
  if (auto value = StringField(icon, "fit", report); value && !ParseFit(*value, fit)) {
    report.Error("fit", "must be \"contain\" (the aspect kept, the default) or \"fill\" (stretched to 32x32)");
    return;
  }
  // Relative names start at the directory of the description, not the current one; an absolute
  // name replaces base altogether, as operator/ does for paths.
  const std::filesystem::path path = base / *file;
  bool scaled = false;
  // An empty reason means success, and the tile has then been written straight into the record.
  if (std::string reason = TileFromPicture(path.string(), options.dither, fit, record.image, scaled); !reason.empty()) {
    report.Error("icon", PathShown(path.string()) + ": " + reason);
    return;
  }
  if (scaled) report.Warning("icon", PathShown(path.string()) + " is not 32x32 pixels; scaled to 32x32");
}

}  // namespace

bool BuildFromDescription(const std::string& path, const BuildOptions& options, MenuFile& file,
                          Diagnostics& diagnostics) {
  std::string reason;
  const std::optional<std::string> text =
      ReadInput(path, {kLargestDescription, "longer than any description of a menu file"}, reason);
  if (!text) {
    diagnostics.errors.push_back(reason);
    return false;
  }
  return BuildFromText(*text, path, options, file, diagnostics);
}

// Takes the description as text; path serves for the messages and as the place pictures are
// relative to. The result is true when diagnostics.errors is empty at the end, so errors left in
// it from an earlier call also make it false. After a false result file may be partly filled and
// should not be used.
bool BuildFromText(std::string_view text, const std::string& path, const BuildOptions& options, MenuFile& file,
                   Diagnostics& diagnostics) {
  toml::table description;
  try {
    description = toml::parse(text, path);
  } catch (const toml::parse_error& error) {
    diagnostics.errors.push_back(At(path, error.source()) + PlainTomlError(error.description()));
    return false;
  }
  const std::filesystem::path base = std::filesystem::path(path).parent_path();
  // Starts afresh only once the text has parsed: a syntax error leaves the caller's file
  // untouched, while later errors do not.
  file = MenuFile{};
  for (auto&& [key, node] : description) {
    if (key.str() == "icon") continue;
    if (key.str() == "spare_byte") {
      const auto* value = node.as_integer();
      // The range is tested on the 64-bit TOML integer before narrowing to a byte; otherwise 256
      // would silently become 0.
      if (value == nullptr || value->get() < 0 || value->get() > 255) {
        diagnostics.errors.push_back(At(path, node.source()) + "spare_byte must be a number from 0 to 255");
      } else {
        file.spareByte = static_cast<std::uint8_t>(value->get());
      }
      continue;
    }
    diagnostics.errors.push_back(At(path, key.source()) + "unknown setting \"" + std::string(key.str()) +
                                 "\" (a menu is a list of [[icon]] tables)" + Suggestion(key.str(), kSettings));
  }
  const toml::array* icons = nullptr;
  if (const toml::node* node = description.get("icon")) {
    icons = node->as_array();
    if (icons == nullptr || !icons->is_array_of_tables()) {
      diagnostics.errors.push_back(At(path, node->source()) + "icon must be a list of [[icon]] tables");
      return false;
    }
  }
  // A description without icons is accepted when it sets spare_byte, and then gives a file with no
  // records.
  if ((icons == nullptr || icons->empty()) && !file.spareByte) {
    diagnostics.errors.push_back(path + ": there is no [[icon]], and Kestran refuses an empty menu file");
    return false;
  }
  const std::size_t count = icons == nullptr ? 0 : icons->size();
  if (count > kMostIcons) {
    // Index kMostIcons, counted from 0, is the first icon too many, so the message points at the
    // place where the list has to end.
    diagnostics.errors.push_back(At(path, (*icons)[kMostIcons].source()) + std::to_string(count) +
                                 " icons; Kestran shows at most " + std::to_string(kMostIcons));
    return false;
  }
  // Sized once before the loop, so the reference to a record taken below stays valid while the
  // Build functions fill it.
  file.records.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const toml::table& icon = *(*icons)[i].as_table();
    IconReport report(diagnostics, path, i + 1, icon);
    // get_as gives null for a missing field or another type, so a label that is not text leaves
    // the messages with the number alone; the type error itself comes later from StringField.
    if (auto label = icon.get_as<std::string>("label")) report.Name(label->get());
    else if (auto line = icon.get_as<std::string>("label1")) report.Name(line->get());
    for (auto&& [key, node] : icon) {
      if (!kIconFields.contains(std::string(key.str()))) {
        report.Error(std::string(key.str()), "unknown field" + Suggestion(key.str(), kIconFieldOrder));
      }
    }
    // Must be settled before the Build functions run, as the label, target and password are all
    // filled with it. Blanks are the default, so "blanks" needs no action.
    char padding = ' ';
    if (auto value = StringField(icon, "padding", report)) {
      if (*value == "nul") padding = '\0';
      else if (*value != "blanks") report.Error("padding", "must be \"blanks\" or \"nul\"");
    }
    IconRecord& record = file.records[i];
    BuildImage(icon, base, options, record, report);
    BuildLabel(icon, record, padding, report);
    BuildTarget(icon, static_cast<std::uint32_t>(i + 1), record, padding, options, file, report);
    BuildPassword(icon, record, padding, report);
  }
  return diagnostics.errors.empty();
}

// --- The description of a file ---------------------------------------------------

namespace {

// A TOML string; the control characters (C0, DEL and, in UTF-8, C1) as
// escapes, so that none reaches a terminal the description is shown on.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto code = static_cast<unsigned char>(c);
    // Past the end this is 0, so a lone 0xC2 as the last byte is not taken for the start of a
    // pair.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (code < 0x20 || code == 0x7F || (code == 0xC2 && next >= 0x80 && next <= 0x9F)) {
      const unsigned value = code == 0xC2 ? next : code;
      if (code == 0xC2) ++i;
      // Codes here are at most 0x9F, so the escape is six characters and its NUL, which fits.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", value);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A field as its text and padding: readable when the text maps to UTF-8 and
// back and every byte after it is the padding character.
std::optional<std::string> Readable(std::string_view field, char padding) {
  const std::string_view text = TrimRight(field);
  // One byte in the tail that differs from the padding is enough to refuse the field, since
  // rebuilding it with this padding would not give the same bytes.
  for (std::size_t i = text.size(); i < field.size(); ++i) {
    if (field[i] != padding) return std::nullopt;
  }
  return ReadableText(text);
}

struct Fields {
  std::optional<std::string> first, second, target, password;
  // How many fields would have to be written as hex; DescribeMenu uses it to choose between two
  // readings of one record.
  int rawCount() const {
    return (first ? 0 : 1) + (second ? 0 : 1) + (target ? 0 : 1) + (password ? 0 : 1);
  }
};

Fields ReadableFields(const IconRecord& record, char padding) {
  const std::string_view label = FieldText(record.label);
  Fields fields{Readable(label.substr(0, kLineLength), padding), Readable(label.substr(kLineLength), padding),
                Readable(FieldText(record.target), padding), Readable(FieldText(record.password), padding)};
  return fields;
}

}  // namespace

// Needs one entry in iconPaths for each record, in the same order, as they are indexed without a
// check. An empty entry means there is no picture file for that icon, and its tile is written as
// hex instead.
std::string DescribeMenu(const MenuFile& file, const std::vector<std::string>& iconPaths, const std::string& source) {
  std::ostringstream out;
  // The name in comments, where a control character would end the comment
  // or reach the terminal.
  const std::string name = ForTerminal(source);
  out << "# The icons of " << name << ", one [[icon]] per record, in page order (56 a page).\n"
      << "# Build it again with: kestran-menu build THIS.toml -o " << name << "\n";
  // The cast makes the stream print a number; a std::uint8_t would come out as a character.
  if (file.spareByte) out << "spare_byte = " << static_cast<int>(*file.spareByte) << "\n";
  for (std::size_t r = 0; r < file.records.size(); ++r) {
    const IconRecord& record = file.records[r];
    // Records count from 0 and pages from 1: record 56 is the first of page 2.
    if (r % 56 == 0) out << "\n# Page " << r / 56 + 1 << "\n";
    out << "\n[[icon]]\n";
    if (!iconPaths[r].empty()) {
      out << "icon = " << Quoted(iconPaths[r]) << "\n";
    } else {
      out << "image_raw = \"" << Hex({reinterpret_cast<const char*>(record.image.bytes.data()), TileImage::kSize})
          << "\"\n";
    }
    Fields blanks = ReadableFields(record, ' ');
    Fields nuls = ReadableFields(record, '\0');
    // An icon has one padding setting for its whole record, so both are tried and the one needing
    // less hex wins. On a tie the blanks are kept, which are the builder's default and need no
    // padding line.
    const bool useNul = nuls.rawCount() < blanks.rawCount();
    const Fields& fields = useNul ? nuls : blanks;
    if (useNul) out << "padding = \"nul\"\n";
    const std::string_view label = FieldText(record.label);
    // A code of 128 and above would come back as its plain form: kept raw.
    const bool plain = std::none_of(label.begin(), label.end(), [](char c) { return static_cast<unsigned char>(c) >= 128; });
    // Both lines must be readable, because label_raw covers all 20 bytes and cannot stand beside
    // label1 or label2. An empty line is left out, as the builder fills a missing one with
    // padding.
    if (plain && fields.first && fields.second) {
      if (!fields.first->empty()) out << "label1 = " << Quoted(*fields.first) << "\n";
      if (!fields.second->empty()) out << "label2 = " << Quoted(*fields.second) << "\n";
    } else {
      out << "label_raw = \"" << Hex(label) << "\"\n";
    }
    const std::string_view target = FieldText(record.target);
    const auto command = file.commands.find(static_cast<std::uint32_t>(r + 1));
    // The command is written out only when the key in the target names this very record. A key
    // that names another one falls through to the branches below and is kept as a plain target.
    if (fields.target && command != file.commands.end() &&
        CommandKeyRecord(TrimRight(target)) == static_cast<std::uint32_t>(r + 1)) {
      out << "command = " << Quoted(command->second.command) << "\n";
      if (!command->second.directory.empty()) out << "directory = " << Quoted(command->second.directory) << "\n";
      if (command->second.terminal) out << "terminal = true\n";
    } else if (!fields.target) {
      out << "target_raw = \"" << Hex(target) << "\"\n";
    } else if (CommandKeyRecord(*fields.target)) {
      // A key without its command: as it stands, so that no command file is made for it.
      out << "target = " << Quoted(*fields.target) << "\n";
    } else if (!fields.target->empty()) {
      // The same test for a "." as in BuildTarget, so the field name chosen here is one the
      // builder accepts for this text. An empty target writes no line and comes back as padding.
      const bool isSubmenu = target.find('.') != std::string_view::npos;
      out << (isSubmenu ? "submenu = " : "command = ") << Quoted(*fields.target) << "\n";
    }
    if (fields.password) {
      if (!fields.password->empty()) out << "password = " << Quoted(*fields.password) << "\n";
    } else {
      out << "password_raw = \"" << Hex(FieldText(record.password)) << "\"\n";
    }
  }
  return out.str();
}

}  // namespace kestran::menu
