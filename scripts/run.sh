#!/usr/bin/env bash
# Builds the program and starts it in the caller's current directory, where its preset files live.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/deps.sh"
varnok_install_deps
varnok_build "" -DBUILD_TESTING=OFF
exec "$here/../build/varnok-configuration"
