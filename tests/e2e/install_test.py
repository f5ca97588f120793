"""Installing: cmake --install puts the program, its compressed manual page, the bash
completion and the copyright file under a prefix, and cpack makes a .deb that declares
its runtime libraries, holds a program that runs, and passes lintian without an error
or a warning."""
import os
import shutil
import subprocess
import sys
import tempfile

from harness import check


def main(binary):
    build = os.path.dirname(os.path.abspath(binary))
    work = tempfile.mkdtemp(prefix="meridox-install-")
    try:
        prefix = os.path.join(work, "prefix")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                       capture_output=True, timeout=120)
        installed = os.path.join(prefix, "bin", "meridox")
        check(os.access(installed, os.X_OK), "no bin/meridox under the prefix")
        for part in (("share", "man", "man1", "meridox.1.gz"),
                     ("share", "bash-completion", "completions", "meridox"),
                     ("share", "doc", "meridox", "copyright"),
                     ("share", "doc", "meridox", "changelog.gz")):
            check(os.path.isfile(os.path.join(prefix, *part)),
                  "no %s under the prefix" % os.path.join(*part))
        manual = subprocess.run(["gzip", "-dc", os.path.join(prefix, "share", "man", "man1",
                                                             "meridox.1.gz")],
                                capture_output=True, text=True, check=True).stdout
        check(".SH EXAMPLES" in manual and "\\-\\-baud" in manual,
              "the manual page lacks the examples or the options")
        completion = subprocess.run(
            ["bash", "-c", "source \"$1\"; COMP_WORDS=(meridox --pa); COMP_CWORD=1; _meridox; "
             "echo \"${COMPREPLY[*]}\"; COMP_WORDS=(meridox -p ''); COMP_CWORD=2; _meridox; "
             "echo \"${COMPREPLY[*]}\"", "bash",
             os.path.join(prefix, "share", "bash-completion", "completions", "meridox")],
            capture_output=True, text=True, timeout=20)
        check(completion.stdout.split("\n")[:2] == ["--parity", "N E O M S"],
              "bash completion: %r %r" % (completion.stdout, completion.stderr))
        version = subprocess.run([installed, "--version"], capture_output=True, text=True,
                                 timeout=20)
        check(version.returncode == 0 and version.stdout.startswith("meridox "),
              "installed --version: %r" % version.stdout)

        if shutil.which("dpkg-deb") is None or shutil.which("dpkg-shlibdeps") is None:
            print("dpkg tools missing; the package is not checked")
            return
        packages = os.path.join(work, "packages")
        subprocess.run(["cpack", "-G", "DEB", "-B", packages, "--config",
                        os.path.join(build, "CPackConfig.cmake")], check=True,
                       capture_output=True, timeout=300)
        debs = [f for f in os.listdir(packages) if f.endswith(".deb")]
        check(len(debs) == 1, "packages made: %r" % debs)
        deb = os.path.join(packages, debs[0])
        depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True,
                                 text=True, check=True).stdout
        for library in ("libncursesw", "libtelnet", "libstdc++"):
            check(library in depends, "Depends lacks %s: %r" % (library, depends))
        unpacked = os.path.join(work, "unpacked")
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True, timeout=60)
        packaged = os.path.join(unpacked, "usr", "bin", "meridox")
        check(os.path.isfile(os.path.join(unpacked, "usr", "share", "man", "man1",
                                          "meridox.1.gz")), "the package has no manual page")
        version = subprocess.run([packaged, "--version"], capture_output=True, text=True,
                                 timeout=20)
        check(version.returncode == 0 and version.stdout.startswith("meridox "),
              "packaged --version: %r" % version.stdout)
        check("ncursesw " in version.stdout and "libtelnet " in version.stdout,
              "--version names no libraries: %r" % version.stdout)
        if shutil.which("lintian") is None:
            print("lintian missing; the package is not linted")
            return
        lint = subprocess.run(["lintian", "--allow-root", deb], capture_output=True, text=True,
                              timeout=600)
        findings = [line for line in lint.stdout.splitlines() if line[:2] in ("E:", "W:")]
        check(not findings, "lintian: %s" % "\n".join(findings))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
