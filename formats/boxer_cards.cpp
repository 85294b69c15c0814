/*
 * Reads and writes header cards through one shared layout, so both directions agree on the
 * columns, and turns a code from such a card into the layout text of its value or control lines.
 */
#include "formats/boxer_cards.hpp"

#include <array>

namespace cov::formats {

namespace {

const Layout& header_layout() {
  static const Layout kHeader("(I1,A3,8A4,2(I5,I4),2(I4,I3),3I4)");
  return kHeader;
}

// Control-line layouts (codes 1 to 6) and value-line layouts (codes 7 to 14),
// each a 12-character text.
constexpr std::array<LayoutLiteral, 14> kLayouts = {
    "(80I1)      ", "(40I2)      ", "(26I3)      ", "(20I4)      ", "(16I5)      ",
    "(13I6)      ", "(11F7.4)    ", "(10F8.5)    ", "(1P8E9.2)   ", "(1P8E10.3)  ",
    "(1P7E11.4)  ", "(1P6E12.5)  ", "(1P6E13.6)  ", "(1P5E14.7)  ",
};

}  // namespace

bool read_boxer_header(TextIn& file, BoxerHeader& h) {
  // At the end of the file h keeps its earlier contents.
  if (file.at_end()) return false;
  std::string head(3, ' ');
  std::string rest(32, ' ');
  read(file, header_layout(),
       {h.ITYPE, head, In::pieces(rest, 4), h.MAT, h.MT, h.MAT1, h.MT1, h.NVAL, h.NVF, h.NCTL,
        h.NCF, h.LCONT, h.NROW, h.NCOL});
  h.label = head + rest;
  return true;
}

void write_boxer_header(TextOut& out, const BoxerHeader& h) {
  std::string label = h.label;
  // Guarantees 3 + 8 * 4 = 35 characters, so both substr calls below stay in range even for an
  // empty label.
  label.resize(35, ' ');
  const std::string_view l = label;
  write(out, header_layout(),
        {h.ITYPE, l.substr(0, 3), Out::pieces(l.substr(3, 32), 4), h.MAT, h.MT, h.MAT1, h.MT1,
         h.NVAL, h.NVF, h.NCTL, h.NCF, h.LCONT, h.NROW, h.NCOL});
}

LayoutLiteral boxer_layout_literal(int code) {
  // Code 7 takes entry 6, (11F7.4); code 0 wraps to a huge index, so at() throws for it as for 15.
  return kLayouts.at(static_cast<std::size_t>(code - 1));
}

std::string_view boxer_layout_text(int code) { return boxer_layout_literal(code).text(); }

}  // namespace cov::formats
