# Sourced by the shell tests: `check NAME COMMAND...` runs the command as one assertion, counting
# a pass or printing "FAIL: NAME".
failures=0
passes=0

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
