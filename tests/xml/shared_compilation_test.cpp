// Compiled schema sets and stylesheets are built once and shared by every thread.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "platform/xml/schema_set.h"
#include "platform/xml/stylesheet.h"
#include "support/test_support.h"

namespace flnx::xml {
namespace {

// Four threads released together each build their own SchemaSet from the same resource ids and
// fetch stylesheet 1025, then validate and transform twenty times; all must succeed and all must
// receive the same Stylesheet instance.
TEST(SharedCompilation, ThreadsRacingToFirstUseGetOneCompiledFormAndTheSameResults) {
  const std::string sample = test::ReadBytes(test::SatDir() + "/samples/cfdi40/cfdi40-pagos20-sealed-unstamped.xml");
  const std::string expected = test::ReadBytes(test::SatDir() + "/samples/cfdi40/cfdi40-pagos20-sealed-unstamped.cadena.txt");
  constexpr int kThreads = 4;
  std::latch start(kThreads);
  std::atomic<int> good{0};
  std::vector<const Stylesheet*> sheets(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Holds each thread until all four arrive, so their first uses race.
      start.arrive_and_wait();
      SchemaSet set;
      set.AddResource(514, "http://www.sat.gob.mx/TimbreFiscalDigital");
      set.AddResource(513, "http://www.sat.gob.mx/cfd/4");
      set.AddResource(549, "http://www.sat.gob.mx/Pagos20");
      std::shared_ptr<const Stylesheet> sheet = Stylesheet::FromResource(1025);
      // Each thread writes only its own slot, read after join.
      sheets[t] = sheet.get();
      Document doc;
      // Returning here leaves good short, so the final count fails.
      if (!doc.LoadBytes(sample)) return;
      bool ok = true;
      for (int i = 0; i < 20; ++i) {
        // Short-circuits: after the first failure the remaining work is skipped.
        ok = ok && set.Validate(doc).Valid() && sheet->TransformToText(doc) == expected;
      }
      if (ok) ++good;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(good.load(), kThreads);
  // One shared compiled stylesheet means every recorded pointer equals the first.
  for (const Stylesheet* s : sheets) EXPECT_EQ(s, sheets.front());
}

}  // namespace
}  // namespace flnx::xml
