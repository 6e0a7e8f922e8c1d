#!/usr/bin/env bash
# Builds the Debian package from a finished build, unpacks it into a scratch root and
# checks what a user gets: the files and nothing else, a valid menu entry, dependencies
# on the Qt packages, programs that start from where they were installed, and a program
# that keeps its data in the user's folders, never beside itself.
#   check-deb.sh BUILD_FOLDER
set -euo pipefail

build="$(cd "${1:?usage: check-deb.sh BUILD_FOLDER}" && pwd)"
scratch="$(mktemp -d)"
program_pid="" xclip_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill -KILL "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xclip_pid" ]; then kill "$xclip_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "check-deb: $*" >&2; exit 1; }
webengine=$(sed -n 's/^TUCKLO_WEBENGINE:BOOL=//p' "$build/CMakeCache.txt")
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
webview_module="usr/$libdir/tucklo/tucklo-webview.so"
mail_module="usr/$libdir/tucklo/tucklo-mail.so"

# The package, from the build as it is (cpack does not rebuild).
cd "$scratch"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >cpack.log 2>&1; then
  cat cpack.log >&2
  fail "cpack failed"
fi
shopt -s nullglob
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package, got: ${debs[*]:-none}"
deb="${debs[0]}"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(basename "$deb")" = "tucklo_$(field Version)_$(field Architecture).deb" ] || fail "package named $(basename "$deb")"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
[ "$(field Section)" = utils ] || fail "section $(field Section)"
if [ -z "$(field Maintainer)" ] || [ -z "$(field Description)" ]; then fail "no maintainer or description"; fi
depends="$(field Depends)"
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libc6; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
if [ "$webengine" = ON ]; then
  grep -q libqt6webenginecore6-bin <<<"$depends" || fail "Depends lacks the web engine's helper process: $depends"
fi

# Exactly the installed files, nothing the tests or benchmarks build.
root="$scratch/root"
dpkg -x "$deb" "$root"
expected=(
  usr/bin/tucklo usr/bin/tucklo-cli
  usr/share/applications/tucklo.desktop
  usr/share/icons/hicolor/scalable/apps/tucklo.svg
  usr/share/man/man1/tucklo-cli.1.gz
  "$mail_module"
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/tucklo.png")
done
if [ "$webengine" = ON ]; then expected+=("$webview_module"); fi
for translation in "$(dirname "$0")"/../../packaging/translations/*.clf; do
  expected+=("usr/share/tucklo/translations/$(basename "$translation")")
done
installed_files() { (cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort); }
actual="$(installed_files)"
wanted="$(printf '%s\n' "${expected[@]}" | sort)"
[ "$actual" = "$wanted" ] || fail "the package holds other files than expected:
$(diff <(echo "$wanted") <(echo "$actual") || true)"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'; }
for size in 16 22 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/tucklo.png"
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "the ${size}x${size} icon is no PNG"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon measures $(png_size "$icon")"
done
desktop-file-validate "$root/usr/share/applications/tucklo.desktop" || fail "the menu entry is not valid"
gzip -t "$root/usr/share/man/man1/tucklo-cli.1.gz" || fail "the man page is damaged"
binaries=(usr/bin/tucklo usr/bin/tucklo-cli "$mail_module")
if [ "$webengine" = ON ]; then binaries+=("$webview_module"); fi
for binary in "${binaries[@]}"; do
  case "$binary" in
    usr/bin/*) [ -x "$root/$binary" ] || fail "$binary is not executable" ;;
  esac
  if readelf -d "$root/$binary" | grep -Eq "R(UN)?PATH"; then
    fail "$binary looks for libraries in the build: $(readelf -d "$root/$binary" | grep PATH)"
  fi
done
# The web engine comes with its module at the first web page, never with the program.
if readelf -d "$root/usr/bin/tucklo" | grep -Ei "NEEDED.*libQt6(WebEngine|Quick|Qml)"; then
  fail "the program links the web engine itself"
fi
# Likewise the mail library with its module at the first mail.
if readelf -d "$root/usr/bin/tucklo" | grep -Ei "NEEDED.*lib(vmime|gnutls|gsasl)"; then
  fail "the program links the mail library itself"
fi
readelf -d "$root/$mail_module" | grep -q "NEEDED.*libvmime" || fail "the mail module does not bring the mail library"

# The installed programs start with the system's libraries and a home of their own.
home="$scratch/home"
mkdir -p "$home"
environment=(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$scratch/runtime")
run() { env -u LD_LIBRARY_PATH "${environment[@]}" "$@"; }
mkdir -m 0700 "$scratch/runtime"
run "$root/usr/bin/tucklo-cli" --help | grep -q "tucklo-cli list --json" || fail "the installed tucklo-cli does not start"

# The program itself needs an X display; it must make its data folder below
# XDG_DATA_HOME and leave its own folder as it was.
if [ -z "${DISPLAY:-}" ]; then
  echo "check-deb: no DISPLAY, the installed program was not started" >&2
  exit 0
fi
everything_installed() { (cd "$root" && find . -mindepth 1 | sort); }
before="$(everything_installed)"
# Started by exec, so that the PID is the program's own and the signals below reach it.
(exec env -u LD_LIBRARY_PATH "${environment[@]}" "$root/usr/bin/tucklo") >"$scratch/tucklo.log" 2>&1 &
program_pid=$!
# Once it answers, it keeps a text given through tucklo-cli; asked to end, it saves.
for _ in $(seq 1 100); do
  run "$root/usr/bin/tucklo-cli" add "kept by the installed program" >/dev/null 2>&1 && break
  kill -0 "$program_pid" 2>/dev/null || fail "the installed program stopped: $(cat "$scratch/tucklo.log")"
  sleep 0.2
done
# An HTML item is shown by the web engine, which the installed program finds in its module.
if [ "$webengine" = ON ]; then
  printf '<p>shown by the <b>web engine</b></p>' >"$scratch/item.html"
  (exec env "${environment[@]}" xclip -quiet -selection clipboard -t text/html -i "$scratch/item.html") >/dev/null 2>&1 &
  xclip_pid=$!
  module_loaded=""
  for _ in $(seq 1 100); do
    if grep -q "$root/$webview_module" "/proc/$program_pid/maps"; then module_loaded=yes; break; fi
    sleep 0.2
  done
  kill "$xclip_pid" 2>/dev/null || true
  xclip_pid=""
  [ -n "$module_loaded" ] || fail "the installed program did not load its web viewer module: $(tail -5 "$scratch/tucklo.log")"
fi
kill -TERM "$program_pid"
wait "$program_pid" || true
program_pid=""
[ -d "$home/.local/share/tucklo/QuillonSettings" ] || fail "the installed program made no data folder below XDG_DATA_HOME"
run "$root/usr/bin/tucklo-cli" list --json | grep -q "kept by the installed program" ||
  fail "the installed program did not keep the text: $(tail -5 "$scratch/tucklo.log")"
[ "$(everything_installed)" = "$before" ] || fail "the program wrote beside itself:
$(diff <(echo "$before") <(everything_installed) || true)"
echo "check-deb: $(basename "$deb") is complete; Depends: $depends"
