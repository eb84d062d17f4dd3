#!/usr/bin/env bash
# Installs what is missing, builds, and opens the bundled example.
source "$(dirname "$0")/scripts/common.sh"
corvex_install_packages
corvex_build "$CORVEX_ROOT/build" RelWithDebInfo
echo "Built. The main window does not exist yet; once it does, this opens resources/examples/Deals.kdx."
