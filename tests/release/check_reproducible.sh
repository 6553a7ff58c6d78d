#!/usr/bin/env bash
# Builds the product and its package again from scratch in another directory and checks
# that both come out byte for byte the same as the tree's own:
#   check_reproducible.sh SOURCE_DIR TOOLCHAIN_FILE EPOCH SCRATCH_DIR EXE ZIP
set -euo pipefail
source_dir=$1 toolchain=$2 epoch=$3 scratch=$4 exe=$5 zip=$6
rm -rf "$scratch"
cmake -S "$source_dir" -B "$scratch" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DVELKARI_PRODUCT_ONLY=ON \
    -DVELKARI_PACKAGE_EPOCH="$epoch" >/dev/null
cmake --build "$scratch" --target velkari_package -j "$(nproc)" >/dev/null
failures=0
for built in "$exe" "$zip"; do
    again=$scratch/${built##*/}
    if ! cmp "$built" "$again"; then
        failures=$((failures + 1))
    fi
done
if [ "$failures" -eq 0 ]; then
    echo "${exe##*/} and ${zip##*/} rebuilt byte for byte the same"
    rm -rf "$scratch"
fi
exit $((failures != 0))
