#pragma once
// Whether a gamepad could be plugged in yet. SDL's joystick subsystem costs
// some 0.3 MiB from its start (libudev, its device lists) even where the
// system has no input device at all: a container, a remote X session. On
// Linux every input device, a keyboard as much as a gamepad, is a node in
// the device directory's "input" folder; while that folder is missing or
// empty, this watches it with inotify (one non-blocking descriptor, never
// waited on: looked at where the host looks for events anyway) and says when
// something appears in it. Where inotify cannot be had, and off Linux, a
// gamepad may be there at once.
#include <string>

namespace kestran::sdl {

class InputDeviceWatch {
 public:
  // Opens the watch's inotify descriptor, non-blocking; -1 when it cannot.
  using OpenInotify = int (*)();
  static int OpenSystemInotify();

  // deviceDirectory: where the system keeps its device nodes ("/dev").
  explicit InputDeviceWatch(std::string deviceDirectory, OpenInotify openInotify = &OpenSystemInotify);
  InputDeviceWatch(const InputDeviceWatch&) = delete;
  InputDeviceWatch& operator=(const InputDeviceWatch&) = delete;
  ~InputDeviceWatch();

  // True from the first look after an input device could be there (at once
  // when one already is); the watch is closed then. Never waits.
  bool DevicesMayBeThere();
  // The descriptor watched, -1 when none is open (for the tests).
  int Descriptor() const { return fd_; }

 private:
  std::string InputDirectory() const;
  bool InputDirectoryHoldsEntries() const;
  // False when the folder is there and cannot be watched.
  bool WatchInputDirectory();
  // Reads what the descriptor holds: false when nothing happened.
  bool TakeEvents();
  void Close();

  std::string deviceDirectory_;
  int fd_ = -1;
  int inputWatch_ = -1;
  bool mayBeThere_ = false;
};

}  // namespace kestran::sdl
