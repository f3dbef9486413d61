# Sourced by the scripts that make Debian 12 roots with mmdebstrap: `debian_sources` sets the
# array sources to the bookworm lines of the Debian archive this machine's apt uses, read from its
# sources at run time, or fails when there is none.
debian_sources() {
    local file archive security
    archive_uris() {
        for file in /etc/apt/sources.list /etc/apt/sources.list.d/*; do
            [ -f "$file" ] || continue
            case $file in
            *.sources) sed -n 's/^URIs:[[:space:]]*//p' "$file" | tr ' ' '\n' ;;
            *.list)
                sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]*\)\?\([^[:space:]]\+\).*/\2/p' "$file"
                ;;
            esac
        done | sed 's|/*$||'
    }
    archive=$(archive_uris | grep -m 1 '/debian$' || true)
    security=$(archive_uris | grep -m 1 '/debian-security$' || true)
    if [ -z "$archive" ]; then
        echo "FAIL: no Debian archive in this machine's apt sources" >&2
        return 1
    fi
    sources=("deb $archive bookworm main" "deb $archive bookworm-updates main")
    [ -n "$security" ] && sources+=("deb $security bookworm-security main")
    return 0
}
