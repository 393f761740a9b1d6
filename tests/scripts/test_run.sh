#!/bin/sh
# scripts/run without and with an X display, in a copy of the script whose
# cmake, sample server, seeding tool and program are stand-ins that record
# how they were called; nothing is built or started.
set -u
run="$1/scripts/run"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/expect.sh"

# make_tree DIR
make_tree() {
  dir=$1
  mkdir -p "$dir/bin" "$dir/tree/scripts" "$dir/tree/build/bin"
  cp "$run" "$dir/tree/scripts/run"
  for tool in bin/cmake tree/scripts/sample-server tree/build/bin/zephra-seed tree/build/bin/zephra; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "${tool##*/}" "$dir" >"$dir/$tool"
    chmod +x "$dir/$tool"
  done
  : >"$dir/calls"
}

# check NAME EXPECTED_STATUS DIR DISPLAY GREP_PATTERN... (patterns prefixed with ! must not match)
check() {
  name=$1 expected=$2 dir=$3 display=$4
  shift 4
  status=0
  if [ -n "$display" ]; then
    env -i PATH="$dir/bin:/usr/bin:/bin" DISPLAY="$display" sh "$dir/tree/scripts/run" >"$dir/out" 2>&1 || status=$?
  else
    env -i PATH="$dir/bin:/usr/bin:/bin" sh "$dir/tree/scripts/run" >"$dir/out" 2>&1 || status=$?
  fi
  expect "$name" "$expected" "$status" "$dir" "$@"
}

make_tree "$work/nodisplay"
check "without a display it builds, then says why it stops" 1 "$work/nodisplay" "" \
  "cmake --build build .*--target zephra zephra-sampleserver zephra-seed" \
  "DISPLAY is not set" "xvfb-run -a scripts/run" "!sample-server" "!zephra-seed " "!^zephra "

make_tree "$work/display"
check "with a display it seeds and starts the program" 0 "$work/display" ":5" \
  "cmake --build build" "sample-server" "zephra-seed build/bin" "^zephra $" "!DISPLAY is not set"

finish
