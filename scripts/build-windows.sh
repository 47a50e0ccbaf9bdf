#!/usr/bin/env bash
# Cross-builds the Windows program and its tests with MinGW-w64 into build-windows/.
# The toolkit (wxWidgets from Debian's source package, built as static Windows
# libraries) is built once into a cache folder outside the clone and reused.
# Extra arguments go to CMake's configure step.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/deps.sh"
source "$here/windows.sh"
varnok_install_deps "${varnok_windows_packages[@]}"
varnok_windows_toolkit
varnok_build "$here/../build-windows" \
  -DCMAKE_TOOLCHAIN_FILE="$here/../cmake/mingw-w64-x86_64.cmake" \
  -DVARNOK_WX_PREFIX="$varnok_wx_prefix" -DBUILD_TESTING=ON "$@"
