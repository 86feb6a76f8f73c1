// The mutator of the file-image targets. Flipping bytes of a gzip member
// almost never yields a member that decodes, so most mutations take the
// image apart, mutate the document inside one stream, store it again in
// the image's storage type and rebuild the directory around it. The rest
// mutate the header text alone or the raw bytes, to reach the container's
// own checks.
#include <cstring>
#include <random>
#include <vector>

#include "fuzz/file_image.h"
#include "fuzz/mutation.h"

namespace {

// Decoded documents larger than this are mutated as raw bytes instead.
constexpr size_t kLargestDecodedDocument = 1 << 20;
constexpr size_t kDocumentGrowth = 256;

size_t MutateRaw(uint8_t* data, size_t size, size_t max_size) {
  return LLVMFuzzerMutate(data, size, max_size);
}

size_t CopyOut(const std::vector<uint8_t>& file, uint8_t* data, size_t size, size_t max_size) {
  if (file.size() > max_size) return MutateRaw(data, size, max_size);
  std::memcpy(data, file.data(), file.size());
  return file.size();
}

// The header text, mutated, in front of the unchanged rest of the file.
size_t MutateHeaderText(uint8_t* data, size_t size, size_t max_size) {
  const void* nul = std::memchr(data, '\0', size);
  if (nul == nullptr) return MutateRaw(data, size, max_size);
  const size_t text_length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);
  std::vector<uint8_t> text(data, data + text_length);
  text.resize(text_length + 64);
  text.resize(LLVMFuzzerMutate(text.data(), text_length, text.size()));
  std::vector<uint8_t> file(text);
  file.insert(file.end(), data + text_length, data + size);
  return CopyOut(file, data, size, max_size);
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
  std::minstd_rand random(seed);
  const unsigned choice = random() % 8;
  if (choice == 0) return MutateRaw(data, size, max_size);
  if (choice == 1) return MutateHeaderText(data, size, max_size);

  bbkconv_fuzz::FileImage image;
  if (!bbkconv_fuzz::ParseFileImage(data, size, &image) || image.streams.empty()) {
    return MutateRaw(data, size, max_size);
  }
  bbkconv_fuzz::ImageStream& stream = image.streams[random() % image.streams.size()];
  std::vector<uint8_t> document;
  if (!bbkconv_fuzz::DecodeStored(image.ziptype, stream.stored, kLargestDecodedDocument,
                                  &document)) {
    return MutateRaw(data, size, max_size);
  }
  bbkconv_fuzz::MutateDocument(&random, kDocumentGrowth, &document);
  stream.stored = bbkconv_fuzz::EncodeStored(image.ziptype, document);
  // Now and then the decoded size is left as it was, so that a stream
  // larger or smaller than its directory says is tried as well.
  if (random() % 8 != 0) stream.decoded_size = static_cast<int32_t>(document.size());
  return CopyOut(bbkconv_fuzz::BuildFileImage(&image), data, size, max_size);
}
