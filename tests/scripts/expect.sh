# Shared by the script tests: counts and reports each case's outcome.
# Sourced; the caller runs the script under test itself, then calls
#   expect NAME EXPECTED_STATUS STATUS DIR GREP_PATTERN...
# where DIR holds the case's "out" (the script's output) and "calls" (what
# the stand-ins recorded); patterns prefixed with ! must not match. finish
# prints the counts and fails when a case did.
failures=0
passes=0

expect() {
  name=$1 expected=$2 status=$3 dir=$4
  shift 4
  ok=1
  [ "$status" -eq "$expected" ] || { echo "$name: exit $status, expected $expected"; ok=0; }
  for pattern in "$@"; do
    case $pattern in
      !*) if grep -q -- "${pattern#!}" "$dir/calls" "$dir/out"; then echo "$name: found '${pattern#!}'"; ok=0; fi ;;
      *) if ! grep -q -- "$pattern" "$dir/calls" "$dir/out"; then echo "$name: missing '$pattern'"; ok=0; fi ;;
    esac
  done
  if [ $ok -eq 1 ]; then
    passes=$((passes + 1)); echo "ok: $name"
  else
    failures=$((failures + 1)); sed 's/^/  | /' "$dir/out" "$dir/calls"
  fi
}

finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
