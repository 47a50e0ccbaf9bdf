#!/usr/bin/env bash
# Builds the preset loader's fuzz target with clang in build-fuzz/ and runs it on fuzz/corpus.
# Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
seconds=${1:-60}
source "$here/deps.sh"
varnok_install_deps clang libclang-rt-14-dev

# The fuzz build defines the program's other targets too; only the fuzz target is built.
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARNOK_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target varnok_fuzz_loader --parallel "$(nproc)"

# A few small preset files to start from: a written one, the loader's odd cases, a Windows-1252 line.
corpus="$root/fuzz/corpus"
mkdir -p "$corpus"
printf 'a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n'             >"$corpus/seed-six-lines"
printf '\r\n\r\n\r\n\r\n\r\nsix\r\n'               >"$corpus/seed-only-six"
printf '1\n2\r\n3\r4\r\n5\r\n6\r\n7\r\n8'           >"$corpus/seed-mixed-ends"
printf 'a\x00b\r\nc\x1ad\r\n'                       >"$corpus/seed-nul-ctrl-z"
printf 'Caf\xe9 \x80\r\nGr\xc3\xbc\xc3\x9f \xf0\x9f\x8e\xb9\r\n' >"$corpus/seed-encodings"

# Findings (crash-*, timeout-*) go to the build folder, not into the sources.
"$build/varnok_fuzz_loader" -max_total_time="$seconds" -timeout=10 \
  -artifact_prefix="$build/" "$corpus"
