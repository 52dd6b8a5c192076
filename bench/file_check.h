#pragma once
// Reads an strace log of one session of the game (strace -f -e
// trace=%file,%network,%ipc) and sorts everything it touched outside its
// own memory: what the libraries under it read is listed by kind; a file of
// the game's own, any write, a listening or network socket and anything
// unexplained fail the check.

#include <iosfwd>
#include <string>

namespace bench {

// Prints one line per kind (and every failure in full) to `summary`, every
// path to `full`; returns true when the check passes.
bool CheckFiles(const std::string& straceLog, const std::string& sourceDir, std::ostream& summary, std::ostream& full);

}  // namespace bench
