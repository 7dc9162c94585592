// The Python module sealtext._sealtext: a thin shell over <desklets/sealtext.h>.
//
// Passwords arrive as Python str objects. Many at once, ASCII strs are read where they lie (the
// library digests them in place, with no copy made). Otherwise their UTF-16 code units are copied
// into buffers of our own that are wiped before they are freed (a str itself cannot be wiped), and
// the digest library works on those copies, with the interpreter lock released wherever the work
// takes long.
#include <desklets/sealtext.h>
#include <desklets/secret.h>

#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

bool isSurrogate(Py_UCS4 c) noexcept { return c >= 0xD800 && c <= 0xDFFF; }

// UTF-16 code units of one or many passwords in one buffer, wiped when it goes. The buffer is sized
// once before it is filled, so that no growth leaves an unwiped copy behind.
class Utf16Passwords {
 public:
  // Room for at least `units` code units in all; called once, before the first append.
  void reserve(std::size_t units) { units_.reserve(units); }

  // Appends the str's code units; a character beyond the Basic Multilingual Plane becomes its
  // surrogate pair. A surrogate in a str (which holds code points) is always a lone one, even next
  // to one that it would pair with as a UTF-16 unit: each becomes the "?" that the digest makes of
  // a lone surrogate in every code page. Returns where the password starts.
  std::size_t append(PyObject* text) {
    const std::size_t start = units_.size();
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    const void* data = PyUnicode_DATA(text);
    switch (PyUnicode_KIND(text)) {
      case PyUnicode_1BYTE_KIND: {
        const auto* chars = static_cast<const Py_UCS1*>(data);
        units_.insert(units_.end(), chars, chars + length);
        break;
      }
      case PyUnicode_2BYTE_KIND: {
        const auto* chars = static_cast<const Py_UCS2*>(data);
        units_.insert(units_.end(), chars, chars + length);
        std::replace_if(units_.begin() + static_cast<std::ptrdiff_t>(start), units_.end(), isSurrogate, u'?');
        break;
      }
      default: {
        const auto* chars = static_cast<const Py_UCS4*>(data);
        for (Py_ssize_t i = 0; i < length; ++i) {
          const Py_UCS4 c = chars[i];
          if (c < 0x10000) {
            units_.push_back(isSurrogate(c) ? u'?' : static_cast<char16_t>(c));
          } else {
            units_.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units_.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
          }
        }
        break;
      }
    }
    return start;
  }

  std::u16string_view view(std::size_t start, std::size_t end) const {
    return std::u16string_view(units_.data() + start, end - start);
  }
  std::size_t size() const { return units_.size(); }

 private:
  desklets::Secret<std::vector<char16_t>> wiped_;
  std::vector<char16_t>& units_ = *wiped_;
};

// The most code units a str can take: two for each character of a four-byte str.
std::size_t maxUnits(PyObject* text) {
  const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(text));
  return PyUnicode_KIND(text) == PyUnicode_4BYTE_KIND ? 2 * length : length;
}

// A str argument; anything else is a TypeError naming what it was.
PyObject* requireStr(PyObject* object, const char* what) {
  if (!PyUnicode_Check(object)) {
    PyErr_Format(PyExc_TypeError, "%s must be str, not %.100s", what, Py_TYPE(object)->tp_name);
    throw py::error_already_set();
  }
  if (PyUnicode_READY(object) == -1) throw py::error_already_set();
  return object;
}

// An int argument; anything else is a TypeError. A number out of the range the library takes is
// a bad argument, error 5.
template <class Int>
Int intArgument(const py::handle& object, const char* what) {
  if (!PyLong_Check(object.ptr())) {
    PyErr_Format(PyExc_TypeError, "%s must be int, not %.100s", what, Py_TYPE(object.ptr())->tp_name);
    throw py::error_already_set();
  }
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(object.ptr(), &overflow);
  if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || !std::in_range<Int>(value)) {
    throw desklets::SealtextError(5, std::string(what) + " is out of range");
  }
  return static_cast<Int>(value);
}

// One password held in a wiped buffer.
class Password {
 public:
  explicit Password(const py::handle& text) {
    PyObject* str = requireStr(text.ptr(), "password");
    units_.reserve(maxUnits(str));
    units_.append(str);
  }
  std::u16string_view view() const { return units_.view(0, units_.size()); }

 private:
  Utf16Passwords units_;
};

// A digest text (ASCII, 32 characters) as a Python str.
py::str asciiText(std::u16string_view text) {
  PyObject* str = PyUnicode_New(static_cast<Py_ssize_t>(text.size()), 127);
  if (!str) throw py::error_already_set();
  Py_UCS1* chars = PyUnicode_1BYTE_DATA(str);
  for (std::size_t i = 0; i < text.size(); ++i) chars[i] = static_cast<Py_UCS1>(text[i]);
  return py::reinterpret_steal<py::str>(str);
}

// A copy of a stored value (a digest or wrapped text), wiped when it goes. Only ASCII can be one;
// anything else is as malformed as a wrong digit, error 5.
class StoredText {
 public:
  StoredText(const py::handle& stored, const char* what) {
    PyObject* str = requireStr(stored.ptr(), what);
    if (!PyUnicode_IS_ASCII(str)) throw desklets::SealtextError(5, std::string(what) + " is not ASCII");
    const auto* chars = reinterpret_cast<const char*>(PyUnicode_1BYTE_DATA(str));
    text_->assign(chars, static_cast<std::size_t>(PyUnicode_GET_LENGTH(str)));
  }
  std::string_view view() const { return *text_; }

 private:
  desklets::Secret<std::string> text_;
};

// One digest object per code page and thread: making one opens a code-page converter, and an
// object serves one call at a time.
desklets::Sealtext& sealtextFor(int codePage) {
  thread_local std::map<int, desklets::Sealtext> objects;
  auto found = objects.find(codePage);
  if (found == objects.end()) found = objects.emplace(codePage, desklets::Sealtext(codePage)).first;
  return found->second;
}

py::str digest(const py::handle& password, const py::handle& codePage) {
  const Password units(password);
  const desklets::Secret<std::u16string> text(sealtextFor(intArgument<int>(codePage, "codepage")).digest(units.view()));
  return asciiText(*text);
}

// Passwords converted and handed to the library at a time: many times what its lanes take at once,
// few enough that one slice's buffers stay in cache and the next slice reuses their memory.
constexpr std::size_t kSlice = 4096;
constexpr std::size_t kDigestLength = 32;

py::list digestMany(const py::handle& passwords, const py::handle& codePageArgument) {
  desklets::Sealtext& sealtext = sealtextFor(intArgument<int>(codePageArgument, "codepage"));
  // One str is an iterable of its characters, but never what the caller meant.
  if (PyUnicode_Check(passwords.ptr())) throw py::type_error("passwords must be an iterable of str, not a str");
  // A tuple of the passwords as they are now: ours alone, and immutable like the strs in it, so that
  // it can be read while the lock is released, whatever other threads do to the caller's list.
  const auto snapshot = py::reinterpret_steal<py::tuple>(PySequence_Tuple(passwords.ptr()));
  if (!snapshot) throw py::error_already_set();
  const auto count = static_cast<std::size_t>(PyTuple_GET_SIZE(snapshot.ptr()));
  PyObject* const* item = PySequence_Fast_ITEMS(snapshot.ptr());
  for (std::size_t i = 0; i < count; ++i) {
    if (!PyUnicode_Check(item[i])) {
      PyErr_Format(PyExc_TypeError, "passwords[%zu] must be str, not %.100s", i, Py_TYPE(item[i])->tp_name);
      throw py::error_already_set();
    }
    requireStr(item[i], "password");
  }
  // The result strs are made here and filled without the lock: no other thread can see them yet.
  py::list results(static_cast<Py_ssize_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    PyObject* text = PyUnicode_New(kDigestLength, 127);
    if (!text) throw py::error_already_set();
    PyList_SET_ITEM(results.ptr(), static_cast<Py_ssize_t>(i), text);
  }
  std::vector<bool> failed(count);
  {
    py::gil_scoped_release unlocked;
    std::vector<std::u16string_view> views;
    std::vector<std::string_view> asciiViews;
    views.reserve(std::min(kSlice, count));
    asciiViews.reserve(std::min(kSlice, count));
    // The library writes a slice's digest texts here, and each is copied into its str.
    desklets::Secret<std::vector<char>> texts(std::vector<char>(kDigestLength * std::min(kSlice, count)));
    std::vector<int> errors(std::min(kSlice, count));
    for (std::size_t first = 0; first < count; first += kSlice) {
      const std::size_t size = std::min(kSlice, count - first);
      const auto strs = std::span(item + first, size);
      if (std::all_of(strs.begin(), strs.end(), [](PyObject* text) { return PyUnicode_IS_COMPACT_ASCII(text); })) {
        // Most slices: ASCII strs, which are their own UTF-8 and are read where they lie, with no
        // copy of the passwords made.
        asciiViews.clear();
        for (PyObject* text : strs) {
          asciiViews.emplace_back(static_cast<const char*>(PyUnicode_DATA(text)),
                                  static_cast<std::size_t>(PyUnicode_GET_LENGTH(text)));
        }
        sealtext.digestManyUtf8(asciiViews, *texts, errors);
      } else {
        std::size_t units = 0;
        for (PyObject* text : strs) units += maxUnits(text);
        Utf16Passwords buffer;
        buffer.reserve(units);
        views.clear();
        for (PyObject* text : strs) {
          const std::size_t start = buffer.append(text);
          views.push_back(buffer.view(start, buffer.size()));
        }
        sealtext.digestMany(views, *texts, errors);
      }
      for (std::size_t j = 0; j < size; ++j) {
        if (errors[j] != 0) {
          failed[first + j] = true;
          continue;
        }
        Py_UCS1* chars = PyUnicode_1BYTE_DATA(PyList_GET_ITEM(results.ptr(), static_cast<Py_ssize_t>(first + j)));
        std::memcpy(chars, texts->data() + kDigestLength * j, kDigestLength);
      }
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (failed[i]) PyList_SetItem(results.ptr(), static_cast<Py_ssize_t>(i), Py_NewRef(Py_None));
  }
  return results;
}

// The most a wrapped value may ask of a verification, from the keyword arguments.
desklets::WrapLimits wrapLimits(const py::handle& maxMemoryKiB, const py::handle& maxPasses,
                                const py::handle& maxLanes) {
  desklets::WrapLimits limits;
  limits.maxMemoryKiB = intArgument<std::uint32_t>(maxMemoryKiB, "max_memory_kib");
  limits.maxPasses = intArgument<std::uint32_t>(maxPasses, "max_passes");
  limits.maxLanes = intArgument<std::uint32_t>(maxLanes, "max_lanes");
  return limits;
}

// The password against a stored value, read and checked (with `wrappedOnly`, only a wrapped one)
// before the password is digested, on this thread's object for the code page.
bool verifyStored(const py::handle& password, const py::handle& storedValue, const char* what, bool wrappedOnly,
                  const py::handle& codePageArgument, const py::handle& maxMemoryKiB, const py::handle& maxPasses,
                  const py::handle& maxLanes) {
  const int codePage = intArgument<int>(codePageArgument, "codepage");
  const desklets::WrapLimits limits = wrapLimits(maxMemoryKiB, maxPasses, maxLanes);
  const Password units(password);
  const StoredText stored(storedValue, what);
  py::gil_scoped_release unlocked;  // a wrapped value takes Argon2id's time
  const desklets::SealtextStoredValue value(stored.view(), limits, wrappedOnly);
  return sealtextFor(codePage).verify(units.view(), value);
}

bool verify(const py::handle& password, const py::handle& storedValue, const py::handle& codePage,
            const py::handle& maxMemoryKiB, const py::handle& maxPasses, const py::handle& maxLanes) {
  return verifyStored(password, storedValue, "stored value", false, codePage, maxMemoryKiB, maxPasses, maxLanes);
}

// A bare digest here would skip the Argon2id that the caller counts on.
bool verifyWrapped(const py::handle& password, const py::handle& wrapped, const py::handle& codePage,
                   const py::handle& maxMemoryKiB, const py::handle& maxPasses, const py::handle& maxLanes) {
  return verifyStored(password, wrapped, "wrapped value", true, codePage, maxMemoryKiB, maxPasses, maxLanes);
}

std::string wrap(const py::handle& digestText, const py::handle& memoryKiB, const py::handle& iterations,
                 const py::handle& parallelism, const py::handle& saltArgument) {
  const desklets::WrapParameters parameters{intArgument<std::uint32_t>(memoryKiB, "memory_kib"),
                                            intArgument<std::uint32_t>(iterations, "iterations"),
                                            intArgument<std::uint32_t>(parallelism, "parallelism")};
  const StoredText text(digestText, "digest");
  if (saltArgument.is_none()) {
    py::gil_scoped_release unlocked;
    return desklets::wrapSealtext(text.view(), parameters);
  }
  if (!PyBytes_Check(saltArgument.ptr())) {
    PyErr_Format(PyExc_TypeError, "salt must be bytes or None, not %.100s", Py_TYPE(saltArgument.ptr())->tp_name);
    throw py::error_already_set();
  }
  std::array<std::uint8_t, 16> salt{};
  if (static_cast<std::size_t>(PyBytes_GET_SIZE(saltArgument.ptr())) != salt.size()) {
    throw desklets::SealtextError(5, "salt must be exactly 16 bytes");
  }
  std::memcpy(salt.data(), PyBytes_AS_STRING(saltArgument.ptr()), salt.size());
  py::gil_scoped_release unlocked;
  return desklets::wrapSealtext(text.view(), parameters, salt);
}

// A stored value's text when it is an ASCII str, else nothing; never raises.
std::optional<std::string_view> asciiStored(const py::handle& value) {
  PyObject* str = value.ptr();
  if (!PyUnicode_Check(str) || PyUnicode_READY(str) == -1 || !PyUnicode_IS_ASCII(str)) {
    PyErr_Clear();
    return std::nullopt;
  }
  return std::string_view(reinterpret_cast<const char*>(PyUnicode_1BYTE_DATA(str)),
                          static_cast<std::size_t>(PyUnicode_GET_LENGTH(str)));
}

bool isUpperDigest(std::string_view text) {
  return text.size() == kDigestLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// "digest" for exactly 32 upper-case hexadecimal digits, "wrapped" for a well-formed wrapped value,
// None for anything else (other types among it).
py::object identify(const py::handle& value) {
  const std::optional<std::string_view> text = asciiStored(value);
  if (!text) return py::none();
  if (isUpperDigest(*text)) return py::str("digest");
  if (desklets::parseWrappedSealtext(*text)) return py::str("wrapped");
  return py::none();
}

// (memory_kib, iterations, parallelism, salt, hash) of a wrapped value; error 5 for anything else.
py::tuple parseWrapped(const py::handle& value) {
  const StoredText stored(value, "wrapped value");
  const std::optional<desklets::WrappedSealtext> wrapped = desklets::parseWrappedSealtext(stored.view());
  if (!wrapped) {
    throw desklets::SealtextError(5,
                                  "not a wrapped value this module accepts "
                                  "($sealtext-argon2id$v=19$m=M,t=T,p=P$SALT$HASH within the accepted parameters)");
  }
  const desklets::WrapParameters& p = wrapped->parameters;
  return py::make_tuple(p.memoryKiB, p.iterations, p.parallelism,
                        py::bytes(reinterpret_cast<const char*>(wrapped->salt.data()), wrapped->salt.size()),
                        py::bytes(reinterpret_cast<const char*>(wrapped->hash.data()), wrapped->hash.size()));
}

// The stored-digest lines of a bytes object, as the command reads them: a list of
// (line, id, digest, fault) tuples, id a bytes and digest its 32 upper-case digits for an accepted
// line, fault the reason (else None) for a refused one.
py::list readStoredDigests(const py::handle& data, const py::handle& firstLine, const py::handle& fileStart) {
  if (!PyBytes_Check(data.ptr())) {
    PyErr_Format(PyExc_TypeError, "data must be bytes, not %.100s", Py_TYPE(data.ptr())->tp_name);
    throw py::error_already_set();
  }
  if (!PyBool_Check(fileStart.ptr())) {
    PyErr_Format(PyExc_TypeError, "file_start must be bool, not %.100s", Py_TYPE(fileStart.ptr())->tp_name);
    throw py::error_already_set();
  }
  const long first = intArgument<long>(firstLine, "first_line");
  if (first < 1) throw desklets::SealtextError(5, "first_line must be 1 or more");
  const std::string_view bytes(PyBytes_AS_STRING(data.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(data.ptr())));
  std::vector<desklets::SealtextStoredLine> lines;
  {
    py::gil_scoped_release unlocked;  // the bytes object cannot change
    lines = desklets::readStoredSealtexts(bytes, first, fileStart.ptr() == Py_True);
  }
  py::list result;
  for (desklets::SealtextStoredLine& line : lines) {
    if (line.fault.empty()) {
      const desklets::Secret<std::string> text(desklets::sealtextText(line.digest));
      result.append(py::make_tuple(line.line, py::bytes(line.id), py::str(*text), py::none()));
    } else {
      result.append(py::make_tuple(line.line, py::bytes(), py::str(), py::str(line.fault)));
    }
    desklets::wipeSecret(line.digest.data(), line.digest.size());
  }
  return result;
}

template <class Function>
struct Arity;
template <class Result, class... Arguments>
struct Arity<Result (*)(Arguments...)> {
  static constexpr std::size_t value = sizeof...(Arguments);
};

// Defines `name` over `function`, which takes its arguments as handles, by position only. pybind11's
// own TypeError for a call that matches no overload shows the values it was given, and one of them
// is a password; here every call matches, and a wrong count or a keyword is a TypeError that names
// the function and its `signature`, never a value.
template <auto function>
void definePositionalOnly(py::module_& m, const char* name, const char* signature) {
  m.def(
      name,
      [signature](const py::args& args, const py::kwargs& kwargs) {
        constexpr std::size_t count = Arity<decltype(function)>::value;
        if (!kwargs.empty()) throw py::type_error(std::string(signature) + " takes no keyword arguments");
        if (args.size() != count) {
          throw py::type_error(std::string(signature) + " takes " + std::to_string(count) + " arguments by position, " +
                               std::to_string(args.size()) + " given");
        }
        return [&]<std::size_t... i>(std::index_sequence<i...>) {
          return function(py::handle(PyTuple_GET_ITEM(args.ptr(), i))...);
        }
        (std::make_index_sequence<count>{});
      },
      signature);
}

}  // namespace

PYBIND11_MODULE(_sealtext, m) {
  m.doc() = "Sealtext digests of passwords, and Argon2id wrapping of stored digests.";

  // sealtext.SealtextError, a ValueError with the run-time error number in .number: 5 for a bad
  // argument, an unknown code page or a malformed stored value, 6 for a password too long, 7 when
  // Argon2id cannot have its memory.
  static py::handle errorType = PyErr_NewExceptionWithDoc(
      "sealtext.SealtextError",
      "A password or stored value the digest cannot take; .number is the run-time error number "
      "(5: bad argument, unknown code page or malformed stored value; 6: password too long; 7: out of memory).",
      PyExc_ValueError, nullptr);
  if (!errorType) throw py::error_already_set();
  m.attr("SealtextError") = errorType;
  // sealtext.SealtextUndigestibleError: a password or stored value that cannot be digested at
  // all, which a login treats as no match.
  static py::handle undigestibleErrorType = PyErr_NewExceptionWithDoc(
      "sealtext.SealtextUndigestibleError",
      "A password that cannot be digested (6: its code-page form has 32,768 bytes or more) or a wrapped "
      "value over the verification's limits (SealtextLimitError): a login treats it as no match.",
      errorType.ptr(), nullptr);
  if (!undigestibleErrorType) throw py::error_already_set();
  m.attr("SealtextUndigestibleError") = undigestibleErrorType;
  // sealtext.SealtextLimitError: a wrapped value asking for more than the verification's limits.
  static py::handle limitErrorType = PyErr_NewExceptionWithDoc(
      "sealtext.SealtextLimitError",
      "A wrapped value that asks for more memory, passes or lanes than the limits of the verification "
      "allow, refused before any of it is taken. .number is 5; .limit is 'memory_kib', 'passes' or "
      "'lanes'; .asked is what the value asks for and .allowed what the limit allows.",
      undigestibleErrorType.ptr(), nullptr);
  if (!limitErrorType) throw py::error_already_set();
  m.attr("SealtextLimitError") = limitErrorType;
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      if (raised) std::rethrow_exception(raised);
    } catch (const desklets::SealtextLimitError& e) {
      py::object error = py::reinterpret_borrow<py::object>(limitErrorType)(e.what());
      error.attr("number") = e.number();
      error.attr("limit") = e.limit();
      error.attr("asked") = e.asked();
      error.attr("allowed") = e.allowed();
      PyErr_SetObject(limitErrorType.ptr(), error.ptr());
    } catch (const desklets::SealtextError& e) {
      // Error 6 is the password's own length: nothing a digest can be made of.
      const py::handle type = e.number() == 6 ? undigestibleErrorType : errorType;
      py::object error = py::reinterpret_borrow<py::object>(type)(e.what());
      error.attr("number") = e.number();
      PyErr_SetObject(type.ptr(), error.ptr());
    }
  });

  // Every argument arrives as an object and is checked here: pybind11's own message for arguments
  // it cannot convert shows their values, and one of them is a password. sealtext/__init__.py
  // gives these functions their defaults and keyword arguments; _sealtext.pyi has the signatures.
  definePositionalOnly<&digest>(m, "digest", "digest(password, codepage, /)");
  definePositionalOnly<&digestMany>(m, "digest_many", "digest_many(passwords, codepage, /)");
  definePositionalOnly<&verify>(m, "verify",
                                "verify(password, stored, codepage, max_memory_kib, max_passes, max_lanes, /)");
  definePositionalOnly<&verifyWrapped>(
      m, "verify_wrapped", "verify_wrapped(password, wrapped, codepage, max_memory_kib, max_passes, max_lanes, /)");
  definePositionalOnly<&wrap>(m, "wrap", "wrap(digest, memory_kib, iterations, parallelism, salt, /)");
  definePositionalOnly<&identify>(m, "identify", "identify(value, /)");
  definePositionalOnly<&parseWrapped>(m, "parse_wrapped", "parse_wrapped(value, /)");
  definePositionalOnly<&readStoredDigests>(m, "read_stored_digests",
                                           "read_stored_digests(data, first_line, file_start, /)");
}
