#!/usr/bin/env bash
# Makes the Debian packages from a build tree, checks their control fields and contents, unpacks
# them into a scratch root and runs the tool, a host built against the packaged CMake package
# and the Python module from there.
# usage: RunDebianPackageTest.sh BUILD_DIR WORK_DIR HOST_SOURCE_DIR VERSION CXX_COMPILER GENERATOR
set -euo pipefail
build=$1 work=$2 host_source=$3 version=$4 cxx=$5 generator=$6

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Runs a command; shows its output only when it fails.
run() {
  local output
  output=$("$@" 2>&1) || fail "$* failed:"$'\n'"$output"
}

rm -rf "$work"
mkdir -p "$work"
run cpack --config "$build/CPackConfig.cmake" -B "$work/out"
shopt -s nullglob
debs=("$work"/out/*.deb)
[ ${#debs[@]} -gt 0 ] || fail "cpack made no package"

# What the CPack configuration says it packages.
components=$(sed -n 's/^set(CPACK_COMPONENTS_ALL "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ ${#debs[@]} -eq "$(tr ';' '\n' <<<"$components" | wc -l)" ] ||
  fail "${#debs[@]} packages for the components $components"

field() { dpkg-deb -f "$1" "$2"; }
package_of() {  # the .deb of a package name
  local deb
  for deb in "${debs[@]}"; do
    [ "$(field "$deb" Package)" = "$1" ] && { echo "$deb"; return; }
  done
  fail "no package $1 among: $(for deb in "${debs[@]}"; do field "$deb" Package; done | xargs)"
}

# The library package is named after the SONAME of the library it holds.
root=$work/root
mkdir -p "$root"
library_file=""
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$root"
  for f in $(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ {print $6}' | grep '/libKdGenericDeviceAccess\.so\.'); do
    library_file=$f library_deb=$deb
  done
done
[ -n "$library_file" ] || fail "no package holds the shared library"
soname=$(readelf -d "$root/$library_file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
library=libkdgenericdeviceaccess${soname#libKdGenericDeviceAccess.so.}
[ "$(field "$library_deb" Package)" = "$library" ] ||
  fail "the library with SONAME $soname is in $(field "$library_deb" Package), not $library"
libdir=$root/$(dirname "$library_file")

expected=("$library" libkdgenericdeviceaccess-dev kdga kdga-producer-sim)
[[ ";$components;" == *";python;"* ]] && expected+=(python3-kdga)
for package in "${expected[@]}"; do package_of "$package" >/dev/null; done

# Control fields: one version everywhere; our own packages depend on each other at exactly that
# version; a package with binaries has the dependencies dpkg-shlibdeps computed (libc6 at least).
architecture=$(dpkg --print-architecture)
for deb in "${debs[@]}"; do
  package=$(field "$deb" Package)
  [ "$(field "$deb" Version)" = "$version" ] || fail "$package has version $(field "$deb" Version)"
  [ "$(field "$deb" Architecture)" = "$architecture" ] || fail "$package is not for $architecture"
  depends=$(field "$deb" Depends)
  for own in $(grep -o 'libkdgenericdeviceaccess[^ ,]*' <<<"$depends" || true); do
    [ "$own" = "$library" ] || fail "$package depends on $own, not $library"
    grep -q "$own (= $version)" <<<"$depends" || fail "$package depends on $own not at $version"
  done
  has_elf=no
  while read -r f; do
    file -b "$root/$f" | grep -q '^ELF' && has_elf=yes
  done < <(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ {print $6}')
  if [ $has_elf = yes ]; then
    grep -q 'libc6 (>= ' <<<"$depends" || fail "$package has no computed dependencies: $depends"
  fi
done
dev_depends=$(field "$(package_of libkdgenericdeviceaccess-dev)" Depends)
[ "$dev_depends" = "$library (= $version)" ] ||
  fail "the -dev package must depend on $library alone"

# Contents: nothing outside /usr and /etc, no file in two packages, every file under /etc is a
# conffile of its package, and a sysctl.d file sets nothing the user has not chosen.
for deb in "${debs[@]}"; do
  outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -Ev '^\./((usr|etc)(/.*)?)?$' || true)
  [ -z "$outside" ] || fail "$(field "$deb" Package) installs outside /usr and /etc: $outside"
  for f in $(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ && $6 ~ /^\.\/etc\// {print substr($6, 2)}'); do
    dpkg-deb -I "$deb" conffiles 2>/dev/null | grep -qx "$f" ||
      fail "$(field "$deb" Package): $f is not a conffile"
    if [[ $f == /etc/sysctl.d/* ]] && grep -Ev '^[[:space:]]*(#|$)' "$root$f"; then
      fail "$f sets the lines above"
    fi
  done
done
twice=$(for deb in "${debs[@]}"; do dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}'; done |
  sort | uniq -d)
[ -z "$twice" ] || fail "files in two packages: $twice"

# The tool says the packages' version; the host below finds the CMake package at exactly it.
tool_version=$("$root/usr/bin/kdga" --version)
[ "$tool_version" = "kdga $version" ] || fail "kdga --version: $tool_version"

# The producers' folder is the one the profile.d file adds to the search path, once, after
# what was there.
profile=$root/etc/profile.d/kdga-producer-sim.sh
search_path() {  # the variable after a login shell has read the file twice
  env -u GENICAM_GENTL64_PATH "$@" sh -c '. "$0"; . "$0"; printf %s "$GENICAM_GENTL64_PATH"' "$profile"
}
producer_dir=$(search_path)
[ -f "$root$producer_dir/KdSimProducer.cti" ] || fail "the profile.d file names $producer_dir"
[ "$(search_path GENICAM_GENTL64_PATH=/opt/other)" = "/opt/other:$producer_dir" ] ||
  fail "the profile.d file gives $(search_path GENICAM_GENTL64_PATH=/opt/other)"

# kdga finds the simulated camera with no search path set: the library finds its producer itself.
export LD_LIBRARY_PATH=$libdir
listing=$(env -u GENICAM_GENTL64_PATH "$root/usr/bin/kdga" list) || fail "kdga list failed"
grep -qx "producer $root$producer_dir/KdSimProducer.cti" <<<"$listing" &&
  grep -q '^ *device SimDev0$' <<<"$listing" || fail "kdga list: $listing"

# With our GigE Vision device on loopback the installed GigE Vision producer finds it by
# broadcast: kdga lists it and grabs from it with no setting, as a user with a camera would.
device_program=$build/gige/device/kdga-gev-device
if [ -f "$root$producer_dir/KdGevProducer.cti" ] && [ -x "$device_program" ]; then
  "$device_program" --address 127.0.0.1 --serial PKG00001 --seconds 60 >/dev/null &
  device_pid=$!
  trap 'kill "$device_pid" 2>/dev/null || true' EXIT
  listing=$(env -u GENICAM_GENTL64_PATH "$root/usr/bin/kdga" list) || fail "kdga list failed"
  grep -qx "producer $root$producer_dir/KdGevProducer.cti" <<<"$listing" &&
    grep -q '^ *device KdGev-PKG00001$' <<<"$listing" || fail "kdga list: $listing"
  output=$(env -u GENICAM_GENTL64_PATH "$root/usr/bin/kdga" --device KdGev-PKG00001 grab -n 3 \
    --out "$work/frames/") || fail "kdga grab: $output"
  frames=("$work"/frames/frame-*.png)
  [ ${#frames[@]} -eq 3 ] || fail "kdga grab wrote ${#frames[@]} frames: $output"
  kill "$device_pid"
  wait "$device_pid" 2>/dev/null || true
  trap - EXIT
else
  echo "no GigE Vision producer or device program in this build: its discovery not checked"
fi

# A host built against the packaged CMake package links, opens the producer and grabs a frame.
run cmake -S "$host_source" -B "$work/host" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$root/usr" -DKDGA_VERSION="$version"
run cmake --build "$work/host"
output=$("$work/host/package_host" "$root$producer_dir/KdSimProducer.cti") || fail "host: $output"
grep -q '^frame: 640 x 480' <<<"$output" || fail "host: $output"
# Without a search path the library takes every producer of the installed folder.
touch "$root$producer_dir/Another.cti"
expected_producers=$(for f in "$root$producer_dir"/*.cti; do echo "producer: $f"; done)
output=$(env -u GENICAM_GENTL64_PATH "$work/host/package_host" --producers)
[ "$output" = "$expected_producers" ] ||
  fail "producers found: $output"$'\n'"expected: $expected_producers"
rm "$root$producer_dir/Another.cti"

# The system's python3 imports the module from the root's dist-packages.
if [[ " ${expected[*]} " == *" python3-kdga "* ]]; then
  site=$root/usr/lib/python3/dist-packages
  module=$(env -u PYTHONHOME PYTHONPATH="$site" /usr/bin/python3 -s -c \
    'import kdga; print(kdga.__file__, getattr(kdga, "__version__", "-"))') || fail "import kdga failed"
  read -r module_file module_version <<<"$module"
  [[ "$module_file" == "$site/"* ]] || fail "kdga imported from $module_file"
  [ "$module_version" = - ] || [ "$module_version" = "$version" ] ||
    fail "kdga.__version__ is $module_version"
else
  echo "no Python module in this build: python3-kdga not checked"
fi
echo "packages: $(for deb in "${debs[@]}"; do basename "$deb"; done | xargs)"
