#!/usr/bin/env bash
# Builds everything and runs every test: the Linux suite (arguments go to its
# ctest), then the Windows build's suite under Wine (skipped with VARNOK_WINDOWS=0).
# The window tests run on their own virtual X display.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/deps.sh"
varnok_install_deps
varnok_build "" -DBUILD_TESTING=ON
cd "$here/../build"
# Always a private Xvfb display: the window tests type real keys and use the clipboard,
# so they must neither see nor disturb a desktop the user is working on.
# Serial on purpose: the tests of one display share its clipboard and keyboard focus.
# -noreset: without it the server resets whenever a test process closes its last
# connection, and the next test, connecting during that reset, cannot start the toolkit.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure "$@"

if [ "${VARNOK_WINDOWS:-1}" != 0 ]; then
  bash "$here/build-windows.sh"
  source "$here/windows.sh"
  cd "$here/../build-windows"
  # Verbose: the log shows the Windows suite's brief report, how many tests
  # passed and which skipped and why, also when every test passes.
  varnok_under_wine "$PWD" ctest --verbose
fi
