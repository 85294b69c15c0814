#!/bin/sh
# Every CTest name of the build folder $2 (as `$1 -N` lists them) is readable
# and the same in every build: a parameter that the test framework can only
# print as its bytes ("24-byte object <...>", heap addresses among them)
# makes a name that changes with every build and that no -R can select.
set -eu
export LC_ALL=C
names=$("$1" --test-dir "$2" -N | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -z "$names" ]; then
  echo "no tests listed"
  exit 1
fi
bad=$(printf '%s\n' "$names" | grep -E 'byte object|0x[0-9A-Fa-f]{6,}|[^ -~]' || true)
if [ -n "$bad" ]; then
  printf 'test names that show the bytes of their parameter:\n%s\n' "$bad"
  exit 1
fi
