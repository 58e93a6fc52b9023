#!/usr/bin/env bash
# Makes the Debian packages from this build folder, unpacks them into a scratch root the way
# dpkg would lay them out, and runs what they installed from there: the server, the client,
# and a program built against the development package with CMake and with pkg-config.
#   package_test.sh <build dir> <source dir>
set -euo pipefail
build=$1
src=$2

scratch=$(mktemp -d)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# grep -q stops reading at the first match, which kills the writer of a pipe with SIGPIPE and,
# under pipefail, fails a check that held; this reads its input to the end.
has() { grep "$@" >/dev/null; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack"; }

root=$scratch/root
declare -A deb
for f in "$scratch"/deb/*.deb; do
    name=$(dpkg-deb -f "$f" Package)
    deb[$name]=$f
    dpkg-deb -x "$f" "$root"
done
for name in quorvantis qvserverd libqvlib3 libqvlib-dev; do
    [ -n "${deb[$name]:-}" ] || fail "no package $name among: ${!deb[*]}"
done

field() { dpkg-deb -f "${deb[$1]}" "$2"; }
# The computed dependencies: Qt's libraries found by dpkg-shlibdeps, the library package
# at this exact version, the user tool the server's postinst calls.
version=$(field libqvlib3 Version)
for pkg in quorvantis qvserverd; do
    field $pkg Depends | has "libqt6core6" || fail "$pkg does not depend on Qt: $(field $pkg Depends)"
    field $pkg Depends | has -F "libqvlib3 (= $version)" || fail "$pkg does not depend on libqvlib3"
done
field quorvantis Depends | has "libqt6widgets6" || fail "the client does not depend on Qt Widgets"
field qvserverd Depends | has "adduser" || fail "qvserverd does not depend on adduser"
field qvserverd Depends | has "libsqlite3" || fail "qvserverd does not depend on SQLite"

# Every package carries its copyright file; nothing landed outside its component.
for name in "${!deb[@]}"; do
    dpkg-deb -c "${deb[$name]}" | has "usr/share/doc/$name/copyright$" ||
        fail "$name has no copyright file"
done

# The library: versioned file, SONAME, ldconfig trigger and shlibs; the link only in -dev.
lib=$(find "$root" -name 'libQvLib.so.*.*.*' -type f)
[ -n "$lib" ] || fail "no versioned libQvLib in libqvlib3"
libdir=$(dirname "$lib")
objdump -p "$lib" | has "SONAME *libQvLib.so.3$" || fail "SONAME is not libQvLib.so.3"
dpkg-deb -c "${deb[libqvlib3]}" | has 'libQvLib.so ' && fail "libqvlib3 carries the .so link"
dpkg-deb -c "${deb[libqvlib-dev]}" | has 'libQvLib.so -> ' || fail "libqvlib-dev lacks the .so link"
dpkg-deb --ctrl-tarfile "${deb[libqvlib3]}" | tar -xO ./shlibs | has -F "libQvLib 3 libqvlib3" ||
    fail "libqvlib3 has no shlibs entry"
dpkg-deb --ctrl-tarfile "${deb[libqvlib3]}" | tar -xO ./triggers | has ldconfig ||
    fail "libqvlib3 does not trigger ldconfig"

# The server's system files name the packaged paths, whatever prefix this build has.
unit=$root/usr/lib/systemd/system/qvserverd.service
[ -f "$unit" ] || fail "no service unit"
grep -qx "ExecStart=/usr/bin/qvserverd --config /etc/qvserverd/qvserverd.conf" "$unit" ||
    fail "unit: $(grep ExecStart "$unit")"
grep -qx "User=qvserverd" "$unit" || fail "the service does not run as qvserverd"
grep -qx "StateDirectory=qvserverd" "$unit" || fail "no state folder"
conf=$root/etc/qvserverd/qvserverd.conf
grep -qx "database=/var/lib/qvserverd/qvserverd.db" "$conf" || fail "config database line"
dpkg-deb --ctrl-tarfile "${deb[qvserverd]}" | tar -xO ./conffiles |
    grep -qx /etc/qvserverd/qvserverd.conf || fail "the config is not a conffile"
[ -f "$root/usr/lib/sysusers.d/qvserverd.conf" ] || fail "no sysusers entry"
for script in postinst prerm postrm; do
    dpkg-deb --ctrl-tarfile "${deb[qvserverd]}" | tar -tv "./$script" | has '^-rwxr-xr-x' ||
        fail "$script is missing or not executable"
done

# The client's desktop files.
[ -f "$root/usr/share/applications/quorvantis.desktop" ] || fail "no launcher entry"
[ -f "$root/usr/share/metainfo/io.quorvantis.Quorvantis.metainfo.xml" ] || fail "no metainfo"
[ -f "$root/usr/share/icons/hicolor/48x48/apps/quorvantis.png" ] || fail "no 48 px icon"

export LD_LIBRARY_PATH=$libdir

# The installed server: its help, and a start with the packaged config (database elsewhere).
"$root/usr/bin/qvserverd" --help | has "the Quorvantis message server" || fail "qvserverd --help"
"$root/usr/bin/qvserverd" --config "$conf" --port 0 --web-port 0 \
    --database "$scratch/qvserverd.db" >"$scratch/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
    grep -q "^listening on" "$scratch/server.log" && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$scratch/server.log"; fail "qvserverd exited"; }
    sleep 0.1
done
grep -q "^listening on 127.0.0.1:[0-9]" "$scratch/server.log" ||
    { cat "$scratch/server.log"; fail "qvserverd did not listen where its config says"; }
kill "$server_pid"
wait "$server_pid" || true
server_pid=""

# The installed client answers with its version (and needs no display for it).
version_line=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/quorvantis" --version) ||
    fail "quorvantis --version exited with an error"
[[ "$version_line" == "Quorvantis ${version%%.*}."* ]] || fail "quorvantis --version: $version_line"

# pkg-config, as a cross build into the scratch root sees it.
pc=$(PKG_CONFIG_PATH=$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=$root pkg-config --cflags --libs qvlib)
[[ " $pc " == *" -I$root/usr/include "* ]] || fail "pkg-config cflags: $pc"
[[ " $pc " == *" -L$libdir -lQvLib "* ]] || fail "pkg-config libs: $pc"
[[ "$pc" == *"-lQt6Network"* ]] || fail "pkg-config does not bring Qt Network: $pc"

# A program built against the installed CMake package links and runs.
cmake -S "$src/tests/package/consumer" -B "$scratch/consumer" -G Ninja \
    -DCMAKE_PREFIX_PATH="$root/usr" -DCMAKE_BUILD_TYPE=Release >"$scratch/consumer.log" 2>&1 &&
    cmake --build "$scratch/consumer" >>"$scratch/consumer.log" 2>&1 ||
    { cat "$scratch/consumer.log"; fail "building against QvLibConfig.cmake"; }
grep -q "QvLib_DIR:PATH=$root/" "$scratch/consumer/CMakeCache.txt" || fail "QvLib not found in the scratch root"
[ "$("$scratch/consumer/qvlib_consumer")" = "hello from outside" ] || fail "consumer output"

echo "packages: ${!deb[*]}"
