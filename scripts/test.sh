#!/usr/bin/env bash
# Builds everything and runs every test; the window tests run on their own virtual X display.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/deps.sh"
varnok_install_deps
varnok_build "" -DBUILD_TESTING=ON
cd "$here/../build"
# Always a private Xvfb display: the window tests type real keys and use the clipboard,
# so they must neither see nor disturb a desktop the user is working on.
# Serial on purpose: the tests of one display share its clipboard and keyboard focus.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure "$@"
