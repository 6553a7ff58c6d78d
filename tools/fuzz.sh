#!/usr/bin/env bash
# Builds the fuzz target (clang, libFuzzer, AddressSanitizer, UBSan) and runs it from the
# committed seed corpus with the libFuzzer options given, e.g. -runs=20000. New inputs go to
# build/fuzz/work, never into the committed corpus; a finding is saved in build/fuzz/findings
# and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null
mkdir -p build/fuzz/work build/fuzz/findings
exec build/fuzz/tests/fuzz/velkari_fuzz -dict=tests/fuzz/velkari.dict -max_len=8192 \
    -artifact_prefix=build/fuzz/findings/ -print_final_stats=1 "$@" \
    build/fuzz/work tests/fuzz/corpus
