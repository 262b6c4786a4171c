// Xlib's compose table skipped only where the keyboard can never use it:
// which keys may begin a compose sequence, what keeps the table, and the
// environment put back as it was.
#include "hosts/sdl/input_method.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestran::sdl {
namespace {

// Checks the compose-table decision from the inside out: first the question asked of a single
// keysym, then the answer drawn from a whole keyboard map and a ComposeSituation, then the scoped
// object that acts on it through XCOMPOSEFILE, and last how the situation is read from the
// environment. The later tests change variables of the whole process, so each declares an
// Environment ahead of the objects under test; locals are destroyed in reverse order, so the old
// values come back last.
struct KeysymCase {
  const char* name;
  std::uint32_t keysym;
  bool mayBeginCompose;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeysymCase; without it a failure shows the struct as raw bytes.
void PrintTo(const KeysymCase& c, std::ostream* out) { *out << c.name; }

class ComposeKeyTest : public ::testing::TestWithParam<KeysymCase> {};

TEST_P(ComposeKeyTest, SaysWhetherTheKeyMayBeginASequence) {
  EXPECT_EQ(MayBeginCompose(GetParam().keysym), GetParam().mayBeginCompose) << GetParam().name;
}

// The answer can't be a plain comparison of numbers. Multi_key (0xFF20) sits among function keys
// such as BackSpace (0xFF08) and Henkan (0xFF23), which begin nothing, and XF86AudioPlay is larger
// than the lam-alef keysym yet is refused. The Latin-1 limit is tested from both sides: eacute is
// inside it, aogonek outside.
INSTANTIATE_TEST_SUITE_P(
    Keysyms, ComposeKeyTest,
    ::testing::Values(
        // Keys of a US or UK keyboard: none begins a sequence.
        KeysymCase{"NoSymbol", 0, false}, KeysymCase{"a", XK_a, false}, KeysymCase{"A", XK_A, false},
        KeysymCase{"backslash", XK_backslash, false}, KeysymCase{"sterling", XK_sterling, false},
        KeysymCase{"eacute", XK_eacute, false}, KeysymCase{"BackSpace", XK_BackSpace, false},
        KeysymCase{"Home", XK_Home, false}, KeysymCase{"KP_Divide", XK_KP_Divide, false},
        KeysymCase{"F12", XK_F12, false}, KeysymCase{"Shift_L", XK_Shift_L, false},
        KeysymCase{"Alt_R", XK_Alt_R, false}, KeysymCase{"Delete", XK_Delete, false},
        KeysymCase{"ISO_Level3_Shift", XK_ISO_Level3_Shift, false},
        KeysymCase{"ISO_Left_Tab", XK_ISO_Left_Tab, false},
        KeysymCase{"Pointer_EnableKeys", XK_Pointer_EnableKeys, false},
        KeysymCase{"Henkan", XK_Henkan, false}, KeysymCase{"XF86AudioPlay", 0x1008FF14, false},
        // The Compose key and the dead keys do; so, to be safe, does any
        // character beyond Latin-1.
        KeysymCase{"Multi_key", XK_Multi_key, true}, KeysymCase{"dead_grave", XK_dead_grave, true},
        KeysymCase{"dead_acute", XK_dead_acute, true}, KeysymCase{"dead_currency", XK_dead_currency, true},
        KeysymCase{"dead_a", XK_dead_a, true}, KeysymCase{"dead_greek", XK_dead_greek, true},
        KeysymCase{"dead_longsolidusoverlay", XK_dead_longsolidusoverlay, true},
        KeysymCase{"ch", XK_ch, true}, KeysymCase{"Greek_accentdieresis", XK_Greek_accentdieresis, true},
        KeysymCase{"aogonek", XK_aogonek, true}, KeysymCase{"Cyrillic_a", XK_Cyrillic_a, true},
        KeysymCase{"Arabic lam-alef", 0x100FEFB, true}),
    [](const ::testing::TestParamInfo<KeysymCase>& param) {
      // Test names may hold only letters, digits and underscores, so "Arabic lam-alef" becomes
      // Arabic_lam_alef. Two case names that differ only in punctuation would collide, and
      // GoogleTest rejects duplicates. The cast is needed because isalnum is undefined for a
      // negative char.
      std::string name;
      for (const char c : std::string(param.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// None of these keys may begin a sequence, so where this map is given and the table is still kept,
// the situation alone was the reason.
const std::vector<std::uint32_t> kPlainMap = {XK_a, XK_A, XK_Return, XK_Home, XK_Shift_L, XK_ISO_Level3_Shift,
                                               0x1008FF14};
// One dead key among plain ones is enough to keep the table.
const std::vector<std::uint32_t> kMapWithDeadKey = {XK_a, XK_A, XK_dead_acute, XK_quotedbl, XK_Home};
const std::vector<std::uint32_t> kMapWithComposeKey = {XK_a, XK_A, XK_Multi_key, XK_Home};

// The situation in which the table may go. Tests copy it and change one field, so that a different
// answer has one cause.
ComposeSituation PlainX11() { return {.x11Video = true, .userTable = false, .characterLocale = "C.UTF-8"}; }

TEST(ComposeTableTest, GoesOnlyWhereNothingCanUseIt) {
  EXPECT_TRUE(ComposeTableUnused(PlainX11(), kPlainMap));
  EXPECT_FALSE(ComposeTableUnused(PlainX11(), kMapWithDeadKey));
  EXPECT_FALSE(ComposeTableUnused(PlainX11(), kMapWithComposeKey));
  // The copy is made afresh before each field is changed; otherwise x11Video = false would linger
  // and hide what userTable does.
  ComposeSituation situation = PlainX11();
  situation.x11Video = false;  // Wayland, kmsdrm: their own compose handling, not Xlib's
  EXPECT_FALSE(ComposeTableUnused(situation, kPlainMap));
  situation = PlainX11();
  situation.userTable = true;  // the user's table may begin sequences with any key
  EXPECT_FALSE(ComposeTableUnused(situation, kPlainMap));
  situation = PlainX11();
  situation.characterLocale = "am_ET.UTF-8";  // begins sequences with the backslash
  EXPECT_FALSE(ComposeTableUnused(situation, kPlainMap));
  // A locale other than C still lets the table go, so the refusal before it is due to that
  // particular locale.
  situation.characterLocale = "de_DE.UTF-8";
  EXPECT_TRUE(ComposeTableUnused(situation, kPlainMap));
}

// Sets or unsets environment variables for one test, and puts them back.
class Environment {
 public:
  // A null value unsets the variable, which is not the same as setting it to "". The old value
  // must be kept before the change, or the change itself would be restored.
  void Set(const char* name, const char* value) {
    Keep(name);
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : kept_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  // Only the first call for a name saves anything. A test that sets LC_ALL twice therefore gets
  // back the value from before the test, not its own first one. The value is copied into a string
  // because a later setenv may invalidate the pointer from getenv.
  void Keep(const char* name) {
    if (kept_.count(name) != 0) return;
    const char* value = std::getenv(name);
    kept_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  // An empty optional means the variable was not set, so the destructor unsets it again.
  std::map<std::string, std::optional<std::string>> kept_;
};

TEST(ComposeTableTest, IsEmptiedWhileTheSkipLivesAndTheEnvironmentPutBackAfter) {
  Environment environment;
  // A value from the developer's own session would otherwise decide the outcome.
  environment.Set("XCOMPOSEFILE", nullptr);
  int reads = 0;
  {
    // The map is passed as a function, so the test can count how often the keyboard is asked.
    const UnusedComposeTableSkipped skip(PlainX11(), [&reads] {
      ++reads;
      return std::optional(kPlainMap);
    });
    EXPECT_TRUE(skip.Skipped());
    ASSERT_NE(std::getenv("XCOMPOSEFILE"), nullptr);
    // Reading /dev/null gives an empty file, so Xlib finds no sequences to load.
    EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/dev/null");
  }
  EXPECT_EQ(reads, 1);
  // The variable must be gone, not left as "": an empty value still counts as the user's own
  // table.
  EXPECT_EQ(std::getenv("XCOMPOSEFILE"), nullptr);
}

TEST(ComposeTableTest, IsKeptWhereTheKeyboardOrTheSituationMayUseIt) {
  Environment environment;
  environment.Set("XCOMPOSEFILE", nullptr);
  struct Case {
    const char* what;
    ComposeSituation situation;
    std::optional<std::vector<std::uint32_t>> map;
    int reads;  // the keyboard map is asked for only when it decides
  };
  ComposeSituation userTable = PlainX11();
  userTable.userTable = true;
  ComposeSituation wayland = PlainX11();
  wayland.x11Video = false;
  // The first four situations would allow the skip, so the map is read once and decides. A missing
  // map and an empty one both keep the table, although an empty one holds no compose key. In the
  // last two the situation settles it and the map is not read.
  const Case cases[] = {
      {"a dead key", PlainX11(), kMapWithDeadKey, 1},
      {"a Compose key", PlainX11(), kMapWithComposeKey, 1},
      {"no map from the server", PlainX11(), std::nullopt, 1},
      {"an empty map", PlainX11(), std::vector<std::uint32_t>{}, 1},
      {"the user's own table", userTable, kPlainMap, 0},
      {"not SDL's x11 driver", wayland, kPlainMap, 0},
  };
  for (const Case& c : cases) {
    int reads = 0;
    {
      const UnusedComposeTableSkipped skip(c.situation, [&] {
        ++reads;
        return c.map;
      });
      EXPECT_FALSE(skip.Skipped()) << c.what;
      EXPECT_EQ(std::getenv("XCOMPOSEFILE"), nullptr) << c.what;
    }
    EXPECT_EQ(reads, c.reads) << c.what;
  }
}

TEST(ComposeSituationTest, ReadsTheUsersTableTheDriverAndTheLocaleFromTheEnvironment) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("kestran-compose-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  Environment environment;
  // HOME points to an empty folder so that a real .XCompose of the person running the test is not
  // found.
  environment.Set("HOME", home.c_str());
  environment.Set("DISPLAY", ":5");
  environment.Set("SDL_VIDEODRIVER", nullptr);
  environment.Set("XCOMPOSEFILE", nullptr);
  environment.Set("LC_ALL", nullptr);
  environment.Set("LC_CTYPE", "am_ET.UTF-8");
  environment.Set("LANG", "C.UTF-8");

  ComposeSituation situation = CurrentComposeSituation();
  EXPECT_TRUE(situation.x11Video);
  EXPECT_FALSE(situation.userTable);
  EXPECT_EQ(situation.characterLocale, "am_ET.UTF-8");  // LC_CTYPE before LANG
  environment.Set("LC_ALL", "fr_FR.UTF-8");
  EXPECT_EQ(CurrentComposeSituation().characterLocale, "fr_FR.UTF-8");  // LC_ALL before both

  std::ofstream(home / ".XCompose") << "include \"%L\"\n";
  EXPECT_TRUE(CurrentComposeSituation().userTable);
  // Removed so that the next look can only be answered by XCOMPOSEFILE.
  std::filesystem::remove(home / ".XCompose");
  environment.Set("XCOMPOSEFILE", "");  // set, even empty: Xlib reads it and not the locale's
  EXPECT_TRUE(CurrentComposeSituation().userTable);
  environment.Set("XCOMPOSEFILE", nullptr);

  environment.Set("SDL_VIDEODRIVER", "x11");
  EXPECT_TRUE(CurrentComposeSituation().x11Video);
  // DISPLAY is still set here, so this shows that a named driver outranks it.
  environment.Set("SDL_VIDEODRIVER", "wayland");
  EXPECT_FALSE(CurrentComposeSituation().x11Video);
  environment.Set("SDL_VIDEODRIVER", nullptr);
  environment.Set("DISPLAY", nullptr);
  EXPECT_FALSE(CurrentComposeSituation().x11Video);
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace kestran::sdl
