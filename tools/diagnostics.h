// What the tool tells its user on standard error: its own one-line messages
// ("bbkconv: " + text) and the library's diagnostic lines, which are kept
// for error messages and shown only when asked for.
#ifndef BBKCONV_TOOLS_DIAGNOSTICS_H_
#define BBKCONV_TOOLS_DIAGNOSTICS_H_

#include <string>
#include <vector>

namespace bbkconv {
namespace tools {

// The options every subcommand shares.
struct GlobalOptions {
  bool quiet = false;    // no progress bar
  bool verbose = false;  // the library's diagnostic lines on standard error
};

// Writes "bbkconv: " + text + "\n" to standard error.
void Complain(const std::string& text);

// Routes the library's diagnostic lines through the tool: each line's
// message is kept, and the line itself reaches standard error only when
// verbose is true.
void InstallLibraryLog(bool verbose);

// The messages of the library's lines since the last TakeLibraryMessages,
// oldest first, without the "\nbson - " prefix and the final line feed.
std::vector<std::string> TakeLibraryMessages();

// The text with each run of white space (line breaks included) made one
// space, and none at either end.
std::string OneLine(const std::string& text);

// "what" followed by ": " and the last library message since the last
// TakeLibraryMessages, made one line, when there is one; forgets the
// messages.
std::string WithLibraryReason(const std::string& what);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_DIAGNOSTICS_H_
