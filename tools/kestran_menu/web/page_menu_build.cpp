// The page's menu builder (kestran-menu.js, emscripten only): kestran-menu
// build, its own rules and messages, over the files the page put in the
// module's file system. The page calls it once for each description.
#include <emscripten.h>

#include <sstream>
#include <string>

#include "tools/kestran_menu/commands.h"

namespace {
std::string messages;
}

extern "C" {

// As `kestran-menu build DESCRIPTION -o OUTPUT`, in the current directory
// (the page's folder of dropped files). Returns the exit code; the
// messages, one a line, are kestran_menu_messages().
EMSCRIPTEN_KEEPALIVE int kestran_menu_build(const char* description, const char* output) {
  std::ostringstream told;
  kestran::menu::Console console{told, 1};
  kestran::menu::BuildSettings settings;
  settings.description = description;
  settings.output = output;
  const int code = kestran::menu::RunBuild(settings, console);
  messages = told.str();
  return code;
}

EMSCRIPTEN_KEEPALIVE const char* kestran_menu_messages() { return messages.c_str(); }

}  // extern "C"
