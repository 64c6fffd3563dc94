#!/usr/bin/env bash
# check_version.sh <repository root>
# The version is written once, in VERSION, and the builds read it there
# (CMake, the Octave package's DESCRIPTION and Contents.m, pyproject.toml,
# setup.py for bwtoolbox.__version__). Fails when a file that carries it as
# text disagrees, or a reader no longer reads it: toolbox/Contents.m's
# version line, CITATION.cff (and its date, that of the newest section of
# CHANGELOG.md), that section's heading, and the release file names of the
# Markdown documents.
set -uo pipefail
cd "$1"
v=$(head -n 1 VERSION)
bad=0
fail() {
  echo "FAIL: $*"
  bad=1
}
[[ $v =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "VERSION holds '$v', not <major>.<minor>.<patch>"
grep -q "^% Version $v " toolbox/Contents.m || fail "toolbox/Contents.m: the version line is not $v"
grep -qx "version: \"$v\"" CITATION.cff || fail "CITATION.cff: the version is not $v"
top=$(grep -m 1 '^## ' CHANGELOG.md)
[[ $top == "## $v — "* ]] || fail "CHANGELOG.md: the newest section, '$top', is not $v"
grep -qx "date-released: \"${top##* }\"" CITATION.cff ||
  fail "CITATION.cff: date-released is not ${top##* }, the date of $v in CHANGELOG.md"
docs=$( (git ls-files '*.md' 2>/dev/null || find . -name '*.md' -not -path './build*') | grep -v '^CHANGELOG.md$')
stale=$(grep -o 'bwtoolbox-[0-9][0-9.]*[0-9]' $docs | sort -u | grep -v ":bwtoolbox-$v\$")
[ -z "$stale" ] || fail "release file names of another version: $(echo $stale)"
grep -q '@VERSION@' octave/DESCRIPTION || fail "octave/DESCRIPTION no longer takes the version from VERSION"
grep -q '^version = {file = "VERSION"}' pyproject.toml || fail "pyproject.toml no longer reads VERSION"
grep -q 'from ._version import __version__' python/bwtoolbox/__init__.py ||
  fail "bwtoolbox.__version__ no longer comes from the generated _version.py"
if [ -f python/bwtoolbox/_version.py ]; then
  grep -qx "__version__ = \"$v\"" python/bwtoolbox/_version.py ||
    fail "python/bwtoolbox/_version.py is stale: make python rewrites it"
fi
[ $bad -eq 0 ] && echo "version $v everywhere"
exit $bad
