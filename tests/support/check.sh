# Sourced by the shell tests: `check NAME COMMAND...` runs the command as one assertion, counting
# a pass or printing "FAIL: NAME"; `skip NAME REASON` says why a case cannot run here, counted.
# A script that a signal ends (a write to a pipe whose reader is gone, a stop from outside) says
# after which check it was, and ends with the signal's status, its EXIT trap (the clean-up of its
# folder) run.
failures=0
passes=0
skips=0
last_check="(none yet)"

for signal in PIPE TERM INT HUP; do
    # shellcheck disable=SC2064 # the signal's name is meant to be fixed here
    trap "echo \"DIED: SIG$signal after the check '\$last_check' (\$passes passed, \$failures failed)\" >&2
        exit $((128 + $(kill -l $signal)))" $signal
done

check() {
    local name=$1
    shift
    last_check=$name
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
