#!/usr/bin/env python3
"""Draws the figures of the method chapter (docs/method.md) as SVG.

    python3 docs/figures/make_figures.py [FOLDER]

writes union-grid.svg and collapse.svg into FOLDER (default: the folder of
this script). Both figures show the example of the chapter: three input
groups with the lethargy boundaries 0, 1, 2, 3 and two output groups with
0, 1.5, 3, and the input correlation matrix of the ITYP 3 deck of the
covregrid chapter. Python 3 and its standard library only; the output is
the same on every run, so the committed files can be checked against it.
"""
import math
import os
import sys

INPUT = [0.0, 1.0, 2.0, 3.0]     # input lethargy boundaries
OUTPUT = [0.0, 1.5, 3.0]         # output lethargy boundaries
CORR = [[1.0, 0.5, 0.0],         # input correlations (ITYP 3 example)
        [0.5, 1.0, 0.316228],
        [0.0, 0.316228, 1.0]]
E0 = 1.0e7


def union(a, b):
    return sorted(set(a) | set(b))


def group_of(bounds, lo, hi):
    """The group of `bounds` that holds the interval [lo, hi]."""
    for g in range(len(bounds) - 1):
        if bounds[g] <= lo and hi <= bounds[g + 1]:
            return g
    raise ValueError((lo, hi))


def energy_label(u):
    e = E0 / math.exp(u)
    if e >= 1e6:
        return "%.3g MeV" % (e / 1e6)
    return "%.3g keV" % (e / 1e3)


def svg(width, height, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d" font-family="sans-serif" font-size="13">\n'
            '<rect width="100%%" height="100%%" fill="white"/>\n%s</svg>\n'
            % (width, height, width, height, "".join(body)))


def text(x, y, s, anchor="middle", size=13, weight="normal", fill="black"):
    return ('<text x="%.1f" y="%.1f" text-anchor="%s" font-size="%d" '
            'font-weight="%s" fill="%s">%s</text>\n' % (x, y, anchor, size, weight, fill, s))


def line(x1, y1, x2, y2, width=1.0, colour="black", dash=None):
    d = ' stroke-dasharray="%s"' % dash if dash else ""
    return ('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s" '
            'stroke-width="%.1f"%s/>\n' % (x1, y1, x2, y2, colour, width, d))


def union_grid_figure():
    left, scale = 150, 180  # pixels per unit of lethargy
    x = lambda u: left + scale * u
    rows = [("input groups", INPUT, "g"), ("output groups", OUTPUT, "G"),
            ("union groups", union(INPUT, OUTPUT), "u")]
    body = [text(x(1.5), 24, "Lethargy u = ln(10 MeV / E), increasing to the right "
                 "(energy decreasing)", size=14, weight="bold")]
    for u in union(INPUT, OUTPUT):
        body.append(text(x(u), 50, energy_label(u), size=11))
        body.append(line(x(u), 56, x(u), 290, 0.6, "#999999", "3,3"))
    for r, (label, bounds, letter) in enumerate(rows):
        y = 90 + 80 * r
        body.append(text(left - 20, y + 5, label, anchor="end"))
        body.append(line(x(bounds[0]), y, x(bounds[-1]), y, 2.0))
        for u in bounds:
            body.append(line(x(u), y - 12, x(u), y + 12, 2.0))
        for g in range(len(bounds) - 1):
            mid = (bounds[g] + bounds[g + 1]) / 2
            body.append(text(x(mid), y - 18, "%s%d" % (letter, g + 1)))
    grid = union(INPUT, OUTPUT)
    y = 290
    body.append(text(left - 20, y + 5, "IG, output group", anchor="end"))
    for m in range(len(grid) - 1):
        mid = (grid[m] + grid[m + 1]) / 2
        g = group_of(INPUT, grid[m], grid[m + 1]) + 1
        k = group_of(OUTPUT, grid[m], grid[m + 1]) + 1
        w = grid[m + 1] - grid[m]
        body.append(text(x(mid), y, "IG=%d, G%d" % (g, k), size=12))
        body.append(text(x(mid), y + 18, "\u0394u=%g" % w, size=12))
    return svg(760, 330, body)


def colour(c):
    """White at 0, blue at 1 (the figure's correlations are not negative)."""
    t = max(0.0, min(1.0, c))
    r = g = int(round(255 - t * (255 - 70)))
    b = int(round(255 - t * (255 - 180)))
    return "#%02x%02x%02x" % (r, g, b)


def collapse_figure():
    grid = union(INPUT, OUTPUT)
    widths = [grid[m + 1] - grid[m] for m in range(len(grid) - 1)]
    ig = [group_of(INPUT, grid[m], grid[m + 1]) for m in range(len(widths))]
    og = [group_of(OUTPUT, grid[m], grid[m + 1]) for m in range(len(widths))]
    ucor = [[CORR[ig[i]][ig[j]] for j in range(len(widths))] for i in range(len(widths))]
    left, top, scale = 90, 70, 120
    pos = [left + scale * sum(widths[:m]) for m in range(len(widths) + 1)]
    ypos = [top + scale * sum(widths[:m]) for m in range(len(widths) + 1)]
    body = [text(410, 24, "Union-grid correlations UCOR, cells as wide as "
                 "their lethargy widths", size=14, weight="bold"),
            text(left + scale * 1.5, 44, "thick lines: the output groups G1, G2", size=12)]
    for i in range(len(widths)):
        for j in range(len(widths)):
            c = ucor[i][j]
            body.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" '
                        'stroke="#555555" stroke-width="0.6"/>\n'
                        % (pos[j], ypos[i], pos[j + 1] - pos[j], ypos[i + 1] - ypos[i],
                           colour(c)))
            body.append(text((pos[j] + pos[j + 1]) / 2, (ypos[i] + ypos[i + 1]) / 2 + 5,
                             "%.3g" % c, size=12, fill="white" if c > 0.7 else "black"))
    for m in range(len(widths)):
        body.append(text((pos[m] + pos[m + 1]) / 2, top - 8, "u%d" % (m + 1), size=12))
        body.append(text(left - 10, (ypos[m] + ypos[m + 1]) / 2 + 5, "u%d" % (m + 1),
                         anchor="end", size=12))
    for u in OUTPUT:
        body.append(line(left + scale * u, top, left + scale * u, top + scale * 3, 3.0))
        body.append(line(left, top + scale * u, left + scale * 3, top + scale * u, 3.0))
    # The collapse: products of lethargy widths as weights.
    x0 = left + scale * 3 + 50
    body.append(text(x0, top + 10, "NCOR(K,J) = \u03a3 \u0394u(m) \u0394u(n) UCOR(m,n)",
                     anchor="start"))
    body.append(text(x0 + 76, top + 30, "/ \u03a3 \u0394u(m) \u0394u(n)", anchor="start"))
    body.append(text(x0, top + 50, "m in row group K, n in column group J", anchor="start",
                     size=12))
    y = top + 100
    for k in range(len(OUTPUT) - 1):
        for j in range(len(OUTPUT) - 1):
            s = w = 0.0
            for m in range(len(widths)):
                for n in range(len(widths)):
                    if og[m] == k and og[n] == j:
                        s += widths[m] * widths[n] * ucor[m][n]
                        w += widths[m] * widths[n]
            body.append(text(x0, y, "NCOR(%d,%d) = %.4f / %.4f = %.4f" % (k + 1, j + 1, s, w,
                                                                         s / w),
                             anchor="start"))
            y += 24
    body.append(text(x0, y + 16, "The diagonal of G1 is 0.7778, not 1:", anchor="start",
                     size=12))
    body.append(text(x0, y + 34, "u1 and u2 are only 0.5 correlated.", anchor="start",
                     size=12))
    return svg(820, 450, body)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, make in (("union-grid.svg", union_grid_figure), ("collapse.svg", collapse_figure)):
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(make())


if __name__ == "__main__":
    main()
