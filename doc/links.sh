#!/bin/sh
# Fails, naming each, when a relative link of a Markdown file of the
# repository ([text](path), ![image](path)) leads to no file or folder.
# Paths are taken relative to the linking file's folder, as GitHub and other
# renderers resolve them; a #fragment is dropped, and links with a scheme
# (https:, mailto:) or a fragment alone are left alone. Fenced code blocks
# and code spans are skipped. Needs only sh and awk (and git to list the files, when there).
set -eu
cd "$(dirname "$0")/.."
files=$(git ls-files '*.md' 2>/dev/null || find . -name '*.md' -not -path './build*' -not -path './dist/*')
bad=$(for f in $files; do
  awk -v file="$f" '
    /^[ \t]*```/ { fenced = !fenced; next }
    fenced { next }
    {
      line = $0
      gsub(/`[^`]*`/, "", line)              # code spans are no links
      while (match(line, /\]\([^)]+\)/)) {
        target = substr(line, RSTART + 2, RLENGTH - 3)
        line = substr(line, RSTART + RLENGTH)
        sub(/[ \t].*$/, "", target)          # a "title" after the path
        if (target ~ /^[A-Za-z][A-Za-z0-9+.-]*:/ || target ~ /^#/) continue
        sub(/#.*$/, "", target)
        print FNR " " target
      }
    }' "$f" | while read -r n target; do
    dir=$(dirname "$f")
    [ -e "$dir/$target" ] || echo "$f:$n: $target"
  done
done)
if [ -n "$bad" ]; then
  echo "Relative links that lead nowhere:" >&2
  echo "$bad" >&2
  exit 1
fi
