#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the bundled example when there is one.
source "$(dirname "$0")/scripts/common.sh"
corvex_install_packages
corvex_build "$CORVEX_ROOT/build" RelWithDebInfo
example="$CORVEX_ROOT/resources/examples/Deals.kdx"
# Without a display (a remote shell) the window is drawn off screen.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi
if [[ -f "$example" ]]; then
  exec "$CORVEX_ROOT/build/app/corvex" "$example"
fi
exec "$CORVEX_ROOT/build/app/corvex"
