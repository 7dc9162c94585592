// Sealtext.MD5 as a host reaches it: the shared library loaded, the class created by ProgID or
// CLSID, GetSealtext dispatched by name or DISPID with tagged values.
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/library.h"
#include "platform/tests/error_of.h"

namespace {

using platform::InvokeKind;
using platform::Variant;

// The `DISPID` recorded for `GetSealtext`; the next number up is rejected as unknown in
// `ArgumentsAndErrors`.
constexpr std::int32_t kDispidGetSealtext = 0x60030000;

class SealtextLibraryTest : public ::testing::Test {
 protected:
  // Members initialize in declaration order, so `library_` is loaded before `md5_` is created from
  // it. Each test gets a fresh library handle and object.
  std::shared_ptr<platform::Library> library_ = platform::Library::Load(SEALTEXT_PATH);
  std::shared_ptr<platform::Object> md5_ = library_->CreateObject("Sealtext.MD5");
};

TEST_F(SealtextLibraryTest, ClassIdentity) {
  const platform::ComponentLibrary& components = library_->Components();
  EXPECT_EQ(components.typeLib.name, "Sealtext");
  EXPECT_EQ(components.typeLib.libid, "{B9881122-E59E-4BD3-BF27-5B6E15799036}");
  EXPECT_EQ(components.typeLib.majorVersion, 6);
  EXPECT_EQ(components.typeLib.minorVersion, 0);
  EXPECT_EQ(components.typeLib.lcid, 0x409u);
  // The library exposes exactly one class, so `md5_->Class()` is checked as the only one.
  ASSERT_EQ(components.classes.size(), 1u);

  const platform::ClassInfo& cls = md5_->Class();
  EXPECT_EQ(cls.name, "MD5");
  EXPECT_EQ(cls.clsid, "{BE82C333-845D-4145-8BE0-46E5419BEDAC}");
  EXPECT_EQ(cls.progId, "Sealtext.MD5");
  EXPECT_FALSE(cls.isControl);
  EXPECT_EQ(cls.eventInterface, nullptr);
  EXPECT_EQ(cls.threading, platform::Threading::Apartment);

  const platform::InterfaceInfo& iface = cls.defaultInterface;
  EXPECT_EQ(iface.name, "_MD5");
  EXPECT_EQ(iface.iid, "{43F29472-4AF8-4193-A04E-D5C5D2E2524F}");
  EXPECT_EQ(iface.flags, platform::kInterfaceDual | platform::kInterfaceHidden | platform::kInterfaceNonExtensible |
                             platform::kInterfaceAutomation);
  ASSERT_EQ(iface.members.size(), 1u);
  EXPECT_EQ(iface.members[0].name, "GetSealtext");
  EXPECT_EQ(iface.members[0].dispid, kDispidGetSealtext);
  EXPECT_EQ(iface.members[0].kind, platform::MemberKind::Method);
}

TEST_F(SealtextLibraryTest, GetSealtextByNameAndByDispid) {
  const Variant password = Variant::String(u"abc");
  // The digest is written in upper-case hexadecimal, unlike the RFC's lower case.
  const std::u16string expected = u"4EB101D94431F242BD9982E1B93A12F7";
  EXPECT_EQ(md5_->Call("GetSealtext", std::span(&password, 1)).AsString(), expected);
  // Name lookup ignores case, so the lower-case spelling reaches the same method.
  EXPECT_EQ(md5_->Call("getsealtext", std::span(&password, 1)).AsString(), expected) << "names ignore case";
  EXPECT_EQ(md5_->Invoke(kDispidGetSealtext, InvokeKind::Method, std::span(&password, 1)).AsString(), expected);
  EXPECT_EQ(library_->CreateObject("{BE82C333-845D-4145-8BE0-46E5419BEDAC}")
                ->Call("GetSealtext", std::span(&password, 1))
                .AsString(),
            expected)
      << "created by CLSID";
  // The calls leave the argument variant unchanged.
  EXPECT_EQ(password.AsString(), u"abc");
}

TEST_F(SealtextLibraryTest, ArgumentsAndErrors) {
  // Three argument forms must all give this digest of the empty text: an empty string, a missing
  // argument and an empty variant.
  const std::u16string emptyDigest = u"A529B29E7573A3E8263C787914E81A8A";
  struct Row {
    const char* name;
    std::vector<Variant> args;
    std::int32_t error;
    std::u16string result;
  };
  // A number argument is hashed as its text. Argument counts other than one are refused with
  // `kInvalidCall`, and 32,768 characters are refused with `kOverflow`.
  const Row rows[] = {
      {"empty text", {Variant::String(u"")}, 0, emptyDigest},
      {"omitted argument is the empty text", {Variant::Missing()}, 0, emptyDigest},
      {"empty value is the empty text", {Variant()}, 0, emptyDigest},
      {"number converts to its text", {Variant::Long(123)}, 0, u"B7A159508D87EB11547CD0F73D540238"},
      {"no argument", {}, platform::kInvalidCall, u""},
      {"two arguments", {Variant::String(u"a"), Variant::String(u"b")}, platform::kInvalidCall, u""},
      {"32,768 bytes", {Variant::String(std::u16string(32768, u'a'))}, platform::kOverflow, u""},
  };
  for (const Row& row : rows) {
    Variant result;
    EXPECT_EQ(platform::ErrorOf([&] { result = md5_->Call("GetSealtext", row.args); }), row.error) << row.name;
    if (row.error == 0) {
      EXPECT_EQ(result.AsString(), row.result) << row.name;
    }
  }
  // `GetSealtext` is a method, so reading it as a property is not supported; unknown `DISPID`s and
  // names give the same error.
  EXPECT_EQ(platform::ErrorOf([&] { md5_->Get("GetSealtext"); }), platform::kNotSupported) << "not a property";
  EXPECT_EQ(platform::ErrorOf([&] { md5_->Invoke(kDispidGetSealtext + 1, InvokeKind::Method, {}); }),
            platform::kNotSupported)
      << "unknown DISPID";
  EXPECT_EQ(platform::ErrorOf([&] { md5_->Call("Digest", {}); }), platform::kNotSupported) << "unknown name";
}

}  // namespace
