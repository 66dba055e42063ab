#!/usr/bin/env bash
# Builds SDL2, SDL2_ttf (FreeType, HarfBuzz), SDL2_image (libpng, zlib, libwebp) and SDL2_mixer (Ogg Vorbis
# through its own stb_vorbis) for the browser
# from Debian 12's source packages, once per machine, into a cache folder outside any build tree.
# Prints the cache's prefix (include/, lib/) on its last line. Quick when the cache is already built.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cache="${KNIFECASE_WEB_LIBS:-${XDG_CACHE_HOME:-$HOME/.cache}/knifecase/web-libs}"
# The recipe is this script: a changed script builds a fresh prefix beside the old one.
recipe="$(sha256sum "$here/web-libs.sh" | cut -c1-16)"
prefix="$cache/$recipe"
# Two builds starting at once (./play and ./test) build the cache once.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

export NODE_PATH=/usr/share/nodejs
jobs="${KNIFECASE_JOBS:-$(nproc)}"
work="$cache/work-$recipe"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src" "$prefix"
log="$work/build.log"
echo "Building the browser libraries into $prefix (log: $log)" >&2

# A private apt configuration with the source index of bookworm main; the machine's lists stay as they are.
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$work/apt/sources.list"
apt_private=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache")
apt-get "${apt_private[@]}" update >>"$log" 2>&1

# The unpacked source folder of a package, with Debian's patches applied.
fetch() {
    (cd "$work/src" && apt-get "${apt_private[@]}" source "$1" >>"$log" 2>&1)
    find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n 1
}

common_flags="-O2"
cmake_build() {
    local name="$1" source="$2"
    shift 2
    echo "  $name" >&2
    emcmake cmake -S "$source" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_C_FLAGS="$common_flags" -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1
    cmake --build "$work/build-$name" -j "$jobs" >>"$log" 2>&1
    cmake --install "$work/build-$name" >>"$log" 2>&1
}

fail() {
    echo "web-libs: building failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
}
trap fail ERR

# zlib's CMake build does not cross-compile cleanly here; its own configure does.
zlib="$(fetch zlib zlib)"
echo "  zlib" >&2
(cd "$zlib" && CFLAGS="$common_flags" emconfigure ./configure --static --prefix="$prefix" >>"$log" 2>&1 &&
    emmake make -j "$jobs" libz.a >>"$log" 2>&1 && emmake make install >>"$log" 2>&1)

cmake_build libpng "$(fetch libpng1.6 libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"

# FreeType's own zlib copy would clash with zlib itself at the link.
cmake_build freetype "$(fetch freetype freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BROTLI=ON \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"

cmake_build harfbuzz "$(fetch harfbuzz harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
    -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" -DCMAKE_CXX_FLAGS="$common_flags"

cmake_build libwebp "$(fetch libwebp libwebp)" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
    -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_ENABLE_SIMD=OFF

cmake_build sdl2 "$(fetch libsdl2 libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF

cmake_build sdl2-ttf "$(fetch libsdl2-ttf libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON \
    -DSDL2TTF_SAMPLES=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"

cmake_build sdl2-image "$(fetch libsdl2-image libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_BMP=OFF \
    -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2"

cmake_build sdl2-mixer "$(fetch libsdl2-mixer libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_GME=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"

trap - ERR
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
