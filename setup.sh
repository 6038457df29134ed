#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine for Qor: installs every package the
# project builds on, then configures and builds.  Safe to run again: when all
# packages are present it installs nothing and only brings the build up to date.
#
#   ./setup.sh [args]     install, configure, build (Release) and start Qor
#                         with the given arguments (files, scripts, -showwindow)
#   ./setup.sh --deps     install packages only
#   ./setup.sh --build    install and build, without starting Qor
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache clang pkg-config git
  # the sanitizer and libFuzzer runtimes of clang (fuzz targets)
  libclang-rt-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # application, widgets, OpenGL context
  qtbase5-dev qtbase5-private-dev libqt5opengl5-dev libqt5svg5-dev
  # TIFF among the image formats read and written (background images, screenshots)
  qt5-image-formats-plugins
  # HTML pages and command scripts
  libqt5webkit5-dev libjavascriptcoregtk-4.1-dev
  # geometry kernel engine
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-data-exchange-dev libocct-ocaf-dev
  # exchange formats
  libdime-dev libpodofo-dev lib3ds-dev libassimp-dev
  # utilities and numerics
  libboost-dev zlib1g-dev liblapack-dev libopenblas-dev
  # peer of the decimation benchmark (not linked by the library)
  libopenmesh-dev
  # peer of the subdivision step test and benchmark (not linked by the library)
  libosd-dev
  # headless display for tests
  xvfb xauth libgl1-mesa-dri libx11-dev
  # the font the text tests load, so that outlines never depend on the machine's fonts
  fonts-dejavu-core
  # a decimal-comma locale, for the tests that files read and write alike whatever the process's locale
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The independent 3DM reader (npm rhino3dm, installed into the build folder by
# the tests) needs node and npm.  A node build that brings its own npm conflicts
# with Debian's npm package, so the packages are asked for only when the
# commands are missing.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The decimal-comma locale those tests switch to; without it they skip.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: de_DE.UTF-8 could not be made; the locale tests will skip" >&2
fi
[ "${1:-}" = "--deps" ] && exit 0

BUILD_DIR="${BUILD_DIR:-build}"
export CCACHE_BASEDIR="$PWD"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR"
[ "${1:-}" = "--build" ] && exit 0

exec "$BUILD_DIR/app/qor" "$@"
