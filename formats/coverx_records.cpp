/*
 * Builds each record layout from its format string on the first call and hands out the same object
 * by reference from then on.
 */
#include "formats/coverx_records.hpp"

namespace cov::formats::coverx {

const Layout& identification_layout() {
  static const Layout kLayout("(A11,A6,1X,A12,1X,I6)");
  return kLayout;
}

const Layout& sizes_layout() {
  static const Layout kLayout("(A4,7I6)");
  return kLayout;
}

const Layout& words_layout() {
  static const Layout kLayout("(A4,1X,11A6/(12A6))");
  return kLayout;
}

// The bracketed group repeats: 13 values take lines of 5, 6 and 2.
const Layout& reals_layout() {
  static const Layout kLayout("(A4,5E12.4/(6E12.4))");
  return kLayout;
}

const Layout& integers_layout() {
  static const Layout kLayout("(A4,11I6/(12I6))");
  return kLayout;
}

const Layout& matrix_id_layout() {
  static const Layout kLayout("(A4,5I6)");
  return kLayout;
}

}  // namespace cov::formats::coverx
