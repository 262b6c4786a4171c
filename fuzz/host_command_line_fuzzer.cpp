// The host's command line as arbitrary bytes: NUL-separated words parsed as
// kestran's options, then the DOS command tail built from them (host paths
// converted through the drive map, the password file read).
//   build-fuzz/fuzz/host_command_line_fuzzer fuzz/corpus/host_command_line -max_len=400
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestran;
  std::vector<std::string> words = {"kestran"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  if (!word.empty()) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Help and error text are the parser's business; keep the fuzzer's output readable.
  std::cout.setstate(std::ios::failbit);
  std::cerr.setstate(std::ios::failbit);
  app::ParseOutcome parsed = app::ParseHostOptions(static_cast<int>(words.size()), argv.data());
  if (parsed.options) {
    app::HostOptions options = *parsed.options;
    options.passwordFile.reset();  // no reading of host files named by the input
    std::string tail;
    std::string reason;
    if (app::BuildCommandTail(options, tail, reason) && tail.size() > 126) std::abort();
    (void)app::MachineSettings(options);
  } else if (parsed.exitCode != 0 && parsed.exitCode != 2) {
    std::abort();
  }
  std::cout.clear();
  std::cerr.clear();
  return 0;
}
