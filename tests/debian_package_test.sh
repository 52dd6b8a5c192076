#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree and holds it
# against lintian, then checks it without installing it: its file list and
# control data (dpkg-deb -c, -I, -f), its Depends each met by a package this
# machine has installed (read with dpkg-query), no maintainer scripts, and
# its files unpacked (dpkg-deb -x) into the test's scratch folder, where the
# menu entry, metadata and manual page are validated and the packaged game
# is played on an X display of its own through a cross and out through the
# exit screen. Nothing is installed or removed: the machine's packages and
# files are left exactly as they were, whatever else runs beside it, and no
# root is needed. Whatever the test started (its build, its X server, its
# game) and its scratch folder go on the way out, also when it is stopped.
# Usage: debian_package_test.sh
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

missing=()
for tool in dpkg-buildpackage:dpkg-dev dh:debhelper lintian:lintian Xvfb:xvfb xdotool:xdotool import:imagemagick \
            desktop-file-validate:desktop-file-utils appstreamcli:appstream man:man-db; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if ((${#missing[@]})); then
  echo "FAIL: missing Debian packages: ${missing[*]} (bash tools/setup test installs them)" >&2
  exit 1
fi

scratch=$(mktemp -d /tmp/tictactoe-deb-XXXXXX)
build_pid=
game_pid=
xvfb_pid=

# Stops only what this test started, by its id, and removes its folder.
cleanup() {
  # The build runs in a process group of its own: make and the compilers go with it.
  [[ -n $build_pid ]] && kill -- -"$build_pid" 2>/dev/null && wait "$build_pid" 2>/dev/null
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The tools keep whatever they cache in the scratch folder, not in the
# home of whoever runs the test.
export HOME=$scratch/home XDG_CACHE_HOME=$scratch/home/.cache XDG_CONFIG_HOME=$scratch/home/.config
export XDG_DATA_HOME=$scratch/home/.local/share
mkdir -p "$HOME"

# shellcheck source=tests/check_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/check_helpers.sh"
fatal() {
  echo "FAIL: $*" >&2
  exit 1
}

# --- the package, built from the files a clean clone has ----------------------
source_copy=$scratch/tictactoe
mkdir "$source_copy"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked files as they are now, and new ones git does not ignore.
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [[ -e $root/$f ]] && printf '%s\0' "$f"; done |
    tar -C "$root" --null -T - -cf - | tar -C "$source_copy" -xf - || fatal "copying the source tree"
else
  tar -C "$root" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$source_copy" -xf - ||
    fatal "copying the source tree"
fi
grep -qx 'Rules-Requires-Root: no' "$source_copy/debian/control" ||
  fail "debian/control does not say Rules-Requires-Root: no; the package would need root to build"
echo "building the package in $source_copy"
started=$SECONDS
# One job: the package build takes the one test slot ctest gave it. It runs
# in the background, in a session of its own, so that a stopped test stops
# it at once and all of it.
(cd "$source_copy" &&
  exec env -u DISPLAY -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS -u MAKEFLAGS DEB_BUILD_OPTIONS=parallel=1 \
    setsid dpkg-buildpackage -us -uc -b) >"$scratch/build.log" 2>&1 &
build_pid=$!
wait "$build_pid"
build_status=$?
build_pid=
((build_status == 0)) || {
  tail -40 "$scratch/build.log" >&2
  fatal "dpkg-buildpackage -us -uc -b failed"
}
echo "built in $((SECONDS - started)) s"
debs=("$scratch"/tictactoe_*.deb)
changes=("$scratch"/tictactoe_*.changes)
[[ -f ${debs[0]} && -f ${changes[0]} ]] || fatal "no tictactoe_*.deb and .changes next to the source tree"
deb=${debs[0]}

# lintian checks the .deb and the .buildinfo through the .changes. Its notes
# (I:) are shown too, for the hardening ones: a build that lost Debian's
# flags (fortified functions, bind-now) is only noted.
lintian_report=$(lintian -I "${changes[0]}" 2>"$scratch/lintian.log") || cat "$scratch/lintian.log" >&2
echo "lintian: ${lintian_report:-no tags}"
grep -q '^[EW]: ' <<<"$lintian_report" && fail "lintian reports errors or warnings"
grep -q '^.: .* hardening-' <<<"$lintian_report" && fail "the program lacks some of Debian's hardening"

# --- what the package holds (dpkg-deb -c) --------------------------------------
game=/usr/games/tictactoe
desktop=/usr/share/applications/tictactoe.desktop
metainfo=/usr/share/metainfo/com.example.tictactoe.metainfo.xml
manpage=/usr/share/man/man6/tictactoe.6.gz
expected=("$game" "$desktop" "$metainfo" "$manpage" /usr/share/doc/tictactoe/copyright
          /usr/share/doc/tictactoe/changelog.gz)
for n in 32 48 64 96 128 192 256; do
  expected+=("/usr/share/icons/hicolor/${n}x${n}/apps/tictactoe.png")
done

# Each line: mode owner/group size date time ./path (links add " -> target").
listing=$(dpkg-deb -c "$deb") || fatal "dpkg-deb -c cannot read $deb"
for path in "${expected[@]}"; do
  grep -q "^-[^ ]* root/root .* \.$path\$" <<<"$listing" || fail "the package holds no file $path owned by root"
done
grep -q "^-rwxr-xr-x root/root .* \.$game\$" <<<"$listing" || fail "$game is not packaged as a program (rwxr-xr-x)"
# Anything else in it is a fault too: a test program or a stray file that
# the install rules let in.
while read -r mode _ _ _ _ path _; do
  path=${path#.}
  [[ $mode == d* ]] && continue
  [[ " ${expected[*]} " == *" $path "* ]] || fail "the package holds an unexpected file: $mode $path"
done <<<"$listing"
grep -v -q ' root/root ' <<<"$listing" && fail "the package holds files not owned by root: $(grep -v ' root/root ' <<<"$listing")"

# --- its control data (dpkg-deb -I, -f) -----------------------------------------
info=$(dpkg-deb -I "$deb") || fatal "dpkg-deb -I cannot read $deb"
for field in Maintainer Installed-Size Description; do
  grep -q "^ $field: ." <<<"$info" || fail "the package's control data has no $field"
done
arch=$(dpkg --print-architecture)
version=$(cd "$source_copy" && dpkg-parsechangelog -S Version)
for field in "Package tictactoe" "Architecture $arch" "Version $version" "Section games"; do
  value=$(dpkg-deb -f "$deb" "${field%% *}")
  [[ $value == "${field#* }" ]] || fail "the package's ${field%% *} is '$value', not '${field#* }'"
done

# Every dependency is met by a package installed here, read from dpkg's
# database and never installed: then the game unpacked below starts as the
# installed one would. An alternative (a | b) is met by any one of them; a
# name no installed package has may be provided by one (Provides).
installed_as() {
  dpkg-query -W -f='${db:Status-Abbrev}|${Architecture}|${Version}\n' "$1" 2>/dev/null |
    awk -F'|' -v arch="$arch" '$1 ~ /^ii/ && ($2 == arch || $2 == "all") { print $3 }'
}
provided() {
  dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
    awk -F'|' '$1 ~ /^ii/ { print $2 }' | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$1"
}
met() {
  local name op want have
  local spaced=${1//[()]/ }
  read -r name op want <<<"$spaced"
  name=${name%:any}
  have=$(installed_as "$name")
  if [[ -z $have ]]; then
    [[ -z $op ]] && provided "$name"
    return
  fi
  [[ -z $op ]] && return 0
  while read -r v; do dpkg --compare-versions "$v" "$op" "$want" && return 0; done <<<"$have"
  return 1
}
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: ${depends:-none}"
# dpkg-shlibdeps names the libraries the game links, debian/control SDL,
# which the game loads at run time; without them the package would install
# on a system that cannot start it, or that plays it silent and without pads.
for library in libc6 libsdl2-2.0-0; do
  grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "the package does not depend on $library"
done
IFS=',' read -r -a clauses <<<"$depends"
for clause in "${clauses[@]}"; do
  clause=$(sed 's/^ *//; s/ *$//' <<<"$clause")
  [[ -z $clause ]] && continue
  IFS='|' read -r -a alternatives <<<"$clause"
  ok=0
  for alternative in "${alternatives[@]}"; do
    met "$alternative" && ok=1 && break
  done
  ((ok)) || fail "Depends: $clause is met by no package installed here"
done

# Maintainer scripts (postinst, prerm, ...) would run as root on a player's
# machine, and this test installs nothing to run them on: debhelper writes
# none for this package (the desktop's menu and icon caches are refreshed by
# dpkg triggers of the packages that keep them), so the control part holds
# only control and md5sums. Anything else appearing fails the test, to be
# looked at and given a test of its own before it ships.
mkdir "$scratch/control"
dpkg-deb -e "$deb" "$scratch/control" || fatal "dpkg-deb -e cannot read $deb"
for file in "$scratch/control"/*; do
  case ${file##*/} in
    control | md5sums) ;;
    *) fail "the package has a maintainer or control file nothing tests: ${file##*/}" ;;
  esac
done

# --- its files, unpacked into the scratch folder (dpkg-deb -x) ------------------
unpacked=$scratch/unpacked
dpkg-deb -x "$deb" "$unpacked" || fatal "dpkg-deb -x cannot unpack $deb"
# The unpacked files are the ones the package's checksums name.
(cd "$unpacked" && md5sum --quiet -c "$scratch/control/md5sums") >"$scratch/md5.log" 2>&1 ||
  fail "the unpacked files do not match the package's md5sums: $(cat "$scratch/md5.log")"
for path in "${expected[@]}"; do
  [[ -f $unpacked$path ]] || fail "dpkg-deb -x unpacked no $path"
done

# The menu entry names the program as a player's shell finds it: Debian puts
# /usr/games on every user's PATH, here the unpacked one in its place.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$unpacked$desktop")
menu_program=$(PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:$unpacked/usr/games command -v "$exec_name")
[[ $menu_program == "$unpacked$game" ]] ||
  fail "the menu entry's Exec=$exec_name finds '${menu_program}', not the packaged $game"

silent desktop-file-validate desktop-file-validate "$unpacked$desktop"
appstreamcli validate --no-net --pedantic --strict "$unpacked$metainfo" >"$scratch/appstream.log" 2>&1 || {
  cat "$scratch/appstream.log" >&2
  fail "appstreamcli validate"
}
render_with_man() { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" >/dev/null; }
silent "man -l" render_with_man "$unpacked$manpage"
# man finds the page in section 6 of the unpacked tree, as it would under /usr.
man_found=$(man -M "$unpacked/usr/share/man" -w 6 tictactoe 2>/dev/null)
[[ $man_found == "$unpacked$manpage" ]] ||
  fail "man -M finds '${man_found}' for tictactoe in section 6, not the packaged page"

# --- the packaged game, played on an X display of its own -----------------------
# Xvfb picks a free display and names it once it takes connections.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
read -r -t 30 display <"$scratch/display" || fatal "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=:$display

# The colour of one screen pixel as "r g b".
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*#\([0-9A-Fa-f]\{2\}\)\([0-9A-Fa-f]\{2\}\)\([0-9A-Fa-f]\{2\}\).*/\1 \2 \3/p' |
    { read -r r g b && echo $((16#$r)) $((16#$g)) $((16#$b)); }
}
# At 1024 x 768: a corner of the top-left cell of the crosses board, its
# free face light blue and its played face red; and the red of REALLY?.
cell_is_blue() { read -r r g b < <(pixel 592 366) && ((b > r + 60)); }
cell_is_red() { read -r r g b < <(pixel 592 366) && ((r > g + 40 && r > b + 40)); }
really_shown() { read -r r g b < <(pixel 345 345) && ((r > 150 && g < 80 && b < 80)) && ! cell_is_blue; }

# Looks at the screen until `what` shows or the game ends; as long as it takes.
await() {
  local what=$1 until=$((SECONDS + 30))
  while ((SECONDS < until)) && kill -0 "$game_pid" 2>/dev/null; do
    "$what" && return 0
  done
  "$what"
}

SDL_AUDIODRIVER=dummy timeout 120 "$unpacked$game" >"$scratch/game.log" 2>&1 &
game_pid=$!
if ! await cell_is_blue; then
  fail "the main screen did not come up after the WAIT screen"
elif ! { xdotool mousemove 602 376 click 1 && await cell_is_red; }; then
  fail "a click on the top-left cell of the crosses board placed no cross"
elif ! { xdotool key Escape && await really_shown; }; then
  fail "Esc did not bring up the exit screen"
else
  xdotool key Return
fi
wait "$game_pid"
status=$?
game_pid=
((status == 0)) || fail "the packaged game ended with status $status, not 0 after YES: $(cat "$scratch/game.log")"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package built, clean under lintian, its contents, control data and dependencies checked, unpacked, validated and played"
