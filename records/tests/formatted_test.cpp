/*
 * Checks that formatted puts line ends only between records, and that formatted_field drops the
 * leading blanks of a field but keeps inner ones.
 */
#include "records/formatted.hpp"

#include <gtest/gtest.h>

namespace cov {
namespace {

TEST(Formatted, RecordsJoinedByLineEndsAndBareFields) {
  EXPECT_EQ(formatted(Layout("(1X,F8.3)"), {-0.5}), "   -0.500");
  EXPECT_EQ(formatted(Layout("(I3/I3)"), {1, 22}), "  1\n 22");
  EXPECT_EQ(formatted_field(Layout("(1PE12.3)"), {1.39e-4}), "1.390E-04");
  EXPECT_EQ(formatted_field(Layout("(A8)"), {"MT 2"}), "MT 2");
}

}  // namespace
}  // namespace cov
