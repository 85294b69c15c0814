#!/bin/sh
# Fails when the program ($1) loads a LAPACK or BLAS at run time, or does not
# hold the eigenvalue routine itself.
set -eu
needed=$(readelf -d "$1" | grep '(NEEDED)' || true)
if printf '%s\n' "$needed" | grep -Eiq 'lapack|blas|blis|mkl'; then
  printf 'loads a linear algebra library at run time:\n%s\n' "$needed"
  exit 1
fi
if ! nm "$1" | grep -q ' T dgeev_$'; then
  echo "does not hold dgeev_"
  exit 1
fi
