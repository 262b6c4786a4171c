/*
 * Turns text into settings and checks the result: app::ParseClock gives a date and the ticks since
 * midnight, app::ParseHostOptions an outcome with optional options and an exit code. Where the
 * options are absent, the code tells help and version (0) from a bad command line (2). Two of the
 * clock tests hand the parsed values to a pc::Machine and read them back through its DOS services,
 * which covers the rounding between seconds and ticks. The option tests go through Parse, which
 * builds argv and collects what is printed; std::cout and std::cerr belong to the whole process,
 * so their own buffers must be back in place before it returns.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace kestran::testing {
namespace {

// --- ParseClock ------------------------------------------------------------------

TEST(ParseClock, ReadsTheDateAndTheTicksOfTheTime) {
  pc::DosDate date;
  std::uint32_t ticks = 0;
  ASSERT_TRUE(app::ParseClock("2024-02-29 13:45:07", date, ticks));
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day, 29);
  ASSERT_TRUE(app::ParseClock("1980-01-01 00:00:00", date, ticks));
  EXPECT_EQ(ticks, 0u);
  ASSERT_TRUE(app::ParseClock("2099-12-31 12:00:00", date, ticks));
  // Noon is exactly half of the day's ticks, so this holds without any rounding.
  EXPECT_EQ(ticks, pc::kTicksPerDay / 2);
}

// A tick is about 5.5 hundredths of a second, so few seconds begin exactly on one. The parser has
// to round up to the first tick inside the second: rounded down, 10:00:00 would become tick
// 655433, which still lies in 09:59:59. Running through the whole day catches a rounding that
// fails for only some seconds.
TEST(ParseClock, EverySecondOfTheDayReadsBackThroughDos) {
  pc::Machine machine;
  char text[32];
  for (int second = 0; second < 86400; ++second) {
    const int h = second / 3600;
    const int m = second / 60 % 60;
    const int s = second % 60;
    std::snprintf(text, sizeof text, "2024-06-15 %02d:%02d:%02d", h, m, s);
    pc::DosDate date;
    std::uint32_t ticks = 0;
    ASSERT_TRUE(app::ParseClock(text, date, ticks)) << text;
    // The count has to stay below a full day even for 23:59:59, since the tick count starts again
    // at midnight.
    ASSERT_LT(ticks, pc::kTicksPerDay) << text;
    machine.SetClock(date, ticks);
    const pc::DosTime time = machine.DosServices().GetTime();
    ASSERT_EQ(time.hours, h) << text;
    ASSERT_EQ(time.minutes, m) << text;
    ASSERT_EQ(time.seconds, s) << text;
    // The first tick of a second comes less than one tick after it begins, so at most 5 hundredths
    // can have passed. A larger value would mean that the parser skipped a tick.
    ASSERT_LT(time.hundredths, 6) << text << ": the first tick of that second";
  }
}

// The parser writes straight into the machine's options, so the constructor alone must set both
// date and time. The text holds no weekday; it has to follow from the date, with Sunday as 0 and
// so Friday as 5.
TEST(ParseClock, TheClockStartsOnTheDateWithItsWeekday) {
  pc::MachineOptions options;
  ASSERT_TRUE(app::ParseClock("2024-12-20 10:00:00", options.date, options.ticksSinceMidnight));
  pc::Machine machine(options);
  const pc::DosDate today = machine.DosServices().GetDate();
  EXPECT_EQ(today.year, 2024);
  EXPECT_EQ(today.month, 12);
  EXPECT_EQ(today.day, 20);
  EXPECT_EQ(today.weekday, 5) << "a Friday";
  EXPECT_EQ(machine.DosServices().GetTime().hours, 10);
}

TEST(ParseClock, LeapDaysOnlyInLeapYears) {
  struct Case {
    const char* text;
    bool valid;
  };
  // 2000 divides by 100 but also by 400, so it keeps its leap day. 1980 and 2096 are the first and
  // last leap years of the accepted range, and 2099 is its last year.
  const Case cases[] = {
      {"2024-02-29 00:00:00", true},  {"2023-02-29 00:00:00", false}, {"2000-02-29 00:00:00", true},
      {"1980-02-29 00:00:00", true},  {"2096-02-29 00:00:00", true},  {"2099-02-29 00:00:00", false},
      {"2024-02-30 00:00:00", false}, {"2023-02-28 23:59:59", true},
  };
  for (const Case& c : cases) {
    pc::DosDate date;
    std::uint32_t ticks = 0;
    EXPECT_EQ(app::ParseClock(c.text, date, ticks), c.valid) << c.text;
  }
}

// The format is fixed: full field widths, these separators, nothing before or after. The signed
// fields matter because a number reader such as sscanf would take "-1" or "+1" as a number. The
// last entries step just outside the ranges: hour 24, minute 60, second 60, and the years 1979 and
// 2100 on either side of 1980 to 2099.
TEST(ParseClock, BadTextIsRefused) {
  const char* bad[] = {
      "",
      "now",
      "2024-01-01",
      "2024-01-01 12:00",
      "2024-01-01 12:00:00 ",
      "2024-01-01 12:00:00x",
      "2024-01-01T12:00:00",
      "2024-01-0112:00:00",
      " 2024-01-01 12:00:00",
      "2024/01/01 12:00:00",
      "2024-1-1 1:2:3",
      "2024-01-01 -1:00:00",
      "2024-01-01 12:-5:00",
      "2024-01-01 12:00:-1",
      "2024-01-01 +1:00:00",
      "2024-13-01 00:00:00",
      "2024-00-10 00:00:00",
      "2024-04-31 00:00:00",
      "2024-01-00 00:00:00",
      "2024-01-01 24:00:00",
      "2024-01-01 23:60:00",
      "2024-01-01 23:59:60",
      "1979-12-31 23:59:59",
      "2100-01-01 00:00:00",
      "20240-01-01 00:00:00",
  };
  for (const char* text : bad) {
    pc::DosDate date;
    std::uint32_t ticks = 12345;
    EXPECT_FALSE(app::ParseClock(text, date, ticks)) << "'" << text << "'";
  }
}

// --- ParseHostOptions --------------------------------------------------------------

struct Parsed {
  app::ParseOutcome outcome;
  std::string errors;
  std::string output;
};

// Runs the parser as main would and returns its outcome with the text it printed. The words are
// taken by value because argv needs writable characters, and the copies live until the call is
// over.
Parsed Parse(std::vector<std::string> words) {
  // The program name goes in before the pointers are taken: inserting later could move the strings
  // and leave argv pointing at the old ones.
  words.insert(words.begin(), "kestran");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // As in main, argv[argc] is null; the count passed below comes from words and so leaves this
  // entry out.
  argv.push_back(nullptr);
  std::ostringstream errors;
  std::ostringstream output;
  // rdbuf returns the buffer it replaces, which is kept to be put back after the call.
  std::streambuf* oldErrors = std::cerr.rdbuf(errors.rdbuf());
  std::streambuf* oldOutput = std::cout.rdbuf(output.rdbuf());
  Parsed parsed{app::ParseHostOptions(static_cast<int>(words.size()), argv.data()), "", ""};
  // Without this the global streams would go on pointing at the buffers of the two local string
  // streams, which are destroyed on return.
  std::cerr.rdbuf(oldErrors);
  std::cout.rdbuf(oldOutput);
  parsed.errors = errors.str();
  parsed.output = output.str();
  return parsed;
}

// A word that begins with a slash is the shell's, not a host option, and reaches it unchanged and
// in order. The rest pins the defaults.
TEST(ParseHostOptions, TheShellsCommandLineAndTheDefaults) {
  const Parsed parsed = Parse({"MAIN", "/SECRET"});
  ASSERT_TRUE(parsed.outcome.options.has_value()) << parsed.errors;
  const app::HostOptions& options = *parsed.outcome.options;
  EXPECT_EQ(options.words, (std::vector<std::string>{"MAIN", "/SECRET"}));
  EXPECT_FALSE(options.headless);
  EXPECT_FALSE(options.tapePath.has_value());
  EXPECT_EQ(options.shotsDirectory, ".");
  EXPECT_FALSE(options.clockDate.has_value());
  EXPECT_EQ(options.display.activeDisplayCode, pc::DisplayHardware::Vga().activeDisplayCode);
  EXPECT_FALSE(options.noMouse);
  EXPECT_EQ(options.handoff, app::HandoffMode::Auto);
  EXPECT_TRUE(parsed.errors.empty());
}

// Gives the options with a value together in one command line, so that an option taking too many
// or too few words would shift those after it. The last word belongs to no option and must be all
// that is left for the shell.
TEST(ParseHostOptions, EveryHostOptionIsTaken) {
  const Parsed parsed = Parse({"--tape", "run.tape", "--shots", "out", "--clock", "2024-12-20 10:00:00", "--display",
                               "hercules", "--no-mouse", "--handoff", "file:/tmp/command.txt", "--sound-log",
                               "sound.log", "--drive", "d=/srv/menus", "--drive", "E=/tmp", "demo/main.mnu"});
  ASSERT_TRUE(parsed.outcome.options.has_value()) << parsed.errors;
  const app::HostOptions& options = *parsed.outcome.options;
  EXPECT_TRUE(options.headless) << "a tape is played headless";
  EXPECT_EQ(options.tapePath, std::optional<std::string>("run.tape"));
  EXPECT_EQ(options.shotsDirectory, "out");
  ASSERT_TRUE(options.clockDate.has_value());
  EXPECT_EQ(options.clockDate->day, 20);
  // 10:00:00 is 36000 of 86400 seconds; of 1573040 ticks a day that is 655433.3, rounded up to
  // 655434.
  EXPECT_EQ(options.clockTicks, 655434u) << "the first tick of 10:00:00";
  EXPECT_TRUE(options.display.herculesRetrace);
  EXPECT_TRUE(options.noMouse);
  EXPECT_EQ(options.handoff, app::HandoffMode::File);
  EXPECT_EQ(options.handoffFile, "/tmp/command.txt");
  EXPECT_EQ(options.soundLogPath, std::optional<std::string>("sound.log"));
  ASSERT_EQ(options.drives.size(), 2u);
  // Given as a small d: the letter is stored in upper case, and the text after the equals sign is
  // the directory.
  EXPECT_EQ(options.drives[0].letter, 'D');
  EXPECT_EQ(options.drives[0].directory, "/srv/menus");
  EXPECT_EQ(options.drives[1].letter, 'E');
  EXPECT_EQ(options.words, std::vector<std::string>{"demo/main.mnu"});
}

// The modes named by a single word. The file mode needs a path after its colon and is covered with
// the other options above.
TEST(ParseHostOptions, HandOffModes) {
  struct Case {
    const char* word;
    app::HandoffMode mode;
  };
  const Case cases[] = {{"auto", app::HandoffMode::Auto},
                        {"tty", app::HandoffMode::Tty},
                        {"exec", app::HandoffMode::Exec},
                        {"print", app::HandoffMode::Print}};
  for (const Case& c : cases) {
    const Parsed parsed = Parse({"--handoff", c.word, "MAIN"});
    ASSERT_TRUE(parsed.outcome.options.has_value()) << c.word;
    EXPECT_EQ(parsed.outcome.options->handoff, c.mode) << c.word;
  }
}

// Fit is stored as 0, which leaves 1 to 16 for the fixed scales. That is why the word "0" itself
// is refused in the test of bad options below.
TEST(ParseHostOptions, ScaleIsFitOrAWholeNumber) {
  struct Case {
    const char* word;
    int scale;
  };
  for (const Case& c : {Case{"fit", 0}, Case{"1", 1}, Case{"2", 2}, Case{"16", 16}}) {
    const Parsed parsed = Parse({"--scale", c.word, "MAIN"});
    ASSERT_TRUE(parsed.outcome.options.has_value()) << c.word << ": " << parsed.errors;
    EXPECT_EQ(parsed.outcome.options->scale, c.scale) << c.word;
  }
  EXPECT_EQ(Parse({"MAIN"}).outcome.options->scale, 0) << "fit is the default";
}

// Absent options alone do not mean failure: here the exit code is 0 and the text goes to
// std::cout, while a bad command line gives 2 and writes to std::cerr.
TEST(ParseHostOptions, HelpAndVersionEndWithZero) {
  for (const char* word : {"--help", "--version"}) {
    const Parsed parsed = Parse({word});
    EXPECT_FALSE(parsed.outcome.options.has_value()) << word;
    EXPECT_EQ(parsed.outcome.exitCode, 0) << word;
    EXPECT_FALSE(parsed.output.empty()) << word;
  }
  EXPECT_NE(Parse({"--help"}).output.find("--tape"), std::string::npos);
  EXPECT_NE(Parse({"--version"}).output.find("kestran"), std::string::npos);
}

// Each --tape takes one value: the menu after it stays the shell's command
// line, and --loop repeats --tape for its starts.
TEST(ParseHostOptions, EachTapeTakesOneValue) {
  const Parsed one = Parse({"--tape", "steps.tape", "MAIN.MNU", "/SECRET"});
  ASSERT_TRUE(one.outcome.options.has_value()) << one.errors;
  EXPECT_EQ(one.outcome.options->tapePaths, (std::vector<std::string>{"steps.tape"}));
  EXPECT_EQ(one.outcome.options->words, (std::vector<std::string>{"MAIN.MNU", "/SECRET"}));
  // Repeated tapes are kept in the order given, and the bare word after the last one is not taken
  // for a third.
  const Parsed loop = Parse({"--loop", "--tape", "a.tape", "--tape", "b.tape", "MAIN"});
  ASSERT_TRUE(loop.outcome.options.has_value()) << loop.errors;
  EXPECT_EQ(loop.outcome.options->tapePaths, (std::vector<std::string>{"a.tape", "b.tape"}));
  EXPECT_EQ(loop.outcome.options->words, (std::vector<std::string>{"MAIN"}));
}

// The second member of a case is text the message must contain: the option at fault, the value
// refused, or, for --headless alone, the --tape it needs.
TEST(ParseHostOptions, BadOptionsEndWithTwoAndOneLine) {
  struct Case {
    std::vector<std::string> words;
    const char* inMessage;
  };
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--headless", "MAIN"}, "--tape"},
      {{"--display", "svga"}, "svga"},
      {{"--clock", "2024-02-30 00:00:00"}, "--clock"},
      {{"--clock", "tomorrow"}, "tomorrow"},
      {{"--handoff", "mail"}, "mail"},
      {{"--handoff", "file:"}, "--handoff"},
      {{"--drive", "C"}, "--drive"},
      {{"--drive", "1=/tmp"}, "1=/tmp"},
      {{"--scale", "17"}, "--scale"},
      {{"--scale", "0"}, "--scale"},
      {{"--scale", ""}, "--scale"},
      {{"--scale", "2x"}, "--scale"},
      {{"--scale", "fill"}, "--scale"},
      {{"--tape"}, "--tape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : ""));
    const Parsed parsed = Parse(c.words);
    EXPECT_FALSE(parsed.outcome.options.has_value());
    EXPECT_EQ(parsed.outcome.exitCode, 2);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix. It also fails on an empty message.
    EXPECT_EQ(parsed.errors.rfind("kestran: ", 0), 0u) << parsed.errors;
    EXPECT_NE(parsed.errors.find(c.inMessage), std::string::npos) << parsed.errors;
    // The first line break must be the last character, so there is exactly one. For an empty
    // message both sides would be npos and agree; the prefix check above rules that case out.
    EXPECT_EQ(parsed.errors.find('\n'), parsed.errors.size() - 1) << "one line: " << parsed.errors;
  }
}

}  // namespace
}  // namespace kestran::testing
