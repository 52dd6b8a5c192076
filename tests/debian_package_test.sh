#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree, holds it against
# lintian, installs it with apt, plays the installed game on an X display of
# its own through a cross and out through the exit screen, checks the
# installed menu entry, metadata and manual page, then purges the package and
# checks that nothing of it is left. The machine is left as it was found: the
# package, and anything apt pulled in for it, is purged on the way out.
# Needs root or passwordless sudo (apt); skipped otherwise.
# Usage: debian_package_test.sh
set -uo pipefail

readonly kSkip=77
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
  else
    echo "SKIP: installing a package needs root or passwordless sudo, and this run has neither"
    exit $kSkip
  fi
fi
if dpkg-query -W -f='${Status}' tictactoe 2>/dev/null | grep -q "installed"; then
  echo "SKIP: a tictactoe package is installed already; this test would replace it"
  exit $kSkip
fi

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
# apt reads the .deb as its own unprivileged user.
chmod 755 "$scratch"
installed=0
game_pid=
xvfb_pid=
packages_before=$(dpkg-query -W -f='${Package}\n' | sort)

cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if ((installed)); then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tictactoe >/dev/null 2>&1
  fi
  # Whatever apt installed for the package goes too.
  local pulled
  pulled=$(comm -13 <(echo "$packages_before") <(dpkg-query -W -f='${Package}\n' | sort))
  if [[ -n $pulled ]]; then
    echo "purging what apt installed with the package: $pulled" >&2
    # shellcheck disable=SC2086
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $pulled >/dev/null 2>&1
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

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
echo "building the package in $source_copy"
started=$SECONDS
# One job: the package build takes the one test slot ctest gave it.
(cd "$source_copy" &&
  env -u DISPLAY -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS -u MAKEFLAGS DEB_BUILD_OPTIONS=parallel=1 \
    dpkg-buildpackage -us -uc -b) >"$scratch/build.log" 2>&1 || {
  tail -40 "$scratch/build.log" >&2
  fatal "dpkg-buildpackage -us -uc -b failed"
}
echo "built in $((SECONDS - started)) s"
debs=("$scratch"/tictactoe_*.deb)
changes=("$scratch"/tictactoe_*.changes)
[[ -f ${debs[0]} && -f ${changes[0]} ]] || fatal "no tictactoe_*.deb and .changes next to the source tree"

# lintian checks the .deb and the .buildinfo through the .changes. Its notes
# (I:) are shown too, for the hardening ones: a build that lost Debian's
# flags (fortified functions, bind-now) is only noted.
lintian_report=$(lintian -I "${changes[0]}" 2>"$scratch/lintian.log") || cat "$scratch/lintian.log" >&2
echo "lintian: ${lintian_report:-no tags}"
grep -q '^[EW]: ' <<<"$lintian_report" && fail "lintian reports errors or warnings"
grep -q '^.: .* hardening-' <<<"$lintian_report" && fail "the program lacks some of Debian's hardening"

# --- installed with apt -------------------------------------------------------
packaged_paths=$(dpkg-deb -c "${debs[0]}" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$')
absent_before=()
while IFS= read -r path; do
  [[ -e $path ]] || absent_before+=("$path")
done <<<"$packaged_paths"

(cd "$scratch" && "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "./$(basename "${debs[0]}")") >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log" >&2
  fatal "apt-get install ./tictactoe_*.deb failed"
}
installed=1

if grep -qs '^path-exclude.*/usr/share/\(man\|doc\)' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/*; then
  echo "WARNING: dpkg is set to leave out manual pages or documents here (/etc/dpkg/dpkg.cfg.d)" >&2
fi
game=/usr/games/tictactoe
desktop=/usr/share/applications/tictactoe.desktop
metainfo=/usr/share/metainfo/com.example.tictactoe.metainfo.xml
manpage=/usr/share/man/man6/tictactoe.6.gz
for file in "$game" "$desktop" "$metainfo" "$manpage" /usr/share/doc/tictactoe/copyright; do
  [[ -f $file ]] || fail "not installed: $file"
done
for n in 32 48 64 96 128 192 256; do
  [[ -f /usr/share/icons/hicolor/${n}x${n}/apps/tictactoe.png ]] || fail "no ${n}x${n} icon installed"
done

# The menu entry names the program as a player's shell finds it: Debian puts
# /usr/games on every user's PATH.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
found=$(PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games command -v "$exec_name")
[[ $found == "$game" ]] || fail "the menu entry's Exec=$exec_name finds '${found}', not $game"

silent desktop-file-validate desktop-file-validate "$desktop"
appstreamcli validate --no-net --pedantic --strict "$metainfo" >"$scratch/appstream.log" 2>&1 || {
  cat "$scratch/appstream.log" >&2
  fail "appstreamcli validate"
}
render_with_man() { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" >/dev/null; }
silent "man -l" render_with_man "$manpage"
[[ $(man -w 6 tictactoe 2>/dev/null) == "$manpage" ]] || fail "man does not find tictactoe in section 6"

# --- the installed game, played on an X display of its own ----------------------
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

SDL_AUDIODRIVER=dummy timeout 120 "$game" >"$scratch/game.log" 2>&1 &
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
((status == 0)) || fail "the installed game ended with status $status, not 0 after YES: $(cat "$scratch/game.log")"

# --- purged: nothing of it is left ---------------------------------------------
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tictactoe >"$scratch/purge.log" 2>&1 ||
  fail "apt-get purge tictactoe: $(cat "$scratch/purge.log")"
installed=0
dpkg -s tictactoe >/dev/null 2>&1 && fail "dpkg -s still knows tictactoe"
dpkg -L tictactoe >/dev/null 2>&1 && fail "dpkg -L still lists tictactoe's files"
for path in "${absent_before[@]}"; do
  [[ -e $path ]] && fail "left behind after purging: $path"
done

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package built, clean under lintian, installed, played, validated and purged"
