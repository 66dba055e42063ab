# Shared by ./play and ./test: install the Debian 12 packages that are missing, then build.
set -euo pipefail

KNIFECASE_PACKAGES=(
    build-essential cmake ninja-build pkg-config git mold
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libfontconfig-dev
    fonts-noto-core fonts-noto-cjk xdg-utils
    nlohmann-json3-dev libcpp-httplib-dev libssl-dev libcli11-dev libstb-dev
    libsqlite3-dev libpq-dev postgresql libboost1.81-dev libsimdjson-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xfonts-base curl ca-certificates libx11-dev
    desktop-file-utils appstream help2man dpkg-dev file lintian debhelper
    emscripten libharfbuzz-bin chromium chromium-driver brotli pngquant webp vorbis-tools
)

install_missing_packages() {
    local missing=()
    local pkg
    for pkg in "${KNIFECASE_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_all() {
    cmake --preset default >/dev/null
    cmake --build --preset default -j "${KNIFECASE_JOBS:-$(nproc)}"
}

# The browser build into build-web/web/; its libraries are built once per machine (scripts/web-libs.sh).
build_web() {
    cmake --preset web >/dev/null
    cmake --build --preset web -j "${KNIFECASE_JOBS:-$(nproc)}"
}
