#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang 16 in build-fuzz/ and runs each one for a
# while on a copy of its corpus. Not part of ./test.sh.
#   scripts/fuzz.sh [SECONDS_EACH] [HARNESS...]   (default 180 seconds, every harness)
# A crash leaves its input in build-fuzz/artifacts/ and ends the script with a failure.
source "$(dirname "$0")/common.sh"
corvex_install_packages
corvex_install_packages "$CORVEX_ROOT/scripts/fuzz-packages.txt"

seconds=${1:-180}
shift || true
harnesses=("$@")
((${#harnesses[@]} > 0)) || harnesses=(csv_reader kdx_file translation date_number workbook_reader html_table)

dir="$CORVEX_ROOT/build-fuzz"
cmake -S "$CORVEX_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-16 -DCORVEX_FUZZ=ON -DCORVEX_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --parallel "$(corvex_jobs)" --target "${harnesses[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
mkdir -p "$dir/artifacts"
status=0
for harness in "${harnesses[@]}"; do
  # The seeds stay as they are in the source tree; what the run finds grows a copy.
  seeds="$CORVEX_ROOT/fuzz/corpus/$harness"
  corpus="$dir/corpus/$harness"
  mkdir -p "$corpus"
  cp -n "$seeds"/* "$corpus"/
  echo "== $harness: $seconds s"
  "$dir/fuzz/fuzz_$harness" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/artifacts/$harness-" "$corpus" || status=1
done
exit $status
