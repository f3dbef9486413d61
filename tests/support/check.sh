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

# The emulator and its options, as words, where VOREL_EMULATOR names one; empty otherwise. A test
# that must start the program with no shell between runs "${emulator[@]}" PROGRAM.
read -r -a emulator <<<"${VOREL_EMULATOR:-}"

# through_emulator PROGRAM: what a test runs to start PROGRAM. Where VOREL_EMULATOR names an
# emulator and its options (qemu-user, for a build of another processor: tools/test-arm64.sh), a
# script in the current folder that runs PROGRAM through it, so that every way a test starts the
# program (directly, with exec, from Python or from another shell) goes through the emulator;
# PROGRAM itself otherwise.
through_emulator() {
    if [ -z "${VOREL_EMULATOR:-}" ]; then
        echo "$1"
        return
    fi
    local script
    script=$PWD/$(basename "$1").emulated
    printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$VOREL_EMULATOR" "$1" > "$script"
    chmod +x "$script"
    echo "$script"
}
