/*
 * Checks the lead-byte query and the upper-casing of the host layer. QueryDbcsVectors reads the
 * process-wide LC_CTYPE, so tests that need a given locale hold a guard object that restores the
 * old one at scope end. The upper-casing test writes its lead-byte ranges straight into the run's
 * settings and so needs no double-byte locale.
 */
#include "engine/host.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "engine/test_support.h"
#include "engine/text.h"

namespace scrivel {
namespace {

// Switches LC_CTYPE for one test and restores it afterwards.
class CtypeLocale {
 public:
  // The name is copied into a string before the switch, because a later setlocale call may
  // overwrite the storage the returned pointer refers to.
  explicit CtypeLocale(const char* name) : saved_(setlocale(LC_CTYPE, nullptr)) {
    ok_ = setlocale(LC_CTYPE, name) != nullptr;
  }
  ~CtypeLocale() { setlocale(LC_CTYPE, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_;
};

TEST(LeadByteQuery, SingleByteLocalesGiveAnEmptyTable) {
  for (const char* name : {"C", "C.UTF-8"}) {
    CtypeLocale locale(name);
    if (!locale.ok()) continue;
    unsigned char vectors[200];
    // A nonzero fill, so the zeros checked below can only come from the query.
    memset(vectors, 0x55, sizeof vectors);
    EXPECT_EQ(QueryDbcsVectors(CountryCode{}, vectors, sizeof vectors), 0) << name;
    EXPECT_EQ(vectors[0], 0) << name;
    EXPECT_EQ(vectors[1], 0) << name;
  }
}

TEST(LeadByteQuery, ShiftJisGivesItsTwoLeadRanges) {
  // Built into the build tree by the test set-up; LOCPATH points there.
  CtypeLocale locale("ja_JP.SJIS");
  ASSERT_TRUE(locale.ok()) << "the ja_JP.SJIS test locale is missing (LOCPATH)";
  unsigned char vectors[200];
  memset(vectors, 0x55, sizeof vectors);
  ASSERT_EQ(QueryDbcsVectors(CountryCode{}, vectors, sizeof vectors), 0);
  // Inclusive first and last pairs, closed by a zero pair: 0xA0 is no lead byte, so the first
  // range ends at 0x9F.
  const unsigned char want[] = {0x81, 0x9F, 0xE0, 0xEA, 0, 0};
  EXPECT_EQ(std::string(vectors, vectors + 6), std::string(want, want + 6));
}

TEST(LeadByteQuery, OtherCountriesAreNotOffered) {
  unsigned char vectors[2] = {7, 7};
  EXPECT_NE(QueryDbcsVectors(CountryCode{81, 932}, vectors, 2), 0);
  EXPECT_EQ(vectors[0], 7) << "a failed query leaves the table alone";
}

TEST(HostUpperCase, UpperCasesSingleByteUnitsOnly) {
  CapturedRun run;
  // Split literal: in one piece, the hex escape would take in the following "a" as a digit.
  std::string plain = "abc-Xyz\x82" "a";
  HostUpperCase(run, plain);
  EXPECT_EQ(plain, "ABC-XYZ\x82" "A") << "empty table: every byte is a unit";

  const unsigned char table[] = {0x81, 0x9F, 0, 0};
  memcpy(run.settings.vectors, table, sizeof table);
  std::string text = "ab\x82" "ac\x82";
  HostUpperCase(run, text);
  EXPECT_EQ(text, "AB\x82" "aC\x82") << "the trail byte a stays; a lead byte at the end is kept";

  // Only the current country and code page have a mapping on this host.
  run.settings.ctry_code = CountryCode{81, 932};
  std::string other = "abc";
  HostUpperCase(run, other);
  EXPECT_EQ(other, "abc");
  EXPECT_EQ(HostUpperCaseFirst(run, "abc"), 'a');
}

}  // namespace
}  // namespace scrivel
