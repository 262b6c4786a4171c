#pragma once
// Running a program on the virtual PC, as both hosts do: the program runs
// until it ends through the DOS exit function (or the host stops it), and
// then the PC gives back its exit code and the command that the keys left in
// the keyboard hand to the command interpreter that reads them next.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace kestran::pc {

class Machine;

struct ProgramEnd {
  bool exited = false;  // the program ended through the DOS exit function
  int exitCode = 0;
  // What stopped the program when it did not exit: the host's own stop (a
  // tape that ran out, a window that was closed), for the host to tell.
  std::exception_ptr hostStop;
  // What the next reader of the keyboard receives: every key word left.
  std::vector<std::uint16_t> keysLeft;
  // The characters of those keys up to the first carriage return, and
  // whether there was one.
  std::string command;
  bool commandComplete = false;
};

// Runs the program on the machine; then completes its last text line and
// takes the keys it left.
ProgramEnd RunProgram(Machine& machine, const std::function<void()>& program);

// The command that the keys hand to the command interpreter: the characters
// up to the first carriage return (extended keys carry no character and are
// left out).
std::string CommandFromKeys(const std::vector<std::uint16_t>& keys, bool& complete);

}  // namespace kestran::pc
