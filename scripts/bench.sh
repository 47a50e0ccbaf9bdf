#!/usr/bin/env bash
# Builds the benchmark and runs it on its own virtual X display; prints medians and ratios.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/deps.sh"
varnok_install_deps
varnok_build "" -DBUILD_TESTING=OFF
NO_AT_BRIDGE=1 GDK_BACKEND=x11 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$here/../build/varnok_bench"
