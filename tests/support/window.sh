# Sourced by the shell tests that drive a program on an X display through xdotool. The sourcing
# test sets window_log, a file in its own temporary folder, which takes the searches' X errors.

# Waits for a shown window whose title matches the pattern; prints its id, or fails after a
# minute. A search that meets a window going away as it looks (the dialog before, a completer
# popup) fails with an X error at once: it is tried again until the time is up.
window() { # title pattern
    local id deadline=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$deadline" ]; do
        id=$(timeout 60 xdotool search --sync --onlyvisible --name "$1" 2>>"$window_log" | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    return 1
}
