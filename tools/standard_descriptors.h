// The standard descriptors of the tool's process, kept taken: a file the
// tool opens must never become its standard output by accident.
#ifndef BBKCONV_TOOLS_STANDARD_DESCRIPTORS_H_
#define BBKCONV_TOOLS_STANDARD_DESCRIPTORS_H_

namespace bbkconv {
namespace tools {

// Puts /dev/null on each of descriptors 0, 1 and 2 that the process was
// started without, opened the wrong way round (standard input for writing,
// the others for reading), so that using it still fails as a closed
// descriptor does ("Bad file descriptor"). Call first thing in main.
void ReserveStandardDescriptors();

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_STANDARD_DESCRIPTORS_H_
