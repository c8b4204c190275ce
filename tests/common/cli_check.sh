# Shared by the shell tests of the kelp tool: a scratch folder and two checks
# that print "ok: ..." or "FAILED: ..." and remember any failure in $fail.
# It defines $dir, $fail, expect and check.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
expect() {  # expect STATUS DESCRIPTION COMMAND...
  local want=$1 what=$2
  shift 2
  "$@" >"$dir/stdout" 2>"$dir/stderr"
  local got=$?
  if [ "$got" = "$want" ]; then echo "ok: $what"; else
    echo "FAILED: $what (status $got, want $want): $(cat "$dir/stderr")"
    fail=1
  fi
}
check() { if eval "$1"; then echo "ok: $2"; else echo "FAILED: $2"; fail=1; fi; }
