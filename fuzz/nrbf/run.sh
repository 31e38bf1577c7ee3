#!/usr/bin/env bash
# Builds the save-file reader fuzzer with clang++ (libFuzzer, ASan, UBSan) and runs it for a bounded
# time from the committed seed corpus.
#   run.sh CLANGXX SOURCE_DIR WORK_DIR SECONDS
# Exits 77 (reported as skipped) when clang++ or its libFuzzer runtime is missing.
set -euo pipefail
cxx=$1 src=$2 work=$3 seconds=$4
if [ -z "$cxx" ] || ! command -v "$cxx" >/dev/null 2>&1; then
  echo "clang++ not found: fuzzing skipped"
  exit 77
fi
mkdir -p "$work/corpus"
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$work/probe.cpp"
if ! "$cxx" -fsanitize=fuzzer "$work/probe.cpp" -o "$work/probe" >/dev/null 2>&1; then
  echo "libFuzzer runtime not available for $cxx: fuzzing skipped"
  exit 77
fi
sources=("$src/fuzz/nrbf/NrbfFuzz.cpp" "$src"/src/engine/serial/nrbf/*.cpp)
fuzzer="$work/nrbf_fuzz"
stale=0
[ -x "$fuzzer" ] || stale=1
for f in "${sources[@]}" "$src"/src/engine/serial/nrbf/*.h; do
  [ "$f" -nt "$fuzzer" ] && stale=1
done
if [ "$stale" = 1 ]; then
  echo "building $fuzzer"
  "$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined -I "$src/src" "${sources[@]}" -o "$fuzzer"
fi
# The first directory collects what the run finds; the seeds are only read.
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 -max_len=65536 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "$src/fuzz/nrbf/corpus"
