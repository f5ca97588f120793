"""Start-up in a real terminal: the notice, meridox.def written byte for byte, the title
screen and the terminal below "===Proceed ...". A meridox.def that cannot be written
(a directory of that name) is said, waited on and written once it can be."""
import os
import sys

from harness import Session, check

BUILT_IN = (b'"INITIALIII"\r\n"Baud rate","300"\r\n"Parity","E"\r\n"Data bits","7"\r\n'
            b'"Stop bits","1"\r\n"Echo","N"\r\n"Messages","N"\r\n"Strip #1","0"\r\n'
            b'"Replace #1","0"\r\n"Strip #2","0"\r\n"Replace #2","0"\r\n"Strip #3","0"\r\n'
            b'"Replace #3","0"\r\n"Pacing p=",""\r\n"Logged drive","B:"\r\n'
            b'"Margin width","70"\r\n"Screendump file","B:SCRNDUMP.MDX"\r\n'
            b'"Redial delay","20"\r\n"Connect prompt","CONNECT"\r\n"Line 25 help","Y"\r\n'
            b'"Foreground","7"\r\n"Background","0"\r\n"High inten.","15"\r\n'
            b'"Print port","LPT1:"\r\n"Print init.",""\r\n"Print width","80"\r\n'
            b'"Comm. port","COM1:"\r\n"Comm. init.",",CS,DS"\r\n"Modem init.",""\r\n'
            b'"C/R subst.","}"\r\n"INITIALIII"\r\n')


def main(binary):
    with Session(binary) as s:
        rows = s.wait_for("Hit any key to continue ...")
        check(rows[24].startswith("Hit any key to continue ..."), rows[24])
        check("═" * 15 in rows[1], "notice title rule: %r" % rows[1])
        check(rows[5].startswith("      ╓" + "─" * 62 + "╖"), "notice box: %r" % rows[5])
        check(s.file("meridox.def") == BUILT_IN, "meridox.def differs:\n%r" % s.file("meridox.def"))
        s.keys("x")
        rows = s.wait_for("===Proceed ...")
        check(rows[0].startswith("===Proceed ..."), rows[0])
        check("MAKE SURE THAT YOUR MODEM IS ON" in rows[0], rows[0])
        check(rows[2][38:78] == "╒" + "═" * 38 + "╕", "title box: %r" % rows[2])
        check(rows[3][38:78] == "│      =====   MERIDOX III    =====    │", rows[3])
        check(rows[24].startswith(" ^PrtSc=prnt  Alt- T=tran R=recv"), rows[24])
        check(len(s.file("meridox.key")) == 5248, "meridox.key size")


def defaults_file_is_a_directory(binary):
    with Session(binary, directories=["meridox.def"]) as s:
        rows = s.wait_for("Correct and hit any key to resume..")
        at = next(i for i, row in enumerate(rows) if "Correct and hit" in row)
        check(rows[at - 1].startswith("*** Can't read/write file in the default drive."),
              "\n".join(rows))
        # Put right by the user, then a key: start-up reads and writes meridox.def again.
        os.rmdir(os.path.join(s.dir, "meridox.def"))
        s.keys("k")
        s.wait_for("Hit any key to continue ...")
        check(s.file("meridox.def") == BUILT_IN, "meridox.def differs:\n%r" % s.file("meridox.def"))
        s.keys("x")
        s.wait_for("===Proceed ...")


if __name__ == "__main__":
    main(sys.argv[1])
    defaults_file_is_a_directory(sys.argv[1])
    print("2 passed, 0 failed")
