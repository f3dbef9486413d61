# Sourced by the shell tests: `check NAME COMMAND...` runs the command as one assertion, counting
# a pass or printing "FAIL: NAME"; `skip NAME REASON` says why a case cannot run here, counted.
failures=0
passes=0
skips=0

check() {
    local name=$1
    shift
    if "$@"; then
        passes=$((passes + 1))
    else
        echo "FAIL: $name" >&2
        failures=$((failures + 1))
    fi
}

skip() { # name, reason
    echo "SKIP: $1: $2"
    skips=$((skips + 1))
}
