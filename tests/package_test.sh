#!/usr/bin/env bash
# QAX as it is installed: `cmake --install` into a prefix gives the
# programs, the page's site, the desktop entry, the icon and the man pages;
# the Debian package made by CPack resolves its dependencies for apt, and
# unpacked into a scratch root both programs start from there (the viewer
# in an X server).
# Usage: package_test.sh BUILD_DIR CPACK PROBE FREEDOOM_DIR WEB_BUILD
set -u
build=$(realpath "$1")
cpack=$2
probe=$(realpath "$3")
doom=$4
web=$5
# shellcheck source=tests/x11_session.sh
. "$(dirname "$0")/x11_session.sh"

cmake --install "$build" --prefix "$work/prefix" >install.txt 2>&1 || fail "cmake --install: $(tail -5 install.txt)"
for f in bin/qax bin/qax-render share/qax/web/index.html share/qax/web/page.js share/applications/qax.desktop \
         share/icons/hicolor/scalable/apps/qax.svg share/man/man1/qax.1 share/man/man1/qax-render.1; do
  [ -e "prefix/$f" ] || fail "cmake --install made no $f"
done
[ "$(readlink prefix/share/qax/web/freedoom1.wad)" = "$doom/freedoom1.wad" ] || fail "the site's freedoom1.wad is not the system's"
grep -q '^Exec=qax ' prefix/share/applications/qax.desktop || fail "the desktop entry does not start qax"
# The man pages are the programs' own help.
# (roff writes each dash as \-)
grep -qF -- '\-\-check' prefix/share/man/man1/qax-render.1 || fail "qax-render's man page lacks its options"
grep -qF -- '\-iwad' prefix/share/man/man1/qax.1 || fail "qax's man page lacks the editor's arguments"
echo "cmake --install: $(cd prefix && find . -type f -o -type l | sort | tr '\n' ' ')"

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/package" >cpack.txt 2>&1 || fail "cpack: $(tail -5 cpack.txt)"
deb=$(ls package/qax_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "cpack made no qax_*.deb"
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL2: $(dpkg-deb -f "$deb" Depends)"
# What apt would do with it on this machine: install it, its dependencies met.
apt-get install --simulate "./$deb" >apt.txt 2>&1 || fail "apt would not install it: $(tail -5 apt.txt)"
grep -q '^Inst qax ' apt.txt || fail "apt would not install qax: $(tail -5 apt.txt)"
echo "package: $(basename "$deb"), depends on $(dpkg-deb -f "$deb" Depends)"

dpkg-deb -x "$deb" root || fail "dpkg-deb -x"
if [ -f "$web/qax.wasm" ]; then
  for f in qax.js qax.wasm; do [ -f "root/usr/share/qax/web/$f" ] || fail "the package's site lacks $f"; done
  echo "the site: $(ls root/usr/share/qax/web | tr '\n' ' ')"
else
  echo "note: no browser build in $web, so the site has no qax.js and qax.wasm (scripts/build-web.sh makes them)"
fi
root/usr/bin/qax-render --version | grep -q '^qax-render ' || fail "the packaged qax-render gives no version"
root/usr/bin/qax-render --wad "$doom/freedoom1.wad" --level E1M1 --no-fps --out shot.png >out.txt 2>err.txt ||
  fail "the packaged qax-render did not render"
[ -s shot.png ] || fail "the packaged qax-render wrote no picture"
echo "the packaged qax-render rendered E1M1"

start_x_server 800x600
root/usr/bin/qax --wad "$doom/freedoom1.wad" --level E1M1 >out.txt 2>err.txt &
pid=$!
"$probe" wait QAX 30 >/dev/null || fail "the packaged qax opened no window"
press Escape
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "the packaged qax ended with status $status"
echo "the packaged qax opened its window and ended on Escape"
