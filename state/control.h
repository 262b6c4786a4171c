#pragma once
// The shell's two "never returns" paths unwind with one small type each:
// the program's end (pc::ProgramTerminated, thrown by the DOS exit function)
// and the screen saver's resumption of the main loop (below), caught at the
// top of each main loop pass. Neither carries an error.

namespace kestran {

struct ResumeMainLoop {};

}  // namespace kestran
