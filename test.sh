#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest.
# ./test.sh --asan runs the same tests in a separate AddressSanitizer/UBSan build.
source "$(dirname "$0")/scripts/common.sh"
corvex_install_packages

dir="$CORVEX_ROOT/build"
if [[ "${1:-}" == "--asan" ]]; then
  dir="$CORVEX_ROOT/build-asan"
  corvex_build "$dir" Debug -DCORVEX_SANITIZE=ON
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  corvex_build "$dir" RelWithDebInfo
fi

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600
