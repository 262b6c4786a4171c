#pragma once
// SIGINT, SIGTERM and SIGHUP end a run cleanly: the handler only notes the
// signal; the host sees it at the shell's next wait and unwinds with
// EndedBySignal, so files are finished and the terminal restored, and the
// program ends with the shell convention's status 128 + the signal's number.
// A host call that blocks (an open of a FIFO, a read of standard input, a
// wait for a launched command) is not restarted after the signal: it fails
// with EINTR, and its caller asks EndingSignal() before trying again.
#include <csignal>

namespace kestran::common {

struct EndedBySignal {
  int signalNumber = 0;
};

inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Installs the handlers (once; the program's front end calls it).
void CatchEndingSignals();
// The first ending signal that came, or 0.
int EndingSignal();
// Notes a signal taken otherwise than by the handler (sigwaitinfo).
void NoteEndingSignal(int signalNumber);
// The handler also writes one byte to this descriptor (a pipe's end, -1 for
// none), so that a thread of the host's can wake at the signal.
void WakeOnEndingSignal(int descriptor);
// Throws EndedBySignal when one came.
void StopIfSignalled();
inline int ExitStatusForSignal(int signalNumber) { return 128 + signalNumber; }

}  // namespace kestran::common
