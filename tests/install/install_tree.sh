#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the installed files with the desktop and
# AppStream validators, moves the prefix elsewhere and plays a day with the moved game.
#   install_tree.sh CMAKE BUILD_DIR APP_ID
set -euo pipefail
cmake_cmd=$1 build=$2 app_id=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

"$cmake_cmd" --install "$build" --prefix "$tmp/first" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install failed"; }
share=$tmp/first/share
for f in bin/foodstall share/foodstall/packages share/foodstall/resources \
         share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml share/man/man6/foodstall.6.gz; do
  [ -e "$tmp/first/$f" ] || fail "$f was not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  [ -s "$share/icons/hicolor/${size}x${size}/apps/foodstall.png" ] || fail "no ${size}x${size} icon"
done
desktop-file-validate "$share/applications/$app_id.desktop" || fail "desktop-file-validate found faults"
appstreamcli validate --no-net --pedantic "$share/metainfo/$app_id.metainfo.xml" >"$tmp/as.log" 2>&1 \
  || { cat "$tmp/as.log"; fail "appstreamcli validate found faults"; }
appstreamcli validate-tree --no-net "$tmp/first" >"$tmp/as.log" 2>&1 \
  || { cat "$tmp/as.log"; fail "appstreamcli validate-tree found faults"; }

# The tree works wherever it is: nothing points back at the build or the first prefix.
mv "$tmp/first" "$tmp/moved"
game=$tmp/moved/bin/foodstall
unset FOODSTALL_CONTENT_DIR FOODSTALL_ASSETS FOODSTALL_DATA_DIR
"$game" --headless --autoplay --days 1 --seed 1 --data-dir "$tmp/data" >"$tmp/play.log" 2>&1 \
  || { tail -20 "$tmp/play.log"; fail "the moved game did not play a day"; }
grep -q '^day 1: earned' "$tmp/play.log" || fail "the moved game printed no day"
[ -s "$tmp/data/gameData_v5.json" ] || fail "the moved game saved nothing"
"$game" --summary --data-dir "$tmp/data" >"$tmp/summary.log" 2>&1 || { cat "$tmp/summary.log"; fail "--summary failed"; }
grep -q 'level 1, day 2 of the level' "$tmp/summary.log" || { cat "$tmp/summary.log"; fail "the save does not hold the day played"; }

# A game without its content says where it looked, on one line, and stops.
cp "$game" "$tmp/lonely"
if "$tmp/lonely" --headless --frames 1 --data-dir "$tmp/data" 2>"$tmp/err.log"; then fail "a game without content ran"; fi
[ "$(wc -l <"$tmp/err.log")" -eq 1 ] || { cat "$tmp/err.log"; fail "a missing content folder printed more than one line"; }
grep -qF "$tmp/content" "$tmp/err.log" || { cat "$tmp/err.log"; fail "the message does not name the folders tried"; }
if "$game" --content-dir "$tmp/nowhere" --headless --frames 1 2>"$tmp/err.log"; then fail "--content-dir to nowhere ran"; fi
grep -qF "$tmp/nowhere" "$tmp/err.log" || { cat "$tmp/err.log"; fail "--content-dir is not the folder looked in"; }

# No display and no --headless: one clear line and status 1, not a window nobody sees.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$tmp" \
  "$game" --data-dir "$tmp/data" >"$tmp/out.log" 2>"$tmp/err.log" || status=$?
[ "$status" -eq 1 ] || fail "without a display the game ended with status $status, not 1"
grep -qF "no display found: run it on a desktop, or use --headless" "$tmp/err.log" \
  || { cat "$tmp/err.log"; fail "without a display the game did not say so"; }
echo "install test: installed, validated, moved and played a day"
