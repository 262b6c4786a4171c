/*
 * Builds descriptions of display adapters as changes to the struct's defaults, which stand for a
 * colour VGA. Some start from another adapter's result, such as Cga to Mda to Hercules, so a
 * change to an earlier one reaches those built on it. Only Vga keeps the graphics mode on offer.
 */
#include "pc/display_hardware.h"

namespace kestran::pc {

DisplayHardware DisplayHardware::Vga() { return {}; }

DisplayHardware DisplayHardware::VgaMonochrome() {
  DisplayHardware d;
  d.crtControllerPort = 0x3B4;
  d.activeDisplayCode = 0x07;
  d.egaMonochromeMode = 1;
  d.offersGraphicsMode = false;
  return d;
}

DisplayHardware DisplayHardware::Ega() {
  DisplayHardware d;
  d.displayCombinationSupported = false;
  d.activeDisplayCode = 0;
  d.offersGraphicsMode = false;
  return d;
}

// Taking Ega() first keeps the display combination call unsupported and the graphics mode off here
// too.
DisplayHardware DisplayHardware::EgaMonochrome() {
  DisplayHardware d = Ega();
  d.crtControllerPort = 0x3B4;
  d.egaMonochromeMode = 1;
  d.egaSwitches = 0x0B;
  return d;
}

DisplayHardware DisplayHardware::Cga() {
  DisplayHardware d;
  d.displayCombinationSupported = false;
  d.activeDisplayCode = 0;
  d.egaPresent = false;
  d.offersGraphicsMode = false;
  return d;
}

DisplayHardware DisplayHardware::Mda() {
  DisplayHardware d = Cga();
  d.crtControllerPort = 0x3B4;
  return d;
}

DisplayHardware DisplayHardware::Hercules() {
  DisplayHardware d = Mda();
  d.herculesRetrace = true;
  return d;
}

DisplayHardware DisplayHardware::Mcga() {
  DisplayHardware d;
  d.activeDisplayCode = 0x0C;
  d.egaPresent = false;
  d.offersGraphicsMode = false;
  return d;
}

DisplayHardware DisplayHardware::McgaMonochrome() {
  DisplayHardware d = Mcga();
  d.activeDisplayCode = 0x0B;
  return d;
}

// The match is exact and in lower case; any other name, including one for a monochrome variant,
// gives nullopt.
std::optional<DisplayHardware> DisplayHardware::Named(std::string_view name) {
  if (name == "vga") return Vga();
  if (name == "ega") return Ega();
  if (name == "cga") return Cga();
  if (name == "mda") return Mda();
  if (name == "hercules") return Hercules();
  if (name == "mcga") return Mcga();
  return std::nullopt;
}

}  // namespace kestran::pc
