#!/usr/bin/env bash
# Makes the page's folder from the linked game: every file but index.html, sw.js and the manifest under
# a name with its content's hash (NAME.<16 hex>.EXT, kept a year by browsers), index.html, the manifest
# and the service worker filled in, and FILE.br and FILE.gz beside every file for the server to choose.
# The files of LATER_DIR, which the game does without at first, go into one archive that the page
# fetches once the game runs: a line with the JSON list of [path, bytes], then their bytes in turn.
# Usage: web-pack.sh LINKED_DIR PAGE_SOURCES ICONS LATER_DIR OUT_DIR [FILE=NAME...]  (FILE beside as NAME)
set -euo pipefail
linked="$1" sources="$2" icons="$3" laterDir="$4" out="$5"
shift 5

rm -rf "$out.new"
mkdir -p "$out.new"
cd "$out.new"

# Copies a file under its hashed name and prints that name.
hashed() {
    local from="$1" name="$2"
    local hash
    hash="$(sha256sum "$from" | cut -c1-16)"
    local target="${name%.*}.$hash.${name##*.}"
    cp "$from" "$target"
    echo "$target"
}

# The page's file system holds LATER_DIR's files under /assets.
(
    cd "$laterDir"
    mapfile -t entries < <(find . -type f | sort)
    list=""
    for entry in "${entries[@]}"; do
        list+="[\"/assets/${entry#./}\",$(stat -c %s "$entry")],"
    done
    printf '[%s]\n' "${list%,}"
    cat "${entries[@]}"
) >"$out.later"

js="$(hashed "$linked/knifecase.js" knifecase.js)"
wasm="$(hashed "$linked/knifecase.wasm" knifecase.wasm)"
data="$(hashed "$linked/knifecase.data" knifecase.data)"
later="$(hashed "$out.later" knifecase.later.data)"
rm "$out.later"
page="$(hashed "$sources/page.js" page.js)"
icon32="$(hashed "$icons/32.png" icon-32.png)"
icon192="$(hashed "$icons/192.png" icon-192.png)"
icon512="$(hashed "$icons/512.png" icon-512.png)"
maskable="$(hashed "$icons/maskable-512.png" icon-maskable-512.png)"

files="{\"js\":\"$js\",\"wasm\":\"$wasm\",\"data\":\"$data\",\"later\":\"$later\",\"sizes\":{\"wasm\":$(stat -c %s "$wasm"),\"data\":$(stat -c %s "$data")}}"
sed -e "s|@FILES@|$files|" -e "s|@JS@|$js|" -e "s|@PAGEJS@|$page|" -e "s|@ICON32@|$icon32|" \
    -e "s|@ICON192@|$icon192|" "$sources/index.html" >index.html
sed -e "s|@ICON192@|$icon192|" -e "s|@ICON512@|$icon512|" -e "s|@MASKABLE512@|$maskable|" \
    "$sources/manifest.webmanifest" >manifest.webmanifest

# The service worker keeps everything but itself; its version follows every file's content.
precached=(./ manifest.webmanifest "$js" "$wasm" "$data" "$later" "$page" "$icon32" "$icon192" "$icon512" "$maskable")
version="$(cat index.html manifest.webmanifest | sha256sum | cut -c1-16)"
list="$(printf '"%s",' "${precached[@]}")"
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|[${list%,}]|" "$sources/sw.js" >sw.js

for extra in "$@"; do
    cp "${extra%%=*}" "${extra#*=}"
done

for file in *; do
    brotli -q 11 -k -f "$file"
    gzip -9 -k -n -f "$file"
done

rm -rf "$out"
mv "$out.new" "$out"
