// Symbols and source lines for the frames of a crash report. The lookup
// reads debugging information (libdw), which allocates, so it runs in a copy
// of the crashed process made with a bare clone on a stack of its own; the handler itself only
// reads the copy's answers from a pipe, with async-signal-safe calls.
#ifndef BBKCONV_CRASH_SYMBOL_LOOKUP_H_
#define BBKCONV_CRASH_SYMBOL_LOOKUP_H_

#include <cstddef>

#include "crash/stack_walk.h"

namespace bbkconv {

// Prepares the stack that the copy runs on; without it LookUpSymbols does
// nothing. Called when the reporter is installed; Release undoes it.
void PrepareSymbolLookup();
void ReleaseSymbolLookup();

// Gives frames the demangled symbol, its displacement and the source file and
// line that the debugging information holds for them. A frame that the copy
// does not answer for within timeout_ms keeps what it had.
void LookUpSymbols(StackFrame* frames, std::size_t count, int timeout_ms);

// Reads one answer line "index \t displacement(hex) \t line \t symbol \t file"
// (without its line feed) into frames. Malformed lines change nothing.
void ApplySymbolAnswer(const char* line, StackFrame* frames, std::size_t count);

}  // namespace bbkconv

#endif  // BBKCONV_CRASH_SYMBOL_LOOKUP_H_
