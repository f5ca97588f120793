#!/usr/bin/env python3
"""An XMODEM receiver that acknowledges every block and ends at the end marker without
answering it, as rx does when its last ACK is flushed away as it exits. Behind the
telnet host its end closes the call.

    telnet_host.py --port-file host.port -- python3 hang_up_receiver.py
"""
import os
import select
import sys
import tty

SOH, EOT, ACK, NAK = 1, 4, 6, 21


def main():
    tty.setraw(0)
    pending = b""
    started = False
    while True:
        # A NAK a second until the first block comes, as a receiver's start wait.
        if not started and not select.select([0], [], [], 1.0)[0]:
            os.write(1, bytes([NAK]))
            continue
        started = True
        data = os.read(0, 4096)
        if not data:
            return
        pending += data
        while len(pending) >= 132 and pending[0] == SOH:
            pending = pending[132:]
            os.write(1, bytes([ACK]))
        if pending[:1] == bytes([EOT]):
            sys.exit(0)


if __name__ == "__main__":
    main()
