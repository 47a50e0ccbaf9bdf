# The Windows build's toolkit and Wine, sourced by build-windows.sh and test.sh.

# What the cross-build, the toolkit's source and build, and Wine need.
varnok_windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 googletest dpkg-dev make xz-utils
                         cmake xvfb xauth)

# The toolkit's configure options: the compilers of the toolchain file (POSIX
# threads), static libraries. Debian's source leaves out the bundled
# third-party libraries, so the toolkit is built without them; the libraries
# the program does not use are left out to keep the build short.
varnok_wx_options=(--host=x86_64-w64-mingw32
  CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix --disable-shared
  --without-libpng --without-libjpeg --without-libtiff --without-zlib --without-expat
  --without-liblzma --without-regex --without-libcurl --without-opengl --disable-svg
  --disable-xrc --disable-richtext --disable-stc --disable-webview --disable-mediactrl
  --disable-aui --disable-propgrid --disable-ribbon --disable-html
  --enable-uiactionsim)

# Makes sure the toolkit is built and sets varnok_wx_prefix to its installed
# folder: ~/.cache/varnok/wx-<version>-mingw-<hash of the options>, so a
# clean clone on the same machine reuses it. The version is the one the Linux
# build uses, so both builds run the same toolkit.
varnok_windows_toolkit() {
  local srcver version hash cache
  srcver=$(dpkg-query -W -f='${source:Version}' libwxgtk3.2-dev)
  version=${srcver%%+*}
  hash=$(printf '%s\n' "$srcver" "${varnok_wx_options[@]}" | sha256sum | cut -c1-12)
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/varnok/wx-$version-mingw-$hash
  varnok_wx_prefix=$cache/prefix
  # The stamp is written last: a build that was cut short is done again.
  [ -f "$cache/done" ] && return 0

  echo "Building wxWidgets $srcver for Windows into $cache (once)"
  rm -rf "$cache"
  mkdir -p "$cache/apt/lists/partial" "$cache/apt/archives/partial" "$cache/src"
  varnok_fetch_toolkit_source "$cache/apt" "$srcver" "$cache/src" || return 1

  local src
  src=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name 'wxwidgets*')
  mkdir -p "$cache/build"
  (cd "$cache/build" &&
    "$src/configure" --prefix="$varnok_wx_prefix" "${varnok_wx_options[@]}" \
      >"$cache/configure.log" 2>&1 &&
    make -j"$(nproc)" >"$cache/make.log" 2>&1 &&
    make install >"$cache/install.log" 2>&1) || {
    echo "The toolkit's build failed; see the logs in $cache" >&2
    return 1
  }
  rm -rf "$cache/build" "$cache/src" "$cache/apt"
  touch "$cache/done"
}

# Fetches the toolkit's Debian source package (with Debian's patches applied)
# through a private apt configuration in the given folder: its own source list
# and state folders, and one deb-src entry made from the machine's own Debian
# entry, so the machine's apt configuration is left as it is.
varnok_fetch_toolkit_source() {
  local aptdir=$1 srcver=$2 dest=$3
  local sources=/etc/apt/sources.list.d/debian.sources
  local uri suite keyring
  if [ -f "$sources" ]; then
    # The first stanza names the main archive: its first URI, suite and keyring.
    uri=$(awk '/^URIs:/ {print $2; exit}' "$sources")
    suite=$(awk '/^Suites:/ {print $2; exit}' "$sources")
    keyring=$(awk '/^Signed-By:/ {print $2; exit}' "$sources")
  else
    read -r uri suite < <(awk '$1 == "deb" && $2 !~ /^\[/ {print $2, $3; exit}' /etc/apt/sources.list)
  fi
  local signed=""
  [ -n "${keyring:-}" ] && signed="[signed-by=$keyring] "
  echo "deb-src ${signed}$uri $suite main" >"$aptdir/sources.list"

  local apt=(apt-get -q -o Dir::Etc::SourceList="$aptdir/sources.list"
    -o Dir::Etc::SourceParts=/nonexistent -o Dir::State="$aptdir"
    -o Dir::State::status=/var/lib/dpkg/status -o Dir::Cache="$aptdir"
    -o APT::Sandbox::User=root)
  "${apt[@]}" update >"$aptdir/update.log" 2>&1 </dev/null &&
    (cd "$dest" && "${apt[@]}" source "wxwidgets3.2=$srcver" >"$aptdir/source.log" 2>&1 </dev/null) || {
    echo "Fetching the toolkit's source failed; see $aptdir" >&2
    return 1
  }
}

# Runs a command (e.g. ctest) with Windows programs under Wine on a private
# virtual X display: a Wine prefix of the given build folder's own, set up
# once; no prompt to install Mono or Gecko, no Wine debug output. Wine's
# windows are not left to a window manager: there is none on the display,
# and Wine would wait two seconds for one at every window that closes.
# Wine's server is shut down at the end, so nothing is left running.
varnok_under_wine() {
  local build=$1
  shift
  WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
      wineboot -i >/dev/null 2>&1 &&
        wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1 &&
        wineserver -w || { echo "Wine could not be set up" >&2; exit 1; }
      "$@"
      status=$?
      wineserver -k 2>/dev/null
      exit $status' varnok-wine "$@"
}
