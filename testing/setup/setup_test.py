"""scripts/setup in a sandbox: a copy of the script in a temporary tree, and a
PATH that holds fake package tools and nothing else of the machine's.

The fakes keep their state in files of the sandbox: which Debian packages are
installed, which commands exist, and a log of every call. apt-get "installs"
by adding to that state (and, for nodejs and npm, by creating the commands),
so the set-up's own checks after installing see what a real machine would.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = None

# Real programs the set-up script itself uses, linked into the sandbox.
TOOLS = ["bash", "env", "grep", "dirname", "basename", "touch", "rm", "cat", "mkdir", "cp", "sleep"]

FAKE_DPKG_QUERY = r"""#!/bin/bash
# dpkg-query -W -f='${Package} ${Status}\n' <package>...: one line for each
# package that is known, an error for each that is not (then status 1).
echo "dpkg-query $*" >> "$SANDBOX/calls"
[ "$1" = -W ] && [ "$2" = '-f=${Package} ${Status}\n' ] || { echo "fake dpkg-query: unexpected $1 $2" >&2; exit 2; }
shift 2
declare -A installed
while read -r p; do installed[$p]=1; done < "$SANDBOX/installed"
status=0
for p in "$@"; do
  echo "$p" >> "$SANDBOX/asked"
  if [ -n "${installed[$p]:-}" ]; then
    echo "$p install ok installed"
  else
    echo "dpkg-query: no packages found matching $p" >&2
    status=1
  fi
done
exit $status
"""

FAKE_APT_GET = r"""#!/bin/bash
echo "apt-get $*" >> "$SANDBOX/calls"
# While another installation "runs", a call fails as apt's does: lock_held
# holds how many calls still fail that way, or "always".
if [ -f "$SANDBOX/lock_held" ]; then
  read -r left < "$SANDBOX/lock_held"
  if [ "$left" = always ] || [ "$left" -gt 0 ]; then
    [ "$left" = always ] || echo $((left - 1)) > "$SANDBOX/lock_held"
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
    exit 100
  fi
fi
if [ -f "$SANDBOX/apt_fails" ]; then
  read -r fails < "$SANDBOX/apt_fails"
  [ "$fails" = "$1" ] && exit 100
fi
if [ "$1" = install ]; then
  declare -A broken
  if [ -f "$SANDBOX/broken" ]; then
    while read -r p; do broken[$p]=1; done < "$SANDBOX/broken"
  fi
  for p in "$@"; do
    case "$p" in
      -*|install) continue ;;
    esac
    [ -n "${broken[$p]:-}" ] && continue
    echo "$p" >> "$SANDBOX/installed"
    case "$p" in
      nodejs) cp "$SANDBOX/templates/node" "$SANDBOX/bin/node" ;;
      npm) cp "$SANDBOX/templates/npm" "$SANDBOX/bin/npm" ;;
    esac
  done
fi
exit 0
"""

FAKE_NODE = r"""#!/bin/bash
echo "node $*" >> "$SANDBOX/calls"
"""

FAKE_NPM = r"""#!/bin/bash
echo "npm $* in $(basename "$PWD")" >> "$SANDBOX/calls"
if [ -f "$SANDBOX/npm_fails" ]; then
  mkdir -p node_modules/half
  echo "npm ERR! network request failed" >&2
  exit 1
fi
mkdir -p node_modules/copc
"""

FAKE_SUDO = r"""#!/bin/bash
echo "sudo $*" >> "$SANDBOX/calls"
exec "$@"
"""


class Sandbox:
    def __init__(self, root):
        self.root = root
        self.bin = os.path.join(root, "bin")
        self.templates = os.path.join(root, "templates")
        self.repo = os.path.join(root, "repo")
        os.makedirs(self.bin)
        os.makedirs(self.templates)
        os.makedirs(os.path.join(self.repo, "scripts"))
        shutil.copy(SCRIPT, os.path.join(self.repo, "scripts", "setup"))
        for tool in TOOLS:
            real = shutil.which(tool)
            assert real, tool
            os.symlink(real, os.path.join(self.bin, tool))
        self.write(self.bin, "dpkg-query", FAKE_DPKG_QUERY)
        self.write(self.bin, "apt-get", FAKE_APT_GET)
        self.write(self.templates, "node", FAKE_NODE)
        self.write(self.templates, "npm", FAKE_NPM)
        self.write(self.templates, "sudo", FAKE_SUDO)
        self.add_tool_package("lascheck")
        open(self.path("installed"), "w").close()
        open(self.path("calls"), "w").close()

    def path(self, name):
        return os.path.join(self.root, name)

    @staticmethod
    def write(directory, name, text):
        path = os.path.join(directory, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)

    def add_tool_package(self, name):
        tool = os.path.join(self.repo, "tools", "node", name)
        os.makedirs(tool)
        with open(os.path.join(tool, "package.json"), "w") as f:
            f.write('{"name": "%s", "private": true}\n' % name)

    def packages(self):
        """The Debian packages the script asked dpkg-query about, in order, each once."""
        with open(self.path("asked")) as f:
            return list(dict.fromkeys(line.rstrip("\n") for line in f))

    def install(self, packages):
        with open(self.path("installed"), "a") as f:
            f.writelines(p + "\n" for p in packages)

    def add_command(self, name):
        shutil.copy(os.path.join(self.templates, name), os.path.join(self.bin, name))

    def fake_id(self, uid):
        self.write(self.bin, "id", "#!/bin/bash\necho %d\n" % uid)

    def calls(self):
        with open(self.path("calls")) as f:
            return [line.rstrip("\n") for line in f]

    def clear_calls(self):
        open(self.path("calls"), "w").close()

    def run(self, **extra_env):
        env = {"PATH": self.bin, "SANDBOX": self.root, "HOME": self.root, "LANG": "C", **extra_env}
        result = subprocess.run(["bash", os.path.join(self.repo, "scripts", "setup")],
                                env=env, capture_output=True, text=True, timeout=60)
        return result


class SetupTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Which packages the script checks: ask it once, with apt-get failing.
        with tempfile.TemporaryDirectory() as root:
            box = Sandbox(root)
            box.fake_id(0)
            with open(box.path("apt_fails"), "w") as f:
                f.write("update")
            box.run()
            cls.all_packages = box.packages()

    def setUp(self):
        self.dir = None
        self.fresh()

    def fresh(self):
        """A new sandbox, as root, with nothing installed."""
        if self.dir:
            self.dir.cleanup()
        self.dir = tempfile.TemporaryDirectory()
        self.box = Sandbox(self.dir.name)
        self.box.fake_id(0)

    def tearDown(self):
        self.dir.cleanup()

    def apt_calls(self):
        return [c for c in self.box.calls() if c.startswith("apt-get")]

    def npm_calls(self):
        return [c for c in self.box.calls() if c.startswith("npm")]

    def test_package_list_holds_what_the_build_needs(self):
        for package in ["cmake", "ninja-build", "qt6-base-dev", "libxkbcommon-dev", "libgtest-dev",
                        "clang", "libclang-rt-14-dev"]:
            self.assertIn(package, self.all_packages)

    def test_node_and_npm_cases(self):
        # (commands present before, Debian packages apt-get is asked for)
        cases = [
            ("node and npm present", ["node", "npm"], []),
            ("nodejs without npm", ["node"], ["npm"]),
            ("npm without node", ["npm"], ["nodejs"]),
            ("neither", [], ["nodejs", "npm"]),
        ]
        for name, commands, asked in cases:
            with self.subTest(name):
                self.fresh()
                self.box.install(self.all_packages)
                for command in commands:
                    self.box.add_command(command)
                result = self.box.run()
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                if asked:
                    self.assertEqual(self.apt_calls(), [
                        "apt-get update",
                        "apt-get install -y --no-install-recommends " + " ".join(asked)])
                else:
                    self.assertEqual(self.apt_calls(), [])
                    self.assertIn("All Debian packages present.", result.stdout)
                # npm, old or new, installs the tools afterwards.
                self.assertEqual(self.npm_calls(),
                                 ["npm install --no-audit --no-fund --loglevel=error in lascheck"])

    def test_missing_debian_packages_are_installed_in_one_call(self):
        self.box.install(p for p in self.all_packages if p not in ("jq", "libxkbcommon-dev"))
        self.box.add_command("node")
        self.box.add_command("npm")
        result = self.box.run()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.apt_calls(), [
            "apt-get update", "apt-get install -y --no-install-recommends libxkbcommon-dev jq"])

    def test_second_run_does_nothing(self):
        self.box.install(self.all_packages)
        self.box.add_command("node")
        self.box.add_command("npm")
        self.assertEqual(self.box.run().returncode, 0)
        self.box.clear_calls()
        result = self.box.run()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.apt_calls(), [])
        self.assertEqual(self.npm_calls(), [])

    def test_failed_npm_install_stops_and_is_done_again(self):
        self.box.install(self.all_packages)
        self.box.add_command("node")
        self.box.add_command("npm")
        open(self.box.path("npm_fails"), "w").close()
        result = self.box.run()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("npm install failed in tools/node/lascheck", result.stderr)
        # The half-filled node_modules left behind does not count as installed.
        os.remove(self.box.path("npm_fails"))
        self.box.clear_calls()
        result = self.box.run()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(self.npm_calls()), 1)

    def test_changed_package_json_installs_again(self):
        self.box.install(self.all_packages)
        self.box.add_command("node")
        self.box.add_command("npm")
        self.assertEqual(self.box.run().returncode, 0)
        package = os.path.join(self.box.repo, "tools", "node", "lascheck", "package.json")
        stamp = os.path.join(self.box.repo, "tools", "node", "lascheck", "node_modules", ".veldra-installed")
        os.utime(package, (os.path.getmtime(stamp) + 10,) * 2)
        self.box.clear_calls()
        self.assertEqual(self.box.run().returncode, 0)
        self.assertEqual(len(self.npm_calls()), 1)

    def test_package_apt_could_not_install_is_named(self):
        self.box.install(p for p in self.all_packages if p != "jq")
        with open(self.box.path("broken"), "w") as f:
            f.write("jq\nnpm\n")
        self.box.add_command("node")
        result = self.box.run()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("still missing after apt-get install: jq npm", result.stderr)
        self.assertEqual(self.npm_calls(), [])

    def test_failed_apt_get_stops_with_a_message(self):
        self.box.add_command("node")
        self.box.add_command("npm")
        with open(self.box.path("apt_fails"), "w") as f:
            f.write("install")
        result = self.box.run()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("apt-get could not install", result.stderr)
        self.assertEqual(self.npm_calls(), [])

    def hold_lock(self, calls):
        """Another installation holds the package lock for the next `calls` apt-get calls ("always": for good)."""
        with open(self.box.path("lock_held"), "w") as f:
            f.write("%s\n" % calls)

    def test_held_package_lock_is_waited_for(self):
        self.box.install(p for p in self.all_packages if p != "jq")
        self.box.add_command("node")
        self.box.add_command("npm")
        self.hold_lock(3)
        result = self.box.run()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(self.apt_calls(), ["apt-get update"] * 4
                         + ["apt-get install -y --no-install-recommends jq"])
        # It says why it waited, naming the lock and its holder, once.
        self.assertEqual(result.stderr.count("waiting"), 1, result.stderr)
        self.assertIn("another package installation holds the package lock "
                      "(/var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get))", result.stderr)
        self.assertIn("the package lock is free", result.stderr)

    def test_package_lock_never_freed_stops_naming_it(self):
        self.box.install(p for p in self.all_packages if p != "jq")
        self.box.add_command("node")
        self.box.add_command("npm")
        self.hold_lock("always")
        result = self.box.run(VELDRA_SETUP_LOCK_WAIT="2")
        self.assertNotEqual(result.returncode, 0)
        self.assertGreaterEqual(len(self.apt_calls()), 2, "it tried again")
        self.assertTrue(all(c == "apt-get update" for c in self.apt_calls()), self.apt_calls())
        self.assertIn("gave up after waiting 2 s: another package installation still holds the package lock "
                      "(/var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get))", result.stderr)
        self.assertNotIn("network", result.stderr)
        self.assertEqual(self.npm_calls(), [])

    def test_without_root_sudo_is_used_or_its_absence_named(self):
        self.box.fake_id(1000)
        self.box.add_command("node")
        result = self.box.run()
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("needs root or sudo", result.stderr)
        self.assertEqual(self.apt_calls(), [])

        self.box.add_command("sudo")
        self.box.clear_calls()
        result = self.box.run()
        self.assertEqual(result.returncode, 0, result.stderr)
        sudo = [c for c in self.box.calls() if c.startswith("sudo")]
        self.assertEqual(sudo[0], "sudo apt-get update")
        self.assertTrue(sudo[1].startswith("sudo apt-get install -y --no-install-recommends g++ "))
        self.assertTrue(sudo[1].endswith(" npm"))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    args, rest = parser.parse_known_args()
    SCRIPT = os.path.abspath(args.script)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
