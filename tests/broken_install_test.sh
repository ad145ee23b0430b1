#!/bin/sh
# An installation whose modules are missing, empty, or lack their table: each program exits with
# status 1 and says so in one line of its error form, naming the module and the loader's reason.
# Usage: broken_install_test.sh BUILD_DIR SOURCE_DIR LIBDIR   (LIBDIR as the build installs it:
# lib, or lib/<triplet> in a Debian package build)
set -eu
build=$1 source=$2 libdir=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
modules=$prefix/$libdir/kestrin-previews
cp -r "$modules" "$prefix/modules.orig"
package=$source/examples/Lighthouse.kbook
failures=0

# expect CASE REASON: every program, on a package that needs its modules, fails with the line
# and writes nothing.
expect() {
    for run in "KestrinThumbnail -s 64 $package $prefix/out.png" "KestrinPreview $package $prefix/out.png" \
        "kestrin-info $package"; do
        name=${run%% *}
        status=0
        # shellcheck disable=SC2086 # split into the program and its arguments on purpose
        "$prefix"/bin/$run >"$prefix/stdout" 2>"$prefix/stderr" || status=$?
        pattern="^$name: $modules/kestrin-[a-z]*\.so: The file could not be read: $2\. (NSCocoaErrorDomain error 256)\$"
        if [ "$status" -ne 1 ] || [ "$(wc -l <"$prefix/stderr")" -ne 1 ] || ! grep -q "$pattern" "$prefix/stderr"; then
            echo "$1: $name exited with $status, saying:"
            cat "$prefix/stderr"
            failures=1
        fi
        if [ -s "$prefix/stdout" ] || [ -e "$prefix/out.png" ]; then
            echo "$1: $name wrote output"
            failures=1
        fi
    done
}

rm -r "$modules"
expect "modules folder missing" "cannot open shared object file: No such file or directory"

cp -r "$prefix/modules.orig" "$modules"
for module in "$modules"/*.so; do : >"$module"; done
expect "empty module files" "file too short"

# Each module in the place of another: it loads, but the table it exports has another name.
for module in "$prefix"/modules.orig/*.so; do
    cp "$prefix/modules.orig/kestrin-digest.so" "$modules/$(basename "$module")"
done
cp "$prefix/modules.orig/kestrin-unicode.so" "$modules/kestrin-digest.so"
expect "modules without their table" "undefined symbol: [A-Za-z]*"

# A large book is hashed while it is parsed; a digest that cannot be taken is still what a book
# that is no JSON reports, as when the digest came first.
large=$prefix/Large.kbook
cp -R "$package" "$large"
head -c 2000000 /dev/zero | tr '\0' '[' >"$large/book.json"
status=0
"$prefix"/bin/kestrin-info "$large" >"$prefix/stdout" 2>"$prefix/stderr" || status=$?
if [ "$status" -ne 1 ] || ! grep -q "^kestrin-info: $modules/kestrin-digest\.so: " "$prefix/stderr"; then
    echo "large book without the digest module: kestrin-info exited with $status, saying:"
    cat "$prefix/stderr"
    failures=1
fi

[ "$failures" -eq 0 ] || exit 1
echo "broken install test: passed"
