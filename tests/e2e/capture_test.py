"""Capture with a pty as the line: received CR LF text lands in the file byte for byte,
and a capture goes on across a warm restart."""
import os
import shutil
import sys
import tempfile

from harness import Session, check, wait_for_file

RECEIVED = b"".join(b"line %03d of the captured text: \xb0\xb1\xb2 \t|\r\n" % i for i in range(300))


def start_capture(s, name):
    s.keys("M-r")
    s.wait_for("===RECEIVE A FILE===")
    s.wait_for("specification:")
    s.literal(name)
    s.keys("Enter")
    s.wait_for(" Receiving B:%s  (ALT-R to Terminate)" % name.upper())


def end_capture(s, name):
    s.keys("M-r")
    s.wait_for("===RECEIPT OF FILE B:%s TERMINATED===" % name.upper())


def capture_byte_for_byte(binary):
    with Session(binary) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        start_capture(s, "cap.txt")
        s.send(RECEIVED)
        s.wait_for("line 299 of the captured text")
        end_capture(s, "cap.txt")
        data = s.file("CAP.TXT")
        check(data == RECEIVED, "captured %d bytes, sent %d" % (len(data), len(RECEIVED)))


def capture_across_warm_restart(binary):
    # Drive D: is a directory that goes away while a delete waits for its answer: the
    # delete fails with "disk not ready", which restarts the program warm.
    drive = tempfile.mkdtemp(prefix="meridox-e2e-drive-")
    with open(os.path.join(drive, "OLD.TXT"), "wb") as f:
        f.write(b"old\r\n")
    try:
        with Session(binary, env={"MERIDOX_DRIVE_D": drive}) as s:
            s.wait_for("Hit any key to continue ...")
            s.keys("x")
            s.wait_for("===Proceed ...")
            start_capture(s, "keep.txt")
            s.send(b"before the restart\r\n")
            s.wait_for("before the restart")
            s.keys("M-y")
            s.wait_for("===DELETE A FILE===")
            s.wait_for("specification:")
            s.literal("d:old.txt")
            s.keys("Enter")
            s.wait_for("***ARE YOU SURE (y/n)?")
            os.rename(drive, drive + ".gone")
            s.keys("y")
            s.wait_for("*** Can't read/write file in the default drive.")
            s.wait_for("Correct and hit any key to resume..")
            s.keys("x")
            s.wait_for("===Proceed ...")
            s.send(b"after the restart\r\n")
            s.wait_for("after the restart")
            end_capture(s, "keep.txt")
            data = s.file("KEEP.TXT")
            check(data == b"before the restart\r\nafter the restart\r\n", repr(data))
    finally:
        shutil.rmtree(drive, ignore_errors=True)
        shutil.rmtree(drive + ".gone", ignore_errors=True)


def main(binary):
    capture_byte_for_byte(binary)
    capture_across_warm_restart(binary)


if __name__ == "__main__":
    main(sys.argv[1])
    print("2 passed, 0 failed")
