"""Whether two runs of covtool wrote the same pictures: same_pictures.py A B.

A and B are folders. Every file of either must be in both. PNG files are the
same when they decode to the same pixels (their compression may differ);
HTML and SVG files when they are the same text once every embedded PNG
image is replaced by its pixels and cairo's image and surface numbers
("image5", "surface14", counted across a process) by their order in each
picture (the identifiers' prefix);
any other file byte for byte. The generator line of a report (the source
revision) is left out. Prints what differs; the status is 1 when anything
does, 0 otherwise.
"""
import base64
import hashlib
import io
import os
import re
import sys

import numpy as np
from PIL import Image

IMAGE = re.compile(r"data:image/png;base64,([A-Za-z0-9+/=\s]+)")
NUMBERED = re.compile(r"\b([A-Za-z0-9-]*?)(image|surface)\d+\b")
GENERATOR = re.compile(r'<meta name="generator" content="[^"]*">')


def pixels(png):
    image = np.asarray(Image.open(io.BytesIO(png)).convert("RGB"))
    return "%dx%d:%s" % (image.shape[1], image.shape[0], hashlib.sha1(image.tobytes()).hexdigest())


def page_text(text):
    text = GENERATOR.sub("", text)
    text = IMAGE.sub(lambda m: "PNG(" + pixels(base64.b64decode(m.group(1))) + ")", text)
    seen, counts = {}, {}

    def ordinal(m):
        key, family = m.group(0), m.group(1) + m.group(2)
        if key not in seen:
            counts[family] = counts.get(family, 0) + 1
            seen[key] = "%s#%d" % (family, counts[family])
        return seen[key]

    return NUMBERED.sub(ordinal, text)


def same(a, b):
    if a.endswith(".png"):
        return pixels(open(a, "rb").read()) == pixels(open(b, "rb").read())
    if a.endswith(".html") or a.endswith(".svg"):
        return page_text(open(a).read()) == page_text(open(b).read())
    return open(a, "rb").read() == open(b, "rb").read()


def main():
    first, second = sys.argv[1:3]
    names = set(os.listdir(first)) | set(os.listdir(second))
    status = 0
    for name in sorted(names):
        a, b = os.path.join(first, name), os.path.join(second, name)
        if not (os.path.isfile(a) and os.path.isfile(b)):
            print("%s: only in one of the runs" % name)
            status = 1
        elif not same(a, b):
            print("%s: differs" % name)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
