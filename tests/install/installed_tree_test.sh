#!/usr/bin/env bash
# `cmake --install` of this build into a scratch prefix gives a working, stripped install.
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$DISKMILL_BINARY_DIR" --prefix "$prefix" >/dev/null
version=$("$DISKMILL_SETUP" --version)
"$DISKMILL_SOURCE_DIR/packaging/check_installed.sh" "$prefix" "${version#diskmill-setup }"
