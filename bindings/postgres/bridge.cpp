#include "bridge.h"

#include <desklets/sealtext.h>
#include <desklets/secret.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// One Sealtext per code page this backend has used: opening a code page's converter costs far
// more than a digest. A backend is one thread (parallel workers are processes of their own), and
// only code pages that opened are kept, so the list stays as short as the code pages that exist.
desklets::Sealtext& SealtextFor(int codePage) {
  static std::vector<std::pair<int, desklets::Sealtext>> open;
  for (auto& [number, sealtext] : open) {
    if (number == codePage) return sealtext;
  }
  desklets::Sealtext made(codePage);
  open.emplace_back(codePage, std::move(made));
  return open.back().second;
}

void Describe(SealtextFailure* failure, const char* text) noexcept {
  std::snprintf(failure->description, sizeof failure->description, "%s", text);
}

// Runs one step and turns whatever it throws into a status. The library's error 5 means different
// things at different steps (the code page, the password's text, the stored value): the caller
// names it. A SealtextError's own description is not passed on, so that no text the library made
// from its input can reach a message.
template <class Step>
SealtextStatus Guarded(SealtextStatus onError5, SealtextFailure* failure, Step step) noexcept {
  try {
    step();
    return SEALTEXT_OK;
  } catch (const desklets::SealtextLimitError& e) {
    failure->limit = e.limit();
    failure->asked = e.asked();
    failure->allowed = e.allowed();
    return SEALTEXT_BEYOND_LIMIT;
  } catch (const desklets::SealtextError& e) {
    if (e.number() == 6) return SEALTEXT_TOO_LONG;
    if (e.number() == 7) return SEALTEXT_OUT_OF_MEMORY;
    if (e.number() == 18) return SEALTEXT_STOPPED;
    if (e.number() == 5) return onError5;
    std::snprintf(failure->description, sizeof failure->description, "digest library error %d", e.number());
  } catch (const std::bad_alloc&) {
    return SEALTEXT_OUT_OF_MEMORY;
  } catch (const std::exception& e) {
    Describe(failure, e.what());
  } catch (...) {
    Describe(failure, "unknown exception in the digest library");
  }
  return SEALTEXT_INTERNAL;
}

}  // namespace

extern "C" SealtextStatus sealtext_bridge_digest(const char* password, size_t length, int code_page,
                                                 char digest[SEALTEXT_DIGEST_LENGTH], SealtextFailure* failure) {
  failure->description[0] = '\0';
  desklets::Sealtext* sealtext = nullptr;
  SealtextStatus status = Guarded(SEALTEXT_UNKNOWN_CODE_PAGE, failure, [&] { sealtext = &SealtextFor(code_page); });
  if (status != SEALTEXT_OK) return status;
  return Guarded(SEALTEXT_NOT_UTF8, failure, [&] {
    const desklets::Secret<std::string> text(sealtext->digestUtf8(std::string_view(password, length)));
    if (text->size() != SEALTEXT_DIGEST_LENGTH) throw std::logic_error("digest text of unexpected length");
    std::memcpy(digest, text->data(), SEALTEXT_DIGEST_LENGTH);
  });
}

extern "C" void sealtext_bridge_set_allocator(void* (*allocate)(size_t bytes),
                                              void (*release)(void* memory, size_t bytes)) {
  desklets::setWrapAllocator(allocate, release);
}

extern "C" void sealtext_bridge_set_stop_check(bool (*stop_requested)(void)) {
  desklets::setWrapStopCheck(stop_requested);
}

extern "C" SealtextStatus sealtext_bridge_verify(const char* password, size_t length, const char* stored,
                                                 size_t stored_length, int code_page, const SealtextLimits* limits,
                                                 bool* matches, SealtextFailure* failure) {
  failure->description[0] = '\0';
  const std::string_view passwordText(password, length);
  const std::string_view storedText(stored, stored_length);
  desklets::Sealtext* sealtext = nullptr;
  SealtextStatus status = Guarded(SEALTEXT_UNKNOWN_CODE_PAGE, failure, [&] { sealtext = &SealtextFor(code_page); });
  if (status != SEALTEXT_OK) return status;
  // The stored value is read and checked before the password: error 5 there can only be about it,
  // and one beyond the limits is refused before anything is taken. A backend is one thread, and
  // stays so: the lanes are computed in turn.
  desklets::WrapLimits bounds;
  bounds.maxMemoryKiB = limits->max_memory_kib;
  bounds.maxPasses = limits->max_passes;
  bounds.threads = 1;
  std::optional<desklets::SealtextStoredValue> storedValue;
  status = Guarded(SEALTEXT_MALFORMED_STORED, failure, [&] { storedValue.emplace(storedText, bounds); });
  if (status != SEALTEXT_OK) return status;
  // The password is digested on this backend's open code page; error 5 is now about its text.
  return Guarded(SEALTEXT_NOT_UTF8, failure, [&] { *matches = sealtext->verifyUtf8(passwordText, *storedValue); });
}

extern "C" void sealtext_bridge_wipe(void* memory, size_t bytes) { desklets::wipeSecret(memory, bytes); }

extern "C" SealtextStatus sealtext_bridge_wrap(const char* stored, size_t stored_length,
                                               char wrapped[SEALTEXT_WRAPPED_CAPACITY], size_t* wrapped_length,
                                               SealtextFailure* failure) {
  failure->description[0] = '\0';
  return Guarded(SEALTEXT_MALFORMED_STORED, failure, [&] {
    const std::string text = desklets::wrapSealtext(std::string_view(stored, stored_length));
    if (text.size() > SEALTEXT_WRAPPED_CAPACITY) throw std::length_error("wrapped value longer than expected");
    std::memcpy(wrapped, text.data(), text.size());
    *wrapped_length = text.size();
  });
}
