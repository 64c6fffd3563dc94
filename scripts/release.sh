#!/usr/bin/env bash
# The release files, and their check by installing them as users do:
#   scripts/release.sh build   packs what `make` built into dist/release/:
#       bwtoolbox-<version>-matlab.zip   one folder bwtoolbox/: help files,
#                                        Contents.m, the .m functions,
#                                        build_mex.m with its sources (src/),
#                                        LICENSE, INSTALL.txt and the plug-ins
#                                        of every MATLAB platform side by side
#       bwtoolbox-<version>-octave.tar.gz  the Octave package
#       bwtoolbox-<version>.tar.gz       the Python source distribution
#       bwtoolbox-<version>-*.whl        the Python wheel, built from it
#       SHA256SUMS
#   scripts/release.sh check [folder]  installs each file of the folder
#       (dist/release/) into a fresh temporary folder outside the checkout and
#       runs it there; any failure ends the check with a nonzero status.
#
# Reproducible: every date is SOURCE_DATE_EPOCH (default: the last commit's
# time), archive entries are sorted, owners and modes fixed, gzip headers
# carry no time. The same commit gives the same SHA256SUMS in any folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
action=${1:?usage: scripts/release.sh build | check [folder]}
version=$(head -n 1 VERSION)
py=/usr/bin/python3
umask 022
export LC_ALL=C TZ=UTC

# Plug-in names, in the order of plugins.txt.
plugins=$(sed -e 's/#.*//' plugins.txt | awk 'NF { print $1 }')
# The MATLAB platforms: dist folder and file extension.
matlab_platforms="glnxa64:mexa64 win64:mexw64 win32:mexw32 maci64:mexmaci64 maca64:mexmaca64"

fail() {
  echo "release: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sets every time in a tree to SOURCE_DATE_EPOCH and every mode to 644 or 755.
normalize() {
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# targz <folder> <name> <out>: <folder>/<name> as a reproducible .tar.gz.
targz() {
  normalize "$1/$2"
  tar -C "$1" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --format=gnu -cf - "$2" | gzip -n -9 >"$3"
}

build() {
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
      fail "not a git checkout: set SOURCE_DATE_EPOCH to the release's time (seconds since 1970)"
    [ -z "$(git status --porcelain --untracked-files=no)" ] ||
      echo "release: note: the checkout has uncommitted changes; the files are not those of commit $(git rev-parse --short HEAD)"
  fi
  export SOURCE_DATE_EPOCH
  local out=dist/release
  scripts/deps.sh release python
  rm -rf "$out"
  mkdir -p "$out"

  # The MATLAB toolbox.
  local tb=$work/matlab/bwtoolbox
  mkdir -p "$tb"
  cp toolbox/*.m "$tb/"
  # Contents.m's version line, as ver reads it: "% Version 0.1.0 08-Dec-2026".
  sed -i "s/^% Version .*/% Version $version $(date -u -d "@$SOURCE_DATE_EPOCH" +%d-%b-%Y)/" "$tb/Contents.m"
  cp LICENSE "$tb/LICENSE"
  cmake -DROOT="$root" -DDEST="$tb/src" -P cmake/stage_sources.cmake
  local entry dir ext name
  for entry in $matlab_platforms; do
    dir=${entry%%:*} ext=${entry#*:}
    for name in $plugins; do
      [ -f "dist/$dir/$name.$ext" ] || fail "dist/$dir/$name.$ext is missing: run make first"
      cp "dist/$dir/$name.$ext" "$tb/"
    done
  done
  cat >"$tb/INSTALL.txt" <<EOT
bwtoolbox $version for MATLAB

Installing: unpack this archive anywhere, then at the MATLAB prompt

    addpath('/path/to/bwtoolbox')   % the folder holding this file
    savepath                        % keeps it on the path in later sessions

The folder holds the plug-ins of every platform side by side (.mexa64 Linux,
.mexw64 and .mexw32 Windows, .mexmaci64 Intel Mac, .mexmaca64 Apple silicon);
MATLAB picks its own. help imgToBlocks (and so on) shows each function's
manual, help bwtoolbox lists them all.

Call the plug-ins with an output variable: X = imgToBlocks(magic(8), 4, 4, 8, 8, 1, 1)

To compile the plug-ins yourself (a C++17 compiler set up with mex -setup C++):
build_mex, which compiles the sources in src/ into this folder.
On macOS, a downloaded archive may be quarantined: xattr -dr com.apple.quarantine
on the unpacked folder lets MATLAB load the plug-ins.

GNU Octave users install the Octave package (bwtoolbox-$version-octave.tar.gz)
with pkg install instead.
EOT
  normalize "$work/matlab"
  (cd "$work/matlab" && find bwtoolbox -print | sort | zip -X -q -9 -@ "$root/$out/bwtoolbox-$version-matlab.zip")

  # The Octave package, as make octave-pkg makes it, repacked reproducibly.
  cmake -DROOT="$root" -DSTAGE="$work/octave" -DTARBALL="$work/octave.tar.gz" -P octave/make_pkg.cmake
  targz "$work/octave" bwtoolbox "$out/bwtoolbox-$version-octave.tar.gz"

  # The Python source distribution (setuptools' build hook), repacked; then
  # the wheel, built from it in a folder of its own.
  mkdir -p "$work/sdist" "$work/wheel" "$work/unpacked"
  local sdist
  sdist=$("$py" -c 'import sys, setuptools.build_meta as b; print(b.build_sdist(sys.argv[1]))' \
            "$work/sdist" 2>"$work/sdist.log" | tail -n 1) || { cat "$work/sdist.log" >&2; fail "sdist failed"; }
  [ "$sdist" = "bwtoolbox-$version.tar.gz" ] || fail "unexpected sdist $sdist"
  tar -C "$work/unpacked" -xzf "$work/sdist/$sdist"
  targz "$work/unpacked" "bwtoolbox-$version" "$out/$sdist"
  rm -rf "$work/unpacked"
  mkdir "$work/unpacked"
  tar -C "$work/unpacked" -xzf "$out/$sdist"
  (cd "$work/unpacked/bwtoolbox-$version" &&
     "$py" -m pip wheel -q --no-build-isolation --no-deps --no-index -w "$work/wheel" . >"$work/wheel.log" 2>&1) ||
    { cat "$work/wheel.log" >&2; fail "the wheel failed to build"; }
  cp "$work"/wheel/*.whl "$out/"

  (cd "$out" && sha256sum -- bwtoolbox-* >SHA256SUMS)
  echo "== release files ($out, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
  (cd "$out" && ls -l -- * | awk '{ printf "%10d  %s\n", $5, $9 }')
}

# run_suite <platform> <build folder> <test regex> <plug-in folder as the
# programs see it>: the platform's digest suite (tests/platform_digest_test.cpp:
# the README's examples and digests recorded on x86-64 Linux) built in its
# build folder, run by CTest on the plug-ins of the unpacked toolbox. Each
# platform is one call of this shape; CTest brings in the platform's runner
# (Wine, qemu) and any setup its tests require.
run_suite() {
  local platform=$1 build=$2 regex=$3 dir=$4
  echo "== MATLAB plug-ins, $platform: the digest suite on $dir ($build)"
  cmake --build "$build" -j "${JOBS:-2}" --target platform_digest_test >"$work/build-$platform.log" 2>&1 ||
    { tail -n 30 "$work/build-$platform.log" >&2; fail "$platform: the test program failed to build"; }
  local log=$work/suite-$platform.log
  if ! TOOLBOX_PLUGIN_DIR=$dir ctest --test-dir "$build" -R "$regex" --output-on-failure >"$log" 2>&1; then
    cat "$log" >&2
    fail "$platform: the plug-ins of the unpacked toolbox failed their digest suite"
  fi
  # Every test must have run: a skipped one (no Wine, say) is a failure here.
  if grep -q "Not Run\|Skipped\|No tests were found" "$log"; then
    cat "$log" >&2
    fail "$platform: tests were skipped"
  fi
  grep -E "tests passed" "$log"
  ran+=("$platform plug-ins ($build, the digest suite): $(grep -E 'tests passed' "$log")")
}

# configure <build folder> <cmake options...>: configures a test build the
# way scripts/cross.sh test does, unless it is configured already.
configure() {
  local build=$1
  shift
  [ -f "$build/CMakeCache.txt" ] && grep -q "^TOOLBOX_TESTS:BOOL=ON" "$build/CMakeCache.txt" && return
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOOLBOX_TESTS=ON "$@" >/dev/null
}

check_matlab() {
  local zip=$1 dir=$work/matlab
  echo "== $(basename "$zip"): unpacked into $dir"
  mkdir -p "$dir"
  unzip -q "$zip" -d "$dir"
  [ "$(ls "$dir")" = bwtoolbox ] || fail "the archive holds more than one folder bwtoolbox/: $(ls "$dir")"
  local tb=$dir/bwtoolbox entry ext name count=0
  for entry in $matlab_platforms; do
    ext=${entry#*:}
    for name in $plugins; do
      [ -f "$tb/$name.$ext" ] || fail "$name.$ext is missing from the toolbox"
      [ -f "$tb/$name.m" ] || fail "$name.$ext has no help file $name.m beside it"
      count=$((count + 1))
    done
  done
  for name in Contents walshSpectrum cyclicEnergyFFT build_mex; do
    [ -f "$tb/$name.m" ] || fail "$name.m is missing from the toolbox"
  done
  [ -f "$tb/src/plugins.txt" ] && [ -f "$tb/LICENSE" ] && [ -f "$tb/INSTALL.txt" ] ||
    fail "the toolbox lacks src/plugins.txt, LICENSE or INSTALL.txt"
  grep -q "^% Version $version [0-9][0-9]-[A-Z][a-z][a-z]-[0-9]\{4\}\$" "$tb/Contents.m" ||
    fail "Contents.m does not carry version $version as ver reads it"
  echo "$count plug-ins, each beside its help file; Contents.m: $(grep '^% Version' "$tb/Contents.m")"
  ran+=("$(basename "$zip"): $count plug-ins with their help files, Contents.m version")

  scripts/deps.sh build test mingw wine64 win32host
  # The Linux build: x86-64, the reference of the digests.
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  run_suite glnxa64 build '^PlatformDigest\.' "$tb"
  # Win64: the test programs under Wine, which sees the Unix root as Z:.
  configure build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake -DTOOLBOX_WINE_TESTS=ON
  cmake --build build-win64 -j "${JOBS:-2}" --target wine_probe >/dev/null
  run_suite win64 build-win64 '^win64\.(wine\.|platform_digest_test$)' "Z:$tb"
  # Win32: i386 Linux programs loading the .mexw32 files, under qemu-i386.
  configure build-win32-host -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-linux-gnu.cmake -DTOOLBOX_WIN32_HOST=ON
  run_suite win32 build-win32-host '^win32\.PlatformDigest\.' "$tb"
  # macOS: Linux programs of the bundles' processor loading them through the
  # test host's Mach-O loader (maca64 under qemu-aarch64).
  scripts/deps.sh aarch64 qemu
  configure build-maci64-host -DTOOLBOX_MACOS_HOST=ON -DTOOLBOX_BENCH=OFF
  run_suite maci64 build-maci64-host '^maci64\.PlatformDigest\.' "$tb"
  configure build-maca64-host -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake \
    -DTOOLBOX_MACOS_HOST=ON -DTOOLBOX_BENCH=OFF
  run_suite maca64 build-maca64-host '^maca64\.PlatformDigest\.' "$tb"
}

check_octave() {
  local tarball=$1 prefix=$work/octave
  echo "== $(basename "$tarball"): pkg install into $prefix"
  scripts/deps.sh octave
  # With only the package on the path: every function it installs passes its
  # own tests and shows its help; each plug-in is compiled.
  (cd "$work" && HOME=$work octave-cli --norc --no-history --quiet --eval "
    addpath ('$root/tests/octave');
    install_package ('$tarball', '$prefix');
    rmpath ('$root/tests/octave');
    info = pkg ('list'){1};
    assert (strcmp (info.version, '$version'), 'package version %s, not $version', info.version);
    names = regexprep ({dir(fullfile (info.dir, '*.m')).name}, '\\.m\$', '');
    names = setdiff (names, {'Contents', 'build_mex'});
    plugins = strsplit (strtrim ('$(echo $plugins)'), ' ');
    failed = 0;
    for name = names
      name = name{1};
      if (any (strcmp (name, plugins)) && exist (name) != 3)
        printf ('FAIL: %s is not compiled\n', name); failed += 1; continue;
      endif
      if (isempty (strfind (get_help_text (name), upper (name))))
        printf ('FAIL: help %s\n', name); failed += 1;
      endif
      [p, n] = test (name, 'quiet', stdout);
      printf ('  %s: %d of %d tests passed\n', name, p, n);
      failed += (n == 0 || p != n);
    endfor
    exit (failed > 0);") >"$work/octave.log" 2>&1 || { cat "$work/octave.log" >&2; fail "the Octave package failed"; }
  cat "$work/octave.log"
  ran+=("$(basename "$tarball"): pkg install, pkg load, $(grep -c 'tests passed' "$work/octave.log") functions' tests and help")
}

# python_lines <venv>: the README's first Python example, run from a folder
# outside the checkout with that venv's interpreter, then its results.
python_lines() {
  local venv=$1 code=$work/readme.py
  awk '/^```python/ { inside = 1; next } inside && /^```/ { exit } inside' "$root/README.md" >"$code"
  cat >>"$code" <<EOT
import os, sys
assert bw.__version__ == "$version", bw.__version__
assert bw.__file__.startswith(sys.prefix), bw.__file__
assert X.shape == (6, 9) and (Y2 == Y).all() and W.shape == (128, 7)
assert ell.ravel(order="F").tolist() == [38, 30, 14, 18, 42, 46]
print("README lines: bwtoolbox", bw.__version__, "from", os.path.dirname(bw.__file__))
EOT
  (cd "$work" && "$venv/bin/python" "$code")
}

check_python() {
  local wheel=$1 sdist=$2 venv
  scripts/deps.sh python
  # The wheel: nothing may be compiled (CC and CXX fail).
  echo "== $(basename "$wheel"): pip install --no-index into a fresh venv, no compiler"
  venv=$work/venv-wheel
  "$py" -m venv --system-site-packages "$venv"
  CC=false CXX=false "$venv/bin/pip" install -q --no-index "$wheel" || fail "the wheel did not install"
  python_lines "$venv" || fail "the README's Python lines failed with the wheel"
  ran+=("$(basename "$wheel"): pip install --no-index with CC=CXX=false, the README's Python lines")
  echo "== $(basename "$sdist"): pip install --no-index into a fresh venv, compiled there"
  venv=$work/venv-sdist
  "$py" -m venv --system-site-packages "$venv"
  "$venv/bin/pip" install -q --no-index --no-build-isolation "$sdist" || fail "the sdist did not install"
  python_lines "$venv" || fail "the README's Python lines failed with the sdist"
  ran+=("$(basename "$sdist"): pip install --no-index (compiled), the README's Python lines")
}

check() {
  local release
  release=$(cd "$1" && pwd)
  ran=()
  echo "== $release: SHA256SUMS"
  (cd "$release" && sha256sum -c SHA256SUMS) || fail "checksums differ"
  local zip=$release/bwtoolbox-$version-matlab.zip oct=$release/bwtoolbox-$version-octave.tar.gz
  local sdist=$release/bwtoolbox-$version.tar.gz wheel
  wheel=$(ls "$release"/bwtoolbox-"$version"-*.whl 2>/dev/null | head -n 1)
  for f in "$zip" "$oct" "$sdist" "$wheel"; do
    [ -n "$f" ] && [ -f "$f" ] || fail "a release file is missing in $release (zip, Octave package, sdist, wheel)"
  done
  # Copies outside the checkout: nothing below is read from dist/.
  mkdir -p "$work/files"
  cp "$zip" "$oct" "$sdist" "$wheel" "$work/files/"
  check_matlab "$work/files/$(basename "$zip")"
  check_octave "$work/files/$(basename "$oct")"
  check_python "$work/files/$(basename "$wheel")" "$work/files/$(basename "$sdist")"
  echo "== release check passed"
  local f
  for f in "$zip" "$oct" "$sdist" "$wheel"; do
    printf '%10d  %s\n' "$(stat -c %s "$f")" "$(basename "$f")"
  done
  printf '  %s\n' "${ran[@]}"
}

case $action in
  build) build ;;
  check) check "${2:-dist/release}" ;;
  *) fail "unknown action $action" ;;
esac
