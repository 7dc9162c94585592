// Memory that held a secret (a password, its bytes in a code page, its digest, a stored value that
// stands for it), cleared before it is released or reused, in a way the compiler cannot leave out.
//
//   desklets::Secret<std::string> text(sealtext.digestUtf8(password));
//   use(*text);                                  // wiped when `text` goes, however its scope ends
//
// wipeSecret is the one way the project clears such memory; Secret holds a value and wipes all the
// memory it owns when it goes.
#pragma once

#include <string.h>  // explicit_bzero

#include <cstddef>
#include <type_traits>
#include <utility>

namespace desklets {

// Sets `bytes` bytes at `data` to zero; never optimized away, even just before the memory is freed.
inline void wipeSecret(void* data, std::size_t bytes) noexcept {
  if (bytes != 0) explicit_bzero(data, bytes);
}

// A value that holds a secret, wiped when the Secret goes (and whenever wipe() is called): all of
// it for a trivially copyable value (a std::array, a struct of bytes); the whole capacity for a
// std::basic_string or a std::vector of such values, so that nothing is left where the text was.
// Not copyable or movable: a copy would be one more place to wipe. A value moved in has its source
// wiped too (a short string's characters stay inside the object it was moved from).
template <class T>
class Secret {
 public:
  Secret() = default;
  explicit Secret(T&& value) noexcept(std::is_nothrow_move_constructible<T>::value) : value_(std::move(value)) {
    wipeValue(value);
  }
  ~Secret() { wipe(); }
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;

  T& operator*() noexcept { return value_; }
  const T& operator*() const noexcept { return value_; }
  T* operator->() noexcept { return &value_; }
  const T* operator->() const noexcept { return &value_; }

  void wipe() noexcept { wipeValue(value_); }

 private:
  static void wipeValue(T& value) noexcept {
    if constexpr (std::is_trivially_copyable<T>::value) {
      wipeSecret(&value, sizeof value);
    } else {
      static_assert(std::is_trivially_copyable<typename T::value_type>::value,
                    "Secret holds trivially copyable values or contiguous containers of them");
      wipeSecret(value.data(), value.capacity() * sizeof(typename T::value_type));
    }
  }

  T value_{};
};

}  // namespace desklets
