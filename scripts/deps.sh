#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, and only those missing.
# Run by scripts/test.sh and scripts/run.sh; scripts/package.sh passes the packaging tools
# it needs besides as arguments.
set -euo pipefail

QV_PACKAGES=(
    build-essential cmake ninja-build pkg-config dpkg-dev file
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev qtkeychain-qt6-dev
    qt6-l10n-tools qt6-tools-dev
    libqt6svg6 qt6-qpa-plugins libx11-dev
    libsqlite3-dev libsodium-dev libargon2-dev libbenchmark-dev libpq-dev postgresql libnats-dev nats-server
    clang libclang-rt-14-dev
    fonts-liberation xvfb xauth tzdata at-spi2-core dbus-daemon
    "$@"
)

missing=()
for p in "${QV_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
