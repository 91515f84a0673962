#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get, plays a day with the installed game and
# removes the package again. It changes the machine's packages, so it runs only as root and is
# meant for throwaway machines (CI).
#   debian_package.sh PRESET
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "debian package test: skipped, it installs a package and needs root (a throwaway machine)"
  exit 0
fi
fail() { echo "debian package test: $*" >&2; exit 1; }

tmp=$(mktemp -d)
# Checkouts on one machine take turns with the one package name.
exec 9>/tmp/foodstall-debian-package-test.lock
flock 9
cleanup() {
  if dpkg-query -W foodstall >/dev/null 2>&1; then apt-get remove -y -q --purge foodstall >/dev/null 2>&1 || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
cmake --build --preset "$preset" --target package >"$tmp/package.log" 2>&1 || { cat "$tmp/package.log"; fail "the package was not built"; }
deb=$(ls -t build/"$preset"/foodstall_*.deb | head -n 1)
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q -o DPkg::Lock::Timeout=300 "./$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt-get install failed"; }

[ "$(command -v foodstall)" = /usr/bin/foodstall ] || fail "foodstall is not /usr/bin/foodstall on the PATH"
for f in $(dpkg -L foodstall | grep -E '/applications/.*\.desktop$'); do desktop-file-validate "$f" || fail "$f is not valid"; done
for f in $(dpkg -L foodstall | grep -E '/metainfo/.*\.xml$'); do
  appstreamcli validate --no-net --pedantic "$f" >"$tmp/as.log" 2>&1 || { cat "$tmp/as.log"; fail "$f is not valid"; }
done
(cd "$tmp" && env -u FOODSTALL_CONTENT_DIR -u FOODSTALL_ASSETS -u FOODSTALL_DATA_DIR -u XDG_DATA_HOME HOME="$tmp/home" \
   foodstall --headless --autoplay --days 1) >"$tmp/play.log" 2>&1 || { tail -20 "$tmp/play.log"; fail "the installed game did not play a day"; }
grep -q '^day 1: earned' "$tmp/play.log" || fail "the installed game printed no day"
[ -s "$tmp/home/.local/share/foodstall/gameData_v5.json" ] || fail "the installed game saved nothing in ~/.local/share/foodstall"

apt-get remove -y -q --purge -o DPkg::Lock::Timeout=300 foodstall >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt-get remove failed"; }
for f in /usr/bin/foodstall /usr/share/foodstall; do [ ! -e "$f" ] || fail "$f is left after removing the package"; done
echo "debian package test: $deb installed, played a day and removed"
