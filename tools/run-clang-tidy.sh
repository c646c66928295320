#!/bin/sh
# Runs clang-tidy with the checks of .clang-tidy over the source files in the folders named (the
# game's own, src and tools, unless told) that a build knows (its compile_commands.json), JOBS
# files at a time (all cores unless told), and fails on any finding. The files the build
# generates (moc, uic) are left out, and findings are reported in the project's own headers
# only. Each file costs a few seconds, most of them spent reading the Qt headers.
# Usage: run-clang-tidy.sh BUILD [JOBS [FOLDER...]]
set -eu
build="$(cd "$1" && pwd)"
jobs=${2:-$(nproc)}
[ $# -ge 2 ] && shift 2 || shift $#
folders=${*:-src tools}
source="$(cd "$(dirname "$0")/.." && pwd)"
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
list="$build/clang-tidy-files.txt"
python3 - "$build/compile_commands.json" "$source" "$build" $folders >"$list" <<'PY'
import json, os, sys
database, source, build, *folders = sys.argv[1:]
roots = tuple(os.path.join(source, folder) + os.sep for folder in folders)
files = set()
for entry in json.load(open(database)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(roots) and not path.startswith(build + os.sep):
        files.add(path)
print("\n".join(sorted(files)))
PY
echo "clang-tidy: $(wc -l <"$list") files of $folders"
# Headers of the libraries are seen through the build's include folders (build/include/NAME).
filter="^$source/(src|tests|tools|bench)/|^$build/include/"
if ! xargs -P "$jobs" -n 1 "$tidy" --quiet -p "$build" --header-filter="$filter" <"$list" \
        >"$build/clang-tidy.log" 2>&1; then
    grep -E "(error|warning):" -A 3 "$build/clang-tidy.log" >&2 || cat "$build/clang-tidy.log" >&2
    exit 1
fi
