// The pieces every generated shim is made of: an error inside an operation becomes a log line
// (or aborts the document) and the fallback result; a handle of the other kind or an unknown one
// never reaches the operation; text conversions at the boundary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "document/cfdi_document.h"
#include "document/document_registry.h"
#include "exports/shim_support.h"

namespace flnx::exports {
namespace {

using timbrado::CfdiDocument;
using timbrado::TimbradoBase;

// Constructs the head in place with brand 2, version "4.0", an empty log path and the given kind,
// then registers it so its handle resolves. The destructor unregisters it before freeing it, so
// the registry never points at a freed head.
struct Registered {
  explicit Registered(std::int32_t kind) {
    head.Construct(2, "4.0", "", kind);
    timbrado::RegisterDocument(&head);
  }
  ~Registered() {
    timbrado::UnregisterDocument(&head);
    head.Free();
  }
  FLNX_HANDLE handle() { return ToHandle(&head); }
  // Drops the trailing newline and returns the text after the last newline that remains; with a
  // single line rfind gives npos, and npos + 1 wraps to 0, so the whole text comes back. The log
  // must not be empty.
  std::string LastLine() const {
    std::string t = head.Log.GetLogText();
    t.pop_back();
    return t.substr(t.rfind('\n') + 1);
  }
  TimbradoBase head;
};

TEST(ShimSupport, ErrorsBecomeALogLineAndTheFallback) {
  Registered doc(1);
  // In Log mode the thrown message becomes an Error line tagged with the operation name, the
  // fallback -7 is returned, and the document stays usable.
  const std::int32_t r = InDocument<TimbradoBase>(
      doc.handle(), "Operacion", ErrorMode::Log, [] { return std::int32_t(-7); },
      [](TimbradoBase&) -> std::int32_t { throw std::runtime_error("fallo del DOM"); });
  EXPECT_EQ(r, -7);
  EXPECT_EQ(doc.LastLine(), "|*|Error|(Operacion) fallo del DOM|*|");
  EXPECT_FALSE(doc.head.State.Aborted);

  // In Abort mode a throw that is not a std::exception still aborts, with "unknown error" as its
  // text.
  InDocument<TimbradoBase>(doc.handle(), "Builder", ErrorMode::Abort, [] {},
                           [](TimbradoBase&) { throw 42; });
  EXPECT_TRUE(doc.head.State.Aborted);
  EXPECT_EQ(doc.head.State.AbortText, "(Builder) Operacion descartada. unknown error");
}

TEST(ShimSupport, UnknownAndOtherKindHandlesNeverReachTheOperation) {
  Registered ret(2);
  bool ran = false;
  auto body = [&ran](CfdiDocument&) { ran = true; };
  InDocument<CfdiDocument>(nullptr, "Op", ErrorMode::Log, [] {}, body);
  // A live int that was never registered, so the registry lookup fails and the body never runs.
  auto stale = std::make_unique<int>(0);
  InDocument<CfdiDocument>(reinterpret_cast<FLNX_HANDLE>(stale.get()), "Op", ErrorMode::Log, [] {}, body);
  EXPECT_FALSE(ran);
  // A kind-2 head given to a CfdiDocument body is turned away with a log line.
  InDocument<CfdiDocument>(ret.handle(), "SetComprobanteFecha", ErrorMode::Log, [] {}, body);
  EXPECT_FALSE(ran);
  EXPECT_EQ(ret.LastLine(),
            "|*|Error|(SetComprobanteFecha) Operacion descartada. El handle es de otro tipo de "
            "documento|*|");
  InDocument<TimbradoBase>(ret.handle(), "Op", ErrorMode::Log, [] {},
                           [&ran](TimbradoBase&) { ran = true; });
  EXPECT_TRUE(ran) << "exports of the head take either kind";
}

TEST(ShimSupport, TextsAtTheBoundary) {
  EXPECT_EQ(FromAnsi(nullptr), "");
  EXPECT_EQ(FromWide(nullptr), "");
  // The narrow side uses a single-byte code page in which 0xF1 is ñ and 0x80 is €.
  EXPECT_EQ(FromAnsi("Pe\xF1" "a \x80"), "Peña €");
  EXPECT_EQ(FromWide(u"Peña €"), "Peña €");
  char* narrow = AnsiHeapCopy("Peña €");
  char16_t* wide = WideHeapCopy("Peña €");
  EXPECT_STREQ(narrow, "Pe\xF1" "a \x80");
  EXPECT_EQ(std::u16string(wide), u"Peña €");
  std::free(narrow);
  std::free(wide);
  // The fallback result 5 comes back when the body throws bad_alloc.
  EXPECT_EQ(Guard([] { return 5; }, []() -> int { throw std::bad_alloc(); }), 5);
}

}  // namespace
}  // namespace flnx::exports
