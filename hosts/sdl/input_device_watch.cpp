#include "hosts/sdl/input_device_watch.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__linux__)
#include <sys/inotify.h>
#endif

namespace kestran::sdl {

int InputDeviceWatch::OpenSystemInotify() {
#if defined(__linux__)
  return inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
#else
  return -1;
#endif
}

InputDeviceWatch::InputDeviceWatch(std::string deviceDirectory, OpenInotify openInotify)
    : deviceDirectory_(std::move(deviceDirectory)) {
#if defined(__linux__)
  if (InputDirectoryHoldsEntries()) {
    mayBeThere_ = true;
    return;
  }
  fd_ = openInotify();
  // The watches come before the second look at the folder, so that a node
  // made between the two is either seen now or announced later.
  if (fd_ < 0 || inotify_add_watch(fd_, deviceDirectory_.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
    Close();
    mayBeThere_ = true;
    return;
  }
  if (!WatchInputDirectory() || InputDirectoryHoldsEntries()) {
    Close();
    mayBeThere_ = true;
  }
#else
  (void)openInotify;
  mayBeThere_ = true;
#endif
}

InputDeviceWatch::~InputDeviceWatch() { Close(); }

std::string InputDeviceWatch::InputDirectory() const { return deviceDirectory_ + "/input"; }

bool InputDeviceWatch::InputDirectoryHoldsEntries() const {
  DIR* directory = opendir(InputDirectory().c_str());
  if (directory == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      found = true;
      break;
    }
  }
  closedir(directory);
  return found;
}

bool InputDeviceWatch::WatchInputDirectory() {
#if defined(__linux__)
  if (inputWatch_ >= 0) return true;
  inputWatch_ = inotify_add_watch(fd_, InputDirectory().c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
  // A folder not there yet is announced by the device directory's watch.
  return inputWatch_ >= 0 || errno == ENOENT || errno == ENOTDIR;
#else
  return false;
#endif
}

bool InputDeviceWatch::TakeEvents() {
#if defined(__linux__)
  bool happened = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length < 0 && errno == EAGAIN) return happened;
    if (length <= 0) {
      // The watch broke: nothing tells any more when a gamepad comes.
      Close();
      mayBeThere_ = true;
      return true;
    }
    happened = true;
    for (ssize_t at = 0; at < length;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      // The input folder went away; it is watched again when it comes back.
      if (event.wd == inputWatch_ && (event.mask & IN_IGNORED) != 0) inputWatch_ = -1;
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
#else
  return false;
#endif
}

bool InputDeviceWatch::DevicesMayBeThere() {
  if (mayBeThere_) return true;
  if (fd_ < 0 || !TakeEvents()) return mayBeThere_;
  if (mayBeThere_) return true;
  if (!WatchInputDirectory() || InputDirectoryHoldsEntries()) {
    Close();
    mayBeThere_ = true;
  }
  return mayBeThere_;
}

void InputDeviceWatch::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  inputWatch_ = -1;
}

}  // namespace kestran::sdl
