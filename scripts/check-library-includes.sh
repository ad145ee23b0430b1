#!/bin/sh
# Fails when a third-party library's header is included outside the folders whose library links
# that library (platform/README.md), and names the places.
# Usage: scripts/check-library-includes.sh [SOURCE_ROOT]
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"
files=$(scripts/source-files.sh .)
status=0

# allow LIBRARY HEADERS FOLDERS: HEADERS is an extended regular expression for what follows
# "#include <"; FOLDERS are the only ones that may include them.
allow() {
    library=$1 headers=$2 folders=$3
    matches=$(echo "$files" | xargs grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($headers)" |
        awk -F: -v folders="$folders" '{
            n = split(folders, allowed, " ")
            for (i = 1; i <= n; i++) if (index($1, allowed[i] "/") == 1) next
            print
        }' || true)
    [ -z "$matches" ] && return 0
    echo "$matches" | sed "s|\$|   ($library: only in $folders)|"
    status=1
}

allow Cairo 'cairo\.h|cairo-[a-z]+\.h|cairo/' 'platform/cairo'
allow Pango 'pango/' 'platform/text'
allow fontconfig 'fontconfig/' 'platform/text'
allow GLib 'glib\.h|glib/|glib-object\.h|gobject/|gio/' 'platform/base platform/digest platform/pixbuf platform/text tumbler-plugin'
allow gdk-pixbuf 'gdk-pixbuf/' 'platform/pixbuf tumbler-plugin'
allow tumbler 'tumbler/' 'tumbler-plugin'
allow libjpeg 'jpeglib\.h|jerror\.h' 'platform/images bench'
allow libpng 'png\.h|pngconf\.h' 'platform/images'
allow libdeflate 'libdeflate\.h' 'platform/png'
allow pixman 'pixman\.h' 'platform/raster'
allow ICU 'unicode/' 'platform/unicode'
allow OpenSSL 'openssl/' 'platform/digest'
allow RapidJSON 'rapidjson/' 'platform/json'
allow simdjson 'simdjson\.h|simdjson/' 'platform/json'
allow libseccomp 'seccomp\.h' 'platform/sandbox'
allow libcap 'sys/capability\.h' 'platform/sandbox'
allow Qt 'Q[A-Za-z]+>|Qt[A-Za-z]+/' 'kde tests/clients'
allow 'KDE Frameworks' 'K[A-Za-z]+>|KIO/' 'kde tests/clients'
exit $status
