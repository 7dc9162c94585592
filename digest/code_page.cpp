#include "digest/code_page.h"

#include <desklets/secret.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "digest/batch.h"
#include "digest/batch_operations.h"
#include "platform/error.h"

namespace digest {

namespace {

struct CodePageName {
  std::int32_t number;
  const char* iconvName;
};

// The Windows ANSI code pages and glibc's names for Microsoft's tables of them.
constexpr CodePageName kCodePages[] = {
    {874, "CP874"},   {932, "CP932"},   {936, "CP936"},   {949, "CP949"},   {950, "CP950"},
    {1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"},
    {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"},
};

// Characters that Windows converts to a code page and glibc's table of it does not: code page 932
// gives the private-use characters U+F8F0 to U+F8F3 the single bytes A0, FD, FE and FF, the bytes
// that Windows reads back as them.
struct OwnByte {
  std::int32_t codePage;
  char16_t character;
  std::uint8_t byte;
};
constexpr OwnByte kOwnBytes[] = {
    {932, u'\uF8F0', 0xA0},
    {932, u'\uF8F1', 0xFD},
    {932, u'\uF8F2', 0xFE},
    {932, u'\uF8F3', 0xFF},
};

constexpr const char* kUtf16Native = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr std::uint8_t kDefaultChar = '?';

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

SensitiveBytes::SensitiveBytes(std::size_t capacity) {
  if (capacity > kInlineCapacity) {
    heap_ = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    capacity_ = capacity;
  }
}

SensitiveBytes::SensitiveBytes(SensitiveBytes&& other) noexcept { TakeFrom(other); }

SensitiveBytes& SensitiveBytes::operator=(SensitiveBytes&& other) noexcept {
  if (this != &other) {
    Release();
    TakeFrom(other);
  }
  return *this;
}

void SensitiveBytes::Release() noexcept {
  Wipe();
  heap_.reset();
  capacity_ = kInlineCapacity;
  size_ = 0;
}

void SensitiveBytes::TakeFrom(SensitiveBytes& other) noexcept {
  if (other.heap_) {
    heap_ = std::move(other.heap_);
  } else {
    std::memcpy(inline_.data(), other.inline_.data(), other.size_);
    other.Wipe();
  }
  capacity_ = std::exchange(other.capacity_, kInlineCapacity);
  size_ = std::exchange(other.size_, 0);
}

// Everything ever written lies below size_.
void SensitiveBytes::Wipe() noexcept {
  if (size_ > 0) desklets::wipeSecret(data(), size_);
}

AnsiCodePage::AnsiCodePage(std::int32_t number) : number_(number) {
  const auto* entry = std::find_if(std::begin(kCodePages), std::end(kCodePages),
                                   [number](const CodePageName& c) { return c.number == number; });
  if (entry == std::end(kCodePages)) {
    platform::Raise(platform::kInvalidCall, "Code page " + std::to_string(number) +
                                                " is not a single- or double-byte Windows code page that can be used");
  }
  descriptor_ = iconv_open(entry->iconvName, kUtf16Native);
  if (descriptor_ == reinterpret_cast<iconv_t>(-1)) {
    platform::Raise(platform::kInvalidCall, std::string("Code page ") + std::to_string(number) +
                                                ": this system cannot convert to " + entry->iconvName);
  }
  for (const OwnByte& own : kOwnBytes) {
    if (own.codePage != number) continue;
    ownFirst_ = std::min(ownFirst_, own.character);
    ownLast_ = std::max(ownLast_, own.character);
  }
  std::u16string ascii(128, u'\0');
  for (char16_t c = 0; c < 128; ++c) ascii[c] = c;
  const SensitiveBytes bytes = Encode(ascii);
  asciiAsIs_ = bytes.size() == 128 && std::equal(ascii.begin(), ascii.end(), bytes.bytes().begin());
}

AnsiCodePage::~AnsiCodePage() { iconv_close(descriptor_); }

SensitiveBytes AnsiCodePage::Encode(std::u16string_view text, std::size_t* replaced) {
  if (replaced != nullptr) *replaced = 0;
  // A double-byte code page writes at most two bytes for one UTF-16 unit; E2BIG still grows it.
  SensitiveBytes result(2 * text.size());
  if (asciiAsIs_) {
    // The widest path this CPU has, whatever DESKLETS_DIGEST_PATH asks of the batches: every path
    // gives the same bytes.
    static const BatchOperations& widest = BatchOperationsFor(WidestBatchPath());
    if (widest.narrowAscii(text, result.data())) {
      result.size_ = text.size();
      return result;
    }
    desklets::wipeSecret(result.data(), text.size());  // what it wrote before a character beyond ASCII
  }
  iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);

  const auto ensureRoom = [&result](std::size_t bytes) {
    if (result.capacity_ - result.size_ >= bytes) return;
    SensitiveBytes larger(2 * result.capacity_ + 8);
    std::memcpy(larger.data(), result.data(), result.size_);
    larger.size_ = result.size_;
    result = std::move(larger);
  };
  std::size_t unit = 0;  // the next UTF-16 unit to convert
  std::size_t piece = kFirstPiece;
  while (unit < text.size()) {
    if (HasOwnByte(text[unit])) {
      ensureRoom(1);
      result.data()[result.size_++] = OwnByteOf(text[unit]);
      ++unit;
      continue;
    }
    if (IsHighSurrogate(text[unit]) || IsLowSurrogate(text[unit])) {
      // No code page here has bytes for a character beyond the Basic Multilingual Plane, nor for
      // an unpaired surrogate: either becomes one "?" without asking iconv.
      const bool pair = IsHighSurrogate(text[unit]) && unit + 1 < text.size() && IsLowSurrogate(text[unit + 1]);
      ensureRoom(1);
      result.data()[result.size_++] = kDefaultChar;
      if (replaced != nullptr) ++*replaced;
      unit += pair ? 2 : 1;
      continue;
    }
    // The characters up to the next surrogate or character with a byte of its own, a piece at a time: after a character
    // it cannot convert, iconv redoes work in proportion to what it was given (its whole input up to a few thousand
    // characters), so that a text of many such characters cost time in proportion to its square. Small pieces after
    // such a character, larger ones as the text converts, keep the cost in proportion to the text.
    std::size_t end = unit;
    while (end < text.size() && end - unit < piece && !IsHighSurrogate(text[end]) && !IsLowSurrogate(text[end]) &&
           !HasOwnByte(text[end])) {
      ++end;
    }
    // iconv's buffers are not const-qualified; it only reads the input.
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data() + unit));
    std::size_t inLeft = (end - unit) * sizeof(char16_t);
    ensureRoom(2 * (end - unit));
    char* out = reinterpret_cast<char*>(result.data() + result.size_);
    std::size_t outLeft = result.capacity_ - result.size_;
    unitsConverted_ += end - unit;
    const std::size_t converted = iconv(descriptor_, &in, &inLeft, &out, &outLeft);
    const int failure = errno;
    unit = end - inLeft / sizeof(char16_t);
    result.size_ = result.capacity_ - outLeft;
    if (converted != static_cast<std::size_t>(-1)) {
      piece = std::min(2 * piece, kLargestPiece);
      continue;
    }

    if (failure == E2BIG) {
      ensureRoom(result.capacity_ - result.size_ + 8);
      continue;
    }
    if (failure == EILSEQ) {
      // The character at `unit` has no bytes in this code page.
      ensureRoom(1);
      result.data()[result.size_++] = kDefaultChar;
      if (replaced != nullptr) ++*replaced;
      ++unit;
      piece = kFirstPiece;
      continue;
    }
    platform::Raise(platform::kInvalidCall, std::string("Conversion to code page ") + std::to_string(number_) +
                                                " failed: " + std::strerror(failure));
  }
  return result;
}

std::uint8_t AnsiCodePage::OwnByteOf(char16_t character) const {
  const auto* own = std::find_if(std::begin(kOwnBytes), std::end(kOwnBytes),
                                 [&](const OwnByte& o) { return o.codePage == number_ && o.character == character; });
  return own == std::end(kOwnBytes) ? kDefaultChar : own->byte;
}

}  // namespace digest
