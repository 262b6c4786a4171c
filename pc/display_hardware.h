#pragma once
// What kind of display adapter the virtual PC has, as the video BIOS and the
// ports report it. Every DisplayType of the display check can be set up.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestran::pc {

struct DisplayHardware {
  std::uint16_t crtControllerPort = 0x3D4;       // 0040:0063; 3B4h for monochrome
  bool herculesRetrace = false;                  // bit 7 of port 3BAh toggles
  bool displayCombinationSupported = true;       // INT 10h AX=1A00h answers AL=1Ah
  std::uint8_t activeDisplayCode = 0x08;         // 08h VGA colour analog
  bool egaPresent = true;                        // INT 10h AH=12h BL=10h answers
  std::uint8_t egaMonochromeMode = 0;            // BH: 0 colour, 1 monochrome
  std::uint8_t egaSwitches = 0x09;               // CL: the adapter's switch setting
  std::uint8_t egaMemory = 3;                    // BL: 256 KiB
  bool offersGraphicsMode = true;                // whether mode 12h can be shown

  static DisplayHardware Vga();
  static DisplayHardware VgaMonochrome();
  static DisplayHardware Ega();
  static DisplayHardware EgaMonochrome();
  static DisplayHardware Cga();
  static DisplayHardware Mda();
  static DisplayHardware Hercules();
  static DisplayHardware Mcga();
  static DisplayHardware McgaMonochrome();

  // The host option's names: vga, ega, cga, mda, hercules, mcga.
  static std::optional<DisplayHardware> Named(std::string_view name);
};

}  // namespace kestran::pc
