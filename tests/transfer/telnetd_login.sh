#!/bin/sh
# telnetd's login program in the tests: runs the peer command in the directory given,
# on telnetd's pty, and leaves its exit status in peer.status there. "raw" first puts
# the pty in raw mode with no echo (for a peer that leaves its tty as it finds it).
# peer.started shows that the peer is about to start: a byte that reached the pty
# before it (in cooked mode, echoed and held for a whole line) would be read by a peer
# that does not throw away its input first, as the answer to its first block.
#
#     telnetd_login.sh DIR raw|asis COMMAND ARGS...
dir=$1
mode=$2
shift 2
PATH=/usr/local/bin:/usr/bin:/bin
export PATH
cd "$dir" || exit 126
[ "$mode" = raw ] && stty raw -echo
: >peer.started
"$@" 2>peer.err
status=$?
echo "$status" >peer.status.new && mv peer.status.new peer.status
exit "$status"
