#include "tests/test_util.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace bbkconv_test {
namespace {

std::vector<std::string>& CapturedLines() {
  static std::vector<std::string> lines;
  return lines;
}

void CaptureLine(const char* text) { CapturedLines().push_back(text); }

}  // namespace

LogCapture::LogCapture() {
  CapturedLines().clear();
  SetDebugOutputHandler(&CaptureLine);
}

LogCapture::~LogCapture() { SetDebugOutputHandler(nullptr); }

const std::vector<std::string>& LogCapture::lines() const { return CapturedLines(); }

std::string LogCapture::Line(const std::string& message) { return "\nbson - " + message + "\n"; }

void LogCapture::Clear() { CapturedLines().clear(); }

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bbkconv-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace bbkconv_test
