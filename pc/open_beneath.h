#pragma once
// Opening a file beneath a directory without openat2: one component at a
// time, for systems that lack it (the web's file system).
#include <string_view>

namespace kestran::pc::dos_host {

// Opens `relative` (parts separated by '/') beneath the directory open as
// `rootDescriptor`, which stays open. Every part is looked at before it is
// opened and refused if it is a symbolic link (ELOOP), ".", ".." or empty
// (EXDEV), or, but for the last, no directory (ENOTDIR); each opened part
// must still be the entry looked at (ELOOP otherwise), so a part swapped for
// a link between the look and the open fails the open instead of escaping.
// The last part is opened with `flags` (and O_NOFOLLOW, O_CLOEXEC). Returns
// the descriptor, or -1 with errno set.
int OpenByComponentsBeneath(int rootDescriptor, std::string_view relative, int flags);

}  // namespace kestran::pc::dos_host
