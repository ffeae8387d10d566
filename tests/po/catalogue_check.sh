#!/bin/sh
# Every text that the program's sources hand to the message catalogue (the
# marked strings: _(), N_(), gettext(), dgettext(domain, ...), the menu
# builder's popup() and item()) has a translated, non-fuzzy entry in the
# catalogue given.
#   catalogue_check.sh <catalogue.po> <source root> [<folder> ...]
# With folders, only those (below the root) are read; else the whole tree
# but tests/, build folders and .git, and the starter plugins that users
# run (tests/plugins/starter_*).
set -eu
po=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$root"
if [ $# -gt 0 ]; then
    find "$@" -type f | sort >"$work/files"
else
    find . \( -path ./tests -o -path './build*' -o -name .git \) -prune -o \
        -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print >"$work/files"
    [ -d ./tests/plugins ] && find ./tests/plugins -type f -name 'starter_*' >>"$work/files"
    sort -o "$work/files" "$work/files"
fi
xgettext --language=C++ --from-code=UTF-8 --no-location \
    --keyword=_ --keyword=N_ --keyword=gettext --keyword=dgettext:2 --keyword=popup --keyword=item \
    -f "$work/files" -o "$work/sources.pot"
if [ ! -f "$work/sources.pot" ]; then
    echo "no marked strings found" >&2
    exit 1
fi
# Only the texts without an entry matter; entries nothing uses are fine.
if ! msgcmp "$po" "$work/sources.pot" 2>"$work/report"; then
    # Each error names a line of the sources' list (a text with no entry)
    # or of the catalogue (an entry untranslated or fuzzy): show its msgid.
    for file in "$work/sources.pot" "$po"; do
        grep -F "$file:" "$work/report" | grep -v -e "warning:" -e "similar" | sed -n "s|^$file:\([0-9]*\):.*$|\1|p" >"$work/lines"
        awk 'NR == FNR { bad[$1] = 1; next }
             FNR == 1 || /^$/ { first = FNR }
             /^msgid/ { text = $0; inid = 1; next }
             inid && /^"/ { text = text "\n" $0; next }
             /^msgstr/ { inid = 0; for (l = first; l <= FNR; l++) if (l in bad) { print text; break } }' \
            "$work/lines" "$file" >&2
    done
    echo "the texts above have no translated entry in $po" >&2
    exit 1
fi
