#!/usr/bin/env bash
# package_test.sh BUILD_DIR VERSION: makes the Debian package of BUILD_DIR with CPack into a temporary
# folder, unpacks it into a temporary root (dpkg-deb -x) and checks what it installs.
set -euo pipefail
BUILD=$1
VERSION=$2
WORK=$(mktemp -d -t shangque-package-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

if ! (cd "$BUILD" && cpack -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1); then
  cat "$WORK/cpack.log" >&2
  fail "cpack failed"
fi
DEB="$WORK/out/shangque_${VERSION}_amd64.deb"
[ -f "$DEB" ] || fail "no $DEB (made: $(ls "$WORK/out"))"
dpkg-deb -x "$DEB" "$WORK/root"
ROOT="$WORK/root/usr"
for file in bin/shangque bin/shangque-cli share/applications/shangque.desktop \
    share/icons/hicolor/48x48/apps/shangque.png share/icons/hicolor/256x256/apps/shangque.png \
    share/icons/hicolor/scalable/apps/shangque.svg share/man/man1/shangque-cli.1.gz \
    share/bash-completion/completions/shangque-cli share/doc/shangque/README.md; do
  [ -e "$ROOT/$file" ] || fail "the package lacks /usr/$file"
done
depends=$(dpkg-deb -f "$DEB" Depends)
for needed in libqt6widgets6 libcurl fonts-wqy-microhei; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

# the installed tool runs, with its data in a user data folder of its own
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/.local/share"
mkdir -p "$HOME"
[ "$("$ROOT/bin/shangque-cli" --version)" = "shangque-cli $VERSION" ] || fail "--version"
"$ROOT/bin/shangque-cli" hosts >"$WORK/hosts.tsv" || fail "hosts failed"
grep -q $'^merchant\thttps://' "$WORK/hosts.tsv" || fail "hosts lists no merchant host: $(cat "$WORK/hosts.tsv")"

# the desktop entry is valid and names the program and icon installed
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$ROOT/share/applications/shangque.desktop" || fail "desktop entry"
else
  fail "desktop-file-validate is missing (apt package desktop-file-utils, scripts/setup.sh)"
fi
grep -qx 'Exec=shangque' "$ROOT/share/applications/shangque.desktop" || fail "Exec"
grep -qx 'Name=商鹊' "$ROOT/share/applications/shangque.desktop" || fail "Name"

# the manual page lists every command of the tool, and the completion completes them and their options
commands=$("$ROOT/bin/shangque-cli" --help | sed -n '/^Commands:/,/^$/p' | awk 'NF && !/^Commands:/ {print $1}')
[ -n "$commands" ] || fail "no commands in --help"
man=$(gzip -dc "$ROOT/share/man/man1/shangque-cli.1.gz")
for command in $commands; do
  grep -q "^\.B ${command//-/\\\\-}\$" <<<"$man" || fail "the manual page lacks the command $command"
done
complete() { # complete WORD... : what the completion offers for the last word
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _shangque_cli; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$ROOT/share/bash-completion/completions/shangque-cli" shangque-cli "$@"
}
offers() { # offers WORD... -- EXPECTED: the completion of WORD... includes EXPECTED
  local all
  all=$(complete "${@:1:$#-2}")
  grep -qx -- "${!#}" <<<"$all" || fail "completing '${*:1:$#-2}' offers no '${!#}': $all"
}
[ "$(complete keyword-r)" = "keyword-rank" ] || fail "completion of a command: $(complete keyword-r)"
offers --format json plans --k -- --kind
offers plans --kind s -- scene
offers plans --kind s -- search
offers --data-dir /tmp --h -- --host
offers keyword-history --goods 1 --e -- --export
echo "package test: $(basename "$DEB") installs and runs"
