/*
 * Library log lines arrive through KeepLine, which reduces them to their message and stores the
 * latest in one list for the whole process; error texts are then built from that list.
 * InstallLibraryLog has to run before the library calls whose lines are wanted. Taking the
 * messages empties the list, so each is quoted at most once.
 */
#include "diagnostics.h"

#include <cstdio>
#include <cstring>

#include "bbkconv/debug_output.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kLinePrefix[] = "\nbson - ";
// A hostile file can make the library log a line per record; only the
// latest lines are worth keeping for a message.
constexpr size_t kKeptMessages = 256;

bool g_verbose = false;
std::vector<std::string> g_messages;

std::string MessageOf(const char* text) {
  std::string message(text);
  const size_t prefix = std::strlen(kLinePrefix);
  if (message.compare(0, prefix, kLinePrefix) == 0) message.erase(0, prefix);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  return message;
}

void KeepLine(const char* text) {
  if (text == nullptr) return;
  if (g_verbose) std::fputs(text, stderr);
  // With 256 messages held, the next one pushes out the oldest; the newest, which
  // WithLibraryReason quotes, is at the back.
  if (g_messages.size() == kKeptMessages) g_messages.erase(g_messages.begin());
  g_messages.push_back(MessageOf(text));
}

}  // namespace

void Complain(const std::string& text) { std::fprintf(stderr, "bbkconv: %s\n", text.c_str()); }

void InstallLibraryLog(bool verbose) {
  g_verbose = verbose;
  SetDebugOutputHandler(&KeepLine);
}

std::vector<std::string> TakeLibraryMessages() {
  std::vector<std::string> taken;
  taken.swap(g_messages);
  return taken;
}

std::string OneLine(const std::string& text) {
  std::string line;
  bool space = false;
  for (char c : text) {
    const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    if (blank) {
      // A blank is only remembered, and written when a visible character follows: "  a \n b "
      // becomes "a b".
      space = !line.empty();
      continue;
    }
    if (space) line.push_back(' ');
    space = false;
    line.push_back(c);
  }
  return line;
}

std::string WithLibraryReason(const std::string& what) {
  const std::vector<std::string> messages = TakeLibraryMessages();
  if (messages.empty() || messages.back().empty()) return what;
  return what + ": " + OneLine(messages.back());
}

}  // namespace tools
}  // namespace bbkconv
