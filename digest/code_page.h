// Text in a Windows ANSI code page (single- or double-byte), converted from UTF-16 through glibc
// iconv. The original platform converts a password to the system's ANSI code page; on Linux the
// code page is chosen here, 936 (GBK) unless stated otherwise.
#pragma once

#include <iconv.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace digest {

// The code page of the components' Simplified Chinese users.
inline constexpr std::int32_t kDefaultCodePage = 936;

// The most UTF-16 units a text can have and still come to `bytes` bytes or fewer in one of these
// code pages: every character takes at least one byte, and one beyond the Basic Multilingual Plane
// (two units) becomes the one byte "?". A longer text is too long in every code page, and can be
// refused before it is converted.
constexpr std::size_t MaxUnitsFor(std::size_t bytes) { return 2 * bytes; }

// Bytes that may hold a password: wiped before their memory is released or reused. Short ones
// stay inside the object, which spares a heap allocation for most passwords.
class SensitiveBytes {
 public:
  SensitiveBytes() = default;
  explicit SensitiveBytes(std::size_t capacity);
  ~SensitiveBytes() { Wipe(); }
  SensitiveBytes(SensitiveBytes&& other) noexcept;
  SensitiveBytes& operator=(SensitiveBytes&& other) noexcept;
  SensitiveBytes(const SensitiveBytes&) = delete;
  SensitiveBytes& operator=(const SensitiveBytes&) = delete;

  std::span<const std::uint8_t> bytes() const { return {data(), size_}; }
  std::size_t size() const { return size_; }
  // Wipes the bytes and frees their memory; afterwards the object is empty.
  void Release() noexcept;

 private:
  friend class AnsiCodePage;
  static constexpr std::size_t kInlineCapacity = 128;

  const std::uint8_t* data() const { return heap_ ? heap_.get() : inline_.data(); }
  std::uint8_t* data() { return heap_ ? heap_.get() : inline_.data(); }
  void Wipe() noexcept;
  void TakeFrom(SensitiveBytes& other) noexcept;

  std::array<std::uint8_t, kInlineCapacity> inline_;
  std::unique_ptr<std::uint8_t[]> heap_;
  std::size_t capacity_ = kInlineCapacity;
  std::size_t size_ = 0;
};

class AnsiCodePage {
 public:
  // Error 5 for a number that is not a Windows ANSI code page that we can convert to.
  explicit AnsiCodePage(std::int32_t number = kDefaultCodePage);
  ~AnsiCodePage();
  AnsiCodePage(const AnsiCodePage&) = delete;
  AnsiCodePage& operator=(const AnsiCodePage&) = delete;

  std::int32_t Number() const { return number_; }

  // The text's bytes in this code page. A character that the code page cannot represent, and an
  // unpaired surrogate, become "?" (0x3F), as they do with the original platform's default
  // character; `replaced`, when given, receives how many characters did. Not const: one iconv
  // descriptor serves every call, one call at a time.
  SensitiveBytes Encode(std::u16string_view text, std::size_t* replaced = nullptr);

  // Whether every ASCII character is its own code as one byte here, so that ASCII text is its
  // own encoding and needs no conversion.
  bool KeepsAscii() const { return asciiAsIs_; }

  // UTF-16 units handed to iconv so far: what the conversions have cost, in units of work that
  // tests can count.
  std::uint64_t unitsConverted() const { return unitsConverted_; }

  // The units one iconv call is given (see Encode): kFirstPiece after a character without bytes,
  // twice as many after each piece that converted whole, up to kLargestPiece.
  static constexpr std::size_t kFirstPiece = 16;
  static constexpr std::size_t kLargestPiece = 4096;

 private:
  // Whether the character is one that this code page converts to a byte of its own, without iconv
  // (code_page.cpp lists them); their range is empty in most code pages.
  bool HasOwnByte(char16_t c) const { return c >= ownFirst_ && c <= ownLast_; }
  std::uint8_t OwnByteOf(char16_t character) const;

  std::int32_t number_;
  char16_t ownFirst_ = 0xFFFF;
  char16_t ownLast_ = 0;
  iconv_t descriptor_;
  // Whether iconv gives every ASCII character its own code as one byte, checked once when the
  // descriptor is opened: then all-ASCII text, most passwords, skips the iconv call.
  bool asciiAsIs_ = false;
  std::uint64_t unitsConverted_ = 0;
};

}  // namespace digest
