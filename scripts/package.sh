#!/usr/bin/env bash
# Builds the Debian packages: installs what the build and the packaging need, configures a
# release build in its own folder (prefix /usr, Debian's build flags), runs cpack, checks the
# launcher entry, the AppStream file and the packages, and prints the paths of the .deb files.
#
#   QV_PACKAGE_DIR   build folder (default: build-package); the .deb files land in its deb/
#   QV_JOBS          build jobs (default: the number of processors)
#   QV_LINTIAN=0     skip lintian (it takes a while)
set -euo pipefail
cd "$(dirname "$0")/.."

# The validators are needed only here.
bash scripts/deps.sh lintian desktop-file-utils appstream

build=${QV_PACKAGE_DIR:-build-package}
# Debian's hardening flags (fortify, stack protector, relro, bindnow), as a Debian build uses.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags"
cmake --build "$build" --parallel "${QV_JOBS:-$(nproc)}"

out="$build/deb"
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$PWD/deb")
rm -rf "$out/_CPack_Packages"

desktop-file-validate client/resources/quorvantis.desktop
appstreamcli validate --no-net "$build/packaging/io.quorvantis.Quorvantis.metainfo.xml"

debs=("$out"/*.deb)
if [ "${QV_LINTIAN:-1}" != 0 ]; then
    # Errors fail the build; the warnings left are explained in docs/ARCHITECTURE.md.
    lintian --fail-on error "${debs[@]}"
fi

echo "Packages:"
for deb in "${debs[@]}"; do
    realpath "$deb"
done
