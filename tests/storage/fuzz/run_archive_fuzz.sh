#!/usr/bin/env bash
# Builds the archive fuzz target with clang and runs it for a bounded time
# over the committed corpus. Usage: run_archive_fuzz.sh SOURCE_DIR BUILD_DIR SECONDS
set -euo pipefail
source_dir="$1"
build_dir="$2"
seconds="$3"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is missing: archive fuzzing skipped (tools/packages.txt lists clang and libclang-rt-14-dev)"
  exit 77
fi
cmake -S "$source_dir/tests/storage/fuzz" -B "$build_dir" \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SOURCE_DIR="$source_dir" >/dev/null
cmake --build "$build_dir" -j2
# New inputs go to a scratch folder; the committed corpus is only read.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$build_dir/fuzz_archive_reader" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=1024 -malloc_limit_mb=256 -print_final_stats=1 -artifact_prefix="$build_dir/" \
  "$scratch" "$source_dir/tests/storage/fuzz/corpus"
