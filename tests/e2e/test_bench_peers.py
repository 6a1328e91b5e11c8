"""bench/peers closes the virtual X server of every locker it measures, also
of one that cannot start or that ends by itself at once."""

import importlib.machinery
import importlib.util
import os
import shutil
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def load_peers():
    sys.path.insert(0, os.path.join(ROOT, "bench"))
    loader = importlib.machinery.SourceFileLoader("bench_peers", os.path.join(ROOT, "bench",
                                                                               "peers"))
    spec = importlib.util.spec_from_loader("bench_peers", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def own_x_servers():
    """Process ids of the Xvfb processes that this process started and
    that still run (a zombie has ended)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        state, parent = stat[stat.rindex(")") + 2:].split()[:2]
        if name == "Xvfb" and int(parent) == os.getpid() and state != "Z":
            found.append(int(entry))
    return found


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool"), "needs Xvfb and xdotool")
class PeersCloseTheirServers(unittest.TestCase):
    def setUp(self):
        self.peers = load_peers()
        self.assertEqual([], own_x_servers())
        work = tempfile.mkdtemp(prefix="vorla-peers-test-")
        self.addCleanup(shutil.rmtree, work, True)
        # A locker that is there but cannot be executed.
        self.not_executable = os.path.join(work, "locker")
        with open(self.not_executable, "w") as f:
            f.write("not a program\n")

    def test_no_server_is_left_by_a_locker_that_fails(self):
        cases = [
            ("cannot be executed", [self.not_executable], "a", "BackSpace"),
            ("not there", [os.path.join(ROOT, "no-such-locker")], "a", "BackSpace"),
        ]
        for name, command, key, reset_key in cases:
            with self.subTest(name):
                figures = self.peers.measure_peer(command, key, reset_key, None)
                self.assertIsNone(figures)
                self.assertEqual([], own_x_servers())

    def test_a_session_whose_start_fails_closes_its_server(self):
        with self.assertRaises(OSError):
            self.peers.Session([self.not_executable])
        self.assertEqual([], own_x_servers())

    def test_a_session_used_as_context_closes_its_server(self):
        with self.peers.Session(["/bin/sleep", "30"], first_frame_s=0.1) as session:
            self.assertEqual([session.x.pid], own_x_servers())
            self.assertTrue(session.alive())
        self.assertFalse(session.alive())
        self.assertEqual([], own_x_servers())


if __name__ == "__main__":
    unittest.main()
