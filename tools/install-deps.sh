#!/usr/bin/env bash
# Installs what building, testing and benchmarking MERIDOX need (Debian packages), when
# missing; picocom and socat are the benchmarks' peers, clang builds the fuzz targets,
# lrzsz (sx, rx) is the XMODEM peer of the tests and benchmarks, python3-xmodem the
# second XMODEM peer (CRC and 1K modes) of the tests; xvfb, xterm and xdotool
# run a stock xterm for the Alt-key test; lintian checks the .deb the install test makes;
# vim-tiny, less, dialog, vttest and procps (top)
# are the remote programs the ANSI terminal is compared with; inetutils-telnetd
# (Debian's telnetd) is the telnet host on 127.0.0.1 that the transfer tests dial
# through the built-in modem (started by the tests on a port of their own: it brings
# inetd along, which the package leaves stopped and which the tests never use).
# Run as root, or with sudo available.
set -euo pipefail
packages=(build-essential cmake pkg-config python3 libncurses-dev libtelnet-dev libgtest-dev
          googletest libbenchmark-dev tmux picocom socat clang lrzsz xvfb xterm xdotool
          lintian vim-tiny less dialog vttest procps python3-xmodem
          inetutils-telnetd)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
