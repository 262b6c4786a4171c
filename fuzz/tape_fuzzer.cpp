// A tape as arbitrary bytes driving the whole shell on the virtual clock, over
// a menu of two pages with a protected icon and a sub-menu, and a PAPER.ICN;
// the invariants are checked after every step. Tapes asking for more virtual
// time or steps than a bounded run has, or a wait longer than 6000 ticks, are skipped.
//   build-fuzz/fuzz/tape_fuzzer fuzz/corpus/tape -max_len=2000
#include "fuzz/fuzz_rig.h"
#include "hosts/common/tape.h"

namespace {
constexpr std::uint64_t kMostTicks = 40000;      // about 37 minutes of virtual time
constexpr std::uint32_t kLongestWait = 6000;     // shorter than the rig's bound between steps
constexpr std::size_t kMostSteps = 3000;

void WriteFixture() {
  using namespace kestran;
  using namespace kestran::fuzz;
  std::vector<IconRecord> records = testing::NumberedRecords(60);
  records[1] = testing::MakeRecord(testing::NumberedImage(2), {"LOCKED    ICON", "RUNIT", "OPEN"});
  records[2] = testing::MakeRecord(testing::NumberedImage(3), {"SUB MENU", "SUB.MNU", ""});
  std::vector<std::uint8_t> bytes;
  for (const IconRecord& record : records) {
    const std::vector<std::uint8_t> one = testing::RecordBytes(record);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  WriteDriveFile("MAIN.MNU", bytes);
  WriteDriveFile("SUB.MNU", NumberedMenuBytes(3));
  WriteDriveFile("PAPER.ICN", PaperBytes(4));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestran;
  // Every run starts from the same files: the wallpaper commands write PAPER.ICN.
  WriteFixture();
  const std::string text(reinterpret_cast<const char*>(data), size);
  common::TapeError error;
  const auto tape = common::ParseTape(text, error);
  if (!tape || tape->steps.size() > kMostSteps) return 0;
  std::uint64_t ticks = 0;
  for (const common::TapeStep& step : tape->steps) {
    if (step.ticks > kLongestWait) return 0;
    ticks += step.ticks;
  }
  if (ticks > kMostTicks) return 0;
  fuzz::RunChecked(text, "C:\\MAIN /SECRET");
  return 0;
}
