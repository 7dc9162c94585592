// The form-file reader on any bytes. It must refuse them with a FormFileError of a short message
// or read them; what it reads must write out (WriteFormFile) and read back to the same text.
// Anything else (a crash, another exception, a leak, undefined behaviour, a text that changes, a
// long message) aborts. .ci/fuzz runs it on a copy of fuzz/corpus/form:
//
//   form_fuzz -dict=fuzz/form.dict -max_total_time=300 corpus fuzz/corpus/form
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/form_file.h"
#include "platform/error.h"

// Room for a message with two quoted excerpts, each at most 32 characters of 4 bytes.
constexpr std::size_t kLongestMessage = 512;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<host::SavedControl> read;
  try {
    read = host::ReadFormFile(text);
  } catch (const host::FormFileError& e) {
    // A refusal quotes the input in short excerpts, however long the bad token.
    if (std::string_view(e.what()).size() > kLongestMessage) std::abort();
    return 0;
  }
  // A file that loads can be saved again, and saving is a fixed point.
  try {
    const std::string written = host::WriteFormFile(read);
    const std::string again = host::WriteFormFile(host::ReadFormFile(written));
    if (again != written) std::abort();
  } catch (const host::FormFileError&) {
    std::abort();
  } catch (const platform::RuntimeError&) {
    std::abort();
  }
  return 0;
}
