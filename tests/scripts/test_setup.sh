#!/bin/sh
# scripts/setup as root without sudo, as a user with sudo, as a user without
# sudo, and with nothing missing: it raises its rights only when it installs
# something and is not root. Nothing is installed: each case runs the script
# with a PATH of one folder, which holds stand-ins for id, dpkg-query,
# apt-get and (where the case has it) sudo, recording how they were called,
# and copies of the plain tools the script uses. The machine's own sudo and
# package manager are not on it, nor anything else: a command the case does
# not provide is not found, and that fails the case.
set -u
setup="$1/scripts/setup"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/expect.sh"
shell=$(command -v sh)

# make_bin DIR UID MISSING WITH_SUDO
make_bin() {
  dir=$1
  mkdir -p "$dir"
  for tool in grep env; do
    cp "$(command -v "$tool")" "$dir/$tool"
  done
  printf '#!/bin/sh\necho %s\n' "$2" >"$dir/id"
  if [ "$3" = yes ]; then
    printf '#!/bin/sh\necho "deinstall ok config-files"\n' >"$dir/dpkg-query"
  else
    printf '#!/bin/sh\necho "install ok installed"\n' >"$dir/dpkg-query"
  fi
  printf '#!/bin/sh\necho "apt-get [${DEBIAN_FRONTEND:-}] $*" >>"%s/calls"\n' "$dir" >"$dir/apt-get"
  if [ "$4" = yes ]; then
    # Like sudo: runs the command without the caller's environment, on a
    # PATH of its own, which here is the case's folder again.
    printf '#!/bin/sh\necho "sudo $1" >>"%s/calls"\nexec env -i PATH="%s" "$@"\n' "$dir" "$dir" >"$dir/sudo"
  fi
  chmod +x "$dir"/*
  : >"$dir/calls"
}

# check NAME EXPECTED_STATUS DIR GREP_PATTERN... (patterns prefixed with ! must not match)
check() {
  name=$1 expected=$2 dir=$3
  shift 3
  status=0
  env -i PATH="$dir" "$shell" "$setup" >"$dir/out" 2>&1 || status=$?
  expect "$name" "$expected" "$status" "$dir" "$@" "!not found"
}

make_bin "$work/root" 0 yes no
check "root without sudo installs directly" 0 "$work/root" "apt-get .* update" "apt-get \\[noninteractive\\] install -y" "!sudo"

make_bin "$work/user" 1000 yes yes
check "user with sudo installs through sudo" 0 "$work/user" "sudo apt-get" "sudo env" "apt-get \\[noninteractive\\] install -y"

make_bin "$work/nosudo" 1000 yes no
check "user without sudo is told to run it as root" 1 "$work/nosudo" "run scripts/setup as root" "!apt-get"

make_bin "$work/present" 1000 no yes
check "nothing missing needs no rights" 0 "$work/present" "all packages present" "!sudo" "!apt-get"

finish
