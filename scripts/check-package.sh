#!/usr/bin/env bash
# Makes the Debian package of build/ (cpack), installs it with dpkg, checks the installed
# files (packaging/check_installed.sh: --version, a scripted run of the sample machine from
# them), and removes the package again. Needs root, and refuses to touch a diskmill-setup
# that is installed already.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}

if [ "$(id -u)" -ne 0 ]; then
  echo "check-package: dpkg needs root" >&2
  exit 1
fi
if dpkg-query -W -f='${Status}' diskmill-setup 2>/dev/null | grep -q 'installed' ||
   [ -e /usr/bin/diskmill-setup ] || [ -e /usr/bin/show-screen-log ]; then
  echo "check-package: a diskmill-setup is installed already; left alone" >&2
  exit 1
fi

rm -f "$build_dir"/diskmill-setup_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
package=$(ls "$build_dir"/diskmill-setup_*.deb)
version=$(dpkg-deb -f "$package" Version)
echo "check-package: $package ($(stat -c %s "$package") bytes), depends on: $(dpkg-deb -f "$package" Depends)"

trap 'dpkg -r diskmill-setup >/dev/null' EXIT
dpkg -i "$package" >/dev/null
packaging/check_installed.sh /usr "$version"
dpkg-query -L diskmill-setup | grep -E '/(bin|man1|completions)/'
