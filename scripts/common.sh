# Shared by run.sh and test.sh: install what is missing, configure and build.
set -euo pipefail

CORVEX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# corvex_install_packages [LIST]: the packages of LIST (one per line; scripts/packages.txt when
# none is given) that are not installed yet.
corvex_install_packages() {
  local list=${1:-$CORVEX_ROOT/scripts/packages.txt}
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done <"$list"
  ((${#missing[@]} == 0)) && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Compile jobs: CORVEX_JOBS when set, else one per core, but no more than one per GiB of free
# memory (a test file with Qt and GoogleTest takes close to 1 GiB to compile).
corvex_jobs() {
  if [[ -n "${CORVEX_JOBS:-}" ]]; then
    echo "$CORVEX_JOBS"
    return
  fi
  local cores free_gib
  cores=$(nproc)
  free_gib=$(($(awk '/MemAvailable/ {print $2}' /proc/meminfo) / 1048576))
  ((free_gib < 1)) && free_gib=1
  echo $((free_gib < cores ? free_gib : cores))
}

# corvex_build DIR BUILD_TYPE [extra cmake args...]
corvex_build() {
  local dir=$1 type=$2
  shift 2
  cmake -S "$CORVEX_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" --parallel "$(corvex_jobs)"
}
