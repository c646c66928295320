#!/bin/sh
# The game as a player installs it, from this build: `cmake --install` into a temporary
# prefix, then the checks of installed_game.sh on that prefix.
# Usage: installed_e2e.sh build-folder version    Exits 77 (skipped) when a tool is missing.
set -u
build=$1
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
sh "$(dirname "$0")/installed_game.sh" "$work/prefix" "$version"
