#!/usr/bin/env python3
"""Writes the three covariance files of this folder from one table of data.

    cd examples/files && python3 make_files.py

The data: material MAT 2631 (Fe-56) on six groups, the relative standard
deviations of the reactions MT 1, 2 and 102, and four relative covariance
matrices: the self-covariances of MT 1, 2 and 102 and the cross-covariance of
MT 1 (rows) with MT 2 (columns). Every number is a short decimal (at most four
significant digits), so that the BOXER value layout (1P8E10.3), the COVERX
layout E12.4 and the 4-byte reals of the binary form hold the same 4-byte
value; the script checks that before it writes anything.

    fe56-6g.boxer       BOXER text: the boundary box, one standard-deviation
                        box per reaction, one box per matrix (the MT 2
                        self-covariance in two boxes, the second a
                        continuation box), the end card
    fe56-6g.coverx      COVERX text: records 0V 1D 2D 3D 4D 5D, one 6D per
                        pair, 7D 8D 9D per matrix (the MT 2 self-covariance
                        in two blocks)
    fe56-6g.coverx.bin  COVERX binary: the same records, each one sequential
                        binary record (4-byte little-endian length, payload,
                        the length again)

The fields are written here straight from the record layouts, not with the
programs' layout engine, so the files also check that engine from outside.
Only the standard library is used; the output does not depend on the
platform.
"""

import os
import struct
from decimal import Decimal
from fractions import Fraction

MAT = 2631
NG = 6

# Group boundaries in eV, group 1 the highest energy.
BOUNDARIES = ["2.0E+07", "1.0E+07", "1.0E+06", "1.0E+05", "1.0E+03", "1.0E+01", "1.0E-05"]

REACTIONS = [1, 2, 102]

# Relative standard deviations (fractions), groups 1 to 6.
DEVIATIONS = {
    1: ["0.05", "0.03", "0.02", "0.02", "0.01", "0.01"],
    2: ["0.08", "0.05", "0.04", "0.03", "0.02", "0.02"],
    102: ["0.25", "0.20", "0.15", "0.10", "0.05", "0.03"],
}

# The first half of each COVERX 6D record, which the readers skip: group
# cross sections in barns.
CROSS_SECTIONS = {
    1: ["2.5", "3.1", "3.9", "6.2", "11.5", "12.8"],
    2: ["1.2", "2.6", "3.7", "6.1", "11.4", "12.3"],
    102: ["0.001", "0.002", "0.004", "0.03", "0.1", "0.5"],
}


def correlation(mt, mt1, i, j):
    """Correlation of group i of mt with group j of mt1 (groups from 1)."""
    d = abs(i - j)
    if (mt, mt1) == (1, 1):
        return ["1", "0.5", "0.2", "0.1", "0.1", "0.1"][d]
    if (mt, mt1) == (2, 2):
        return ["1", "0.6", "0", "0", "0", "0"][d]
    if (mt, mt1) == (102, 102):
        return "1" if d == 0 else "0"
    if (mt, mt1) == (1, 2):
        # The lowest group of MT 2 is not correlated with MT 1.
        if j == 6:
            return "0"
        return ["0.3", "0.1", "0", "0", "0", "0"][d]
    raise ValueError((mt, mt1))


MATRICES = [(1, 1), (1, 2), (2, 2), (102, 102)]


def covariance(mt, mt1):
    """COV[i][j] (from 0), i the group of mt, j of mt1: correlation times the
    two standard deviations, exactly."""
    return [
        [
            Decimal(correlation(mt, mt1, i + 1, j + 1))
            * Decimal(DEVIATIONS[mt][i])
            * Decimal(DEVIATIONS[mt1][j])
            for j in range(NG)
        ]
        for i in range(NG)
    ]


# ---------------------------------------------------------------------------
# Numbers

def f32_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def f32_of_bits(b):
    return struct.unpack("<f", struct.pack("<I", b))[0]


def check_one_real(value):
    """The 4-byte real nearest to the decimal is the one struct writes (no
    double rounding on the way through the 8-byte float)."""
    exact = Fraction(value)
    if exact == 0:
        return
    b = f32_bits(float(value))
    got = Fraction(f32_of_bits(b))
    for n in (b - 1, b + 1):
        other = Fraction(f32_of_bits(n))
        assert abs(other - exact) > abs(got - exact), value


def significant_digits(value):
    if value == 0:
        return 0
    return len(value.normalize().as_tuple().digits)


def check_data():
    values = [Decimal(v) for v in BOUNDARIES + EXTRA]
    for mt in REACTIONS:
        values += [Decimal(v) for v in DEVIATIONS[mt]]
        values += [Decimal(v) for v in CROSS_SECTIONS[mt]]
    for mt, mt1 in MATRICES:
        for row in covariance(mt, mt1):
            values += row
    for v in values:
        assert significant_digits(v) <= 4, v
        check_one_real(v)


def E(value, w, d, scale):
    """Ew.d (scale factor 0: significand 0.ddd) or 1PEw.d (scale factor 1:
    significand d.ddd) of a short decimal, which is written exactly."""
    v = Decimal(value)
    if v == 0:
        field = "0." + "0" * d + "E+00"
    else:
        e = v.adjusted() + 1 - scale  # |v| = m * 10**e
        m = abs(v).scaleb(-e).quantize(Decimal(1).scaleb(-d))
        assert m.scaleb(e) == abs(v), value  # nothing is rounded
        sign = "-" if v < 0 else ""
        field = f"{sign}{m:f}E{'-' if e < 0 else '+'}{abs(e):02d}"
    assert len(field) <= w, (value, field)
    return field.rjust(w)


def I(value, w):
    field = str(value)
    assert len(field) <= w
    return field.rjust(w)


def A(text, w):
    assert len(text) <= w, text
    return text.rjust(w)


def in_lines(fields, first, rest):
    """Fields of a layout (first fields on its first line)/(rest per line)."""
    lines = ["".join(fields[:first])]
    tail = fields[first:]
    if not tail and len(fields) == first:
        # The items end exactly at the slash: it is still written.
        lines.append("")
    while tail:
        lines.append("".join(tail[:rest]))
        tail = tail[rest:]
    return lines


def by_lines(fields, per_line):
    """Fields of a layout that holds per_line fields and is used again."""
    return ["".join(fields[k:k + per_line]) for k in range(0, len(fields), per_line)]


# ---------------------------------------------------------------------------
# BOXER

VALUE_LAYOUT = 10      # (1P8E10.3)
CONTROL_LAYOUT = 3     # (26I3)
LABEL = "   FE-56 EXAMPLE"


def boxer_header(itype, label, mt, mat1, mt1, nval, nctl, lcont, nrow, ncol):
    # (I1,A3,8A4,2(I5,I4),2(I4,I3),3I4)
    assert len(label) <= 35, label
    label = label.ljust(35)
    card = (I(itype, 1) + label + I(MAT, 5) + I(mt, 4) + I(mat1, 5) + I(mt1, 4)
            + I(nval, 4) + I(VALUE_LAYOUT, 3) + I(nctl, 4) + I(CONTROL_LAYOUT, 3)
            + I(lcont, 4) + I(nrow, 4) + I(ncol, 4))
    assert len(card) == 80
    return card


def encode(target, rows, first_row, symmetric):
    """Value list and control words for rows `rows` (from 1) of the file-order
    matrix `target` (a list of rows), in a box whose first row is first_row.

    Positive words copy the element above (zeros in the first row of the
    box); negative words put one value into a run of equal elements. Where
    both would do, the positive word is used: it takes no value."""
    ncol = len(target[0])
    sequence = []
    for j in rows:
        for i in range(j if symmetric else 1, ncol + 1):
            sequence.append((j, i))

    def value(j, i):
        return target[j - 1][i - 1]

    def above(j, i):
        return Decimal(0) if j <= first_row else value(j - 1, i)

    values, words = [], []
    k = 0
    while k < len(sequence):
        positive = 0
        while k + positive < len(sequence) and value(*sequence[k + positive]) == above(*sequence[k + positive]):
            positive += 1
        negative = 1
        while k + negative < len(sequence) and value(*sequence[k + negative]) == value(*sequence[k]):
            negative += 1
        if positive >= negative:
            words.append(positive)
            k += positive
        else:
            values.append(value(*sequence[k]))
            words.append(-negative)
            k += negative
    return values, words


def boxer_box(itype, label, mt, mat1, mt1, target, nrow, ncol, parts):
    """The cards of one matrix or vector, in as many boxes as `parts` (row
    ranges) gives."""
    symmetric = ncol == 0
    cards = []
    decoded = {}
    for n, rows in enumerate(parts):
        values, words = encode(target, rows, rows[0], symmetric)
        lcont = 0 if n == len(parts) - 1 else 1
        decoded = decode(decoded, values, words, rows[0], nrow, ncol)
        cards.append(boxer_header(itype, label, mt, mat1, mt1, len(values), len(words), lcont,
                                  nrow, ncol))
        cards += by_lines([E(v, 10, 3, 1) for v in values], 8)
        cards += by_lines([I(w, 3) for w in words], 26)
    c = nrow if symmetric else ncol
    assert len(decoded) == nrow * c
    assert all(decoded[(j, i)] == target[j - 1][i - 1] for (j, i) in decoded), label
    return cards


def decode(decoded, values, words, first_row, nrow, ncol):
    """The control words read back as the format says, continuing `decoded`
    (element (row, column) from 1 to its value) from its last complete row."""
    symmetric = ncol == 0
    c = nrow if symmetric else ncol
    j, i = first_row - 1, c
    values = iter(values)
    for n in words:
        assert n != 0
        value = next(values) if n < 0 else None
        for _ in range(abs(n)):
            i += 1
            if i > c:
                j += 1
                assert j <= nrow
                i = j if symmetric else 1
            v = value if n < 0 else (Decimal(0) if j <= first_row else decoded[(j - 1, i)])
            decoded[(j, i)] = v
            if symmetric:
                decoded[(i, j)] = v
    assert i == c
    return decoded


def reversed_vector(v):
    return [[Decimal(x)] for x in reversed(v)]


def reversed_matrix(cov):
    """File order: both group indices run from the lowest energy up."""
    return [[cov[NG - 1 - r][NG - 1 - c] for c in range(NG)] for r in range(NG)]


def boxer_file():
    cards = []
    cards += boxer_box(0, LABEL + " BOUNDARIES (EV)", 0, 0, 0, reversed_vector(BOUNDARIES),
                       NG + 1, 1, [range(1, NG + 2)])
    for mt in REACTIONS:
        cards += boxer_box(2, LABEL + f" STD. DEV. MT{mt:4d}", mt, 0, 0,
                           reversed_vector(DEVIATIONS[mt]), NG, 1, [range(1, NG + 1)])
    for mt, mt1 in MATRICES:
        target = reversed_matrix(covariance(mt, mt1))
        label = LABEL + f" COV. MT{mt:4d}/{mt1:3d}"
        if mt == mt1:
            # Upper triangles; the MT 2 matrix goes on in a continuation box.
            parts = [range(1, 4), range(4, 7)] if mt == 2 else [range(1, NG + 1)]
            cards += boxer_box(3, label, mt, MAT, mt1, target, NG, 0, parts)
        else:
            cards += boxer_box(3, label, mt, MAT, mt1, target, NG, NG, [range(1, NG + 1)])
    cards.append("9" + "END OF DATA".ljust(35) + I(0, 5) + I(0, 4) + I(0, 5) + I(0, 4)
                 + I(0, 4) + I(0, 3) + I(0, 4) + I(0, 3) + I(0, 4) + I(0, 4) + I(0, 4))
    return cards


# ---------------------------------------------------------------------------
# COVERX

HNAME = "FE56EX"
HUSE = "COVREGRID EX"
IVERS = 1
WORDS = "FE-56, 6 GROUPS: MT 1, 2, 102 AND MT 1/MT 2. COVREGRID EXAMPLE"
EXTRA = ["1.0", "0.5", "0.25", "0.125", "0.0625"]  # 4D: read and not used


def description_words():
    text = WORDS.ljust(66)
    assert len(text) == 66
    return [text[k:k + 6] for k in range(0, 66, 6)]


def bands(mt, mt1):
    """B(g), D(g), the values of the bands (column by column) and the blocks."""
    cov = covariance(mt, mt1)
    B, Dg, values = [], [], []
    for g in range(1, NG + 1):
        rows = [r for r in range(1, NG + 1) if cov[r - 1][g - 1] != 0]
        if not rows:
            B.append(0)
            Dg.append(0)
            continue
        top, bottom = rows[0], rows[-1]
        B.append(bottom - top + 1)
        Dg.append(g - top + 1)
        values += [cov[r - 1][g - 1] for r in range(top, bottom + 1)]
    blocks = [2, 4] if (mt, mt1) == (2, 2) else [NG]
    return B, Dg, values, blocks


def block_values(B, values, blocks):
    out, k, g = [], 0, 0
    for L in blocks:
        kmax = sum(B[g:g + L])
        out.append(values[k:k + kmax])
        k += kmax
        g += L
    return out


def reals_fields(label, values):
    return [label] + [E(v, 12, 4, 0) for v in values]


def ints_fields(label, values):
    return [label] + [I(v, 6) for v in values]


def pairs():
    return [(MAT, mt, 0) for mt in REACTIONS]


def sizes():
    return [NG, NG, len(EXTRA) - 1, 0, len(pairs()), len(MATRICES), len(description_words())]


def coverx_text():
    lines = []
    lines.append(A(" 0V COVERX ", 11) + A(HNAME, 6) + " " + A(HUSE, 12) + " " + I(IVERS, 6))
    lines.append("".join(ints_fields(" 1D ", sizes())))
    words = description_words()
    lines += in_lines([" 2D ", " "] + [A(w, 6) for w in words], 2 + 11, 12)
    lines += in_lines(reals_fields(" 3D ", BOUNDARIES), 1 + 5, 6)
    lines += in_lines(reals_fields(" 4D ", EXTRA), 1 + 5, 6)
    lines += in_lines(ints_fields(" 5D ", [x for p in pairs() for x in p]), 1 + 11, 12)
    for mt in REACTIONS:
        lines += in_lines(reals_fields(" 6D ", CROSS_SECTIONS[mt] + DEVIATIONS[mt]), 1 + 5, 6)
    for mt, mt1 in MATRICES:
        B, Dg, values, blocks = bands(mt, mt1)
        lines.append("".join(ints_fields(" 7D ", [MAT, mt, MAT, mt1, len(blocks)])))
        band_words = [x for g in range(NG) for x in (B[g], Dg[g])] + blocks
        lines += in_lines(ints_fields(" 8D ", band_words), 1 + 11, 12)
        for block in block_values(B, values, blocks):
            lines += in_lines(reals_fields(" 9D ", block), 1 + 5, 6)
    return lines


def record(payload):
    n = struct.pack("<i", len(payload))
    return n + payload + n


def chars(text):
    return text.encode("ascii")


def ints(values):
    return b"".join(struct.pack("<i", v) for v in values)


def reals(values):
    return b"".join(struct.pack("<f", float(Decimal(v))) for v in values)


def coverx_binary():
    out = []
    out.append(record(chars(" 0V COVERX ") + chars(HNAME) + chars(HUSE) + ints([IVERS])))
    out.append(record(chars(" 1D ") + ints(sizes())))
    out.append(record(chars(" 2D ") + chars("".join(description_words()))))
    out.append(record(chars(" 3D ") + reals(BOUNDARIES)))
    out.append(record(chars(" 4D ") + reals(EXTRA)))
    out.append(record(chars(" 5D ") + ints([x for p in pairs() for x in p])))
    for mt in REACTIONS:
        out.append(record(chars(" 6D ") + reals(CROSS_SECTIONS[mt] + DEVIATIONS[mt])))
    for mt, mt1 in MATRICES:
        B, Dg, values, blocks = bands(mt, mt1)
        out.append(record(chars(" 7D ") + ints([MAT, mt, MAT, mt1, len(blocks)])))
        band_words = [x for g in range(NG) for x in (B[g], Dg[g])] + blocks
        out.append(record(chars(" 8D ") + ints(band_words)))
        for block in block_values(B, values, blocks):
            out.append(record(chars(" 9D ") + reals(block)))
    return b"".join(out)


def main():
    check_data()
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "fe56-6g.boxer"), "w", newline="\n") as f:
        f.write("".join(card + "\n" for card in boxer_file()))
    with open(os.path.join(here, "fe56-6g.coverx"), "w", newline="\n") as f:
        f.write("".join(line + "\n" for line in coverx_text()))
    with open(os.path.join(here, "fe56-6g.coverx.bin"), "wb") as f:
        f.write(coverx_binary())


if __name__ == "__main__":
    main()
