#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need; quiet when all are there.
# Sourced by the other scripts: call varnok_install_deps [extra packages...].

varnok_install_deps() {
  local wanted=(g++ cmake make libwxgtk3.2-dev libgtk-3-dev libgtest-dev libx11-dev xvfb xauth acl "$@")
  local missing=()
  local pkg
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # A fresh machine has no package lists yet; update once before installing.
  # Another install running at the same time holds dpkg's lock: wait for it.
  "${sudo[@]}" apt-get update -qq </dev/null &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
      -o DPkg::Lock::Timeout=600 "${missing[@]}" </dev/null >/dev/null
}

# Configures and builds the project into the given folder (default: build/ in the repository).
varnok_build() {
  local root build
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build=${1:-$root/build}
  shift || true
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
    cmake --build "$build" --parallel "$(nproc)"
}
