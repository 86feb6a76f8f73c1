#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds and runs two host
# projects copied out of the source tree against that prefix only: one that
# uses the CMake package, one that uses pkg-config. They write a day file and
# read it back through the installed library.
#   tests/consumer/check_installed_package.sh BUILD_DIR
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$(cd "${1:?usage: check_installed_package.sh BUILD_DIR}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
libdir="$prefix/$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build_dir/CMakeCache.txt")"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")"

fail() {
  echo "consumer check: $*" >&2
  exit 1
}

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for host in cmake_host make_host; do
  cp -r "$source_dir/tests/consumer/$host" "$work/$host"
done
cp "$source_dir/examples/write_day.c" "$source_dir/examples/read_day_summary.c" "$work/cmake_host/"
cp "$source_dir/examples/read_day_summary.cpp" "$work/make_host/"

# Every compile and link line names the prefix and neither the source nor the
# build tree.
check_lines() {
  local log="$1" include_flag
  if grep -n -F -e "$source_dir" -e "$build_dir" "$log"; then
    fail "$log reaches into the source or build tree"
  fi
  for include_flag in "-I$prefix/include" "-isystem $prefix/include"; do
    grep -q -F -e "$include_flag" "$log" && return 0
  done
  fail "$log: no include directory in $prefix"
}

cd "$work/cmake_host"
cmake -S . -B build -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
  >configure.log
grep -q -F "bbkconv $version from $prefix/" configure.log || fail "$(cat configure.log)"
cmake --build build --verbose >build.log 2>&1 || fail "$(cat build.log)"
check_lines build.log

cd "$work/make_host"
PKG_CONFIG_PATH="$libdir/pkgconfig" PKG_CONFIG_LIBDIR="$libdir/pkgconfig" \
  make >build.log 2>&1 || fail "$(cat build.log)"
check_lines build.log

# The hosts bind the exports in their version node.
nm -D --undefined-only "$work/make_host/read_day_summary_cpp" | grep -q "bbk_file_open@BBKCONV_1.0" ||
  fail "read_day_summary_cpp does not bind bbk_file_open@BBKCONV_1.0"

cd "$work"
export LD_LIBRARY_PATH="$libdir"
cmake_host/build/write_day day.bbk >/dev/null
summary="$(cmake_host/build/read_day_summary day.bbk)"
grep -q "^360 status records$" <<<"$summary" || fail "read_day_summary: $summary"
summary="$(make_host/read_day_summary_cpp day.bbk)"
grep -q "^status: 360 records, first 2026-12-22 08:00:00" <<<"$summary" ||
  fail "read_day_summary_cpp: $summary"
echo "consumer check: the CMake and the pkg-config host built and read a day from $prefix"
