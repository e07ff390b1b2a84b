#!/usr/bin/env python3
"""scripts/shard-runs on a tree of one small test binary whose third test fails, crashes, hangs or
ends the process with status 0: each such shard fails with its log and the command that repeats
it, and a printed shard plan taken back cuts the same shards.

Usage: shard_runs_test.py CASES-BINARY SHARD-RUNS"""

import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

CASES, SHARD_RUNS = sys.argv[1], sys.argv[2]
TESTS = ["First", "Second", "Third", "Fourth", "Fifth", "Sixth"]


def repeat_shard(command, case):
    """The exit status and output of a printed repeat command (a hang killed after 3 s)."""
    proc = subprocess.Popen(["bash", "-c", command], env=dict(os.environ, KAVRON_SHARD_CASE=case),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=3)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
    return proc.returncode, out


class ShardRunsTest(unittest.TestCase):
    def make_tree(self, cost):
        """A build tree of the one binary, as CTest would have measured each test at cost s."""
        tree = pathlib.Path(tempfile.mkdtemp(prefix="kavron-shard-runs-"))
        self.addCleanup(shutil.rmtree, tree, ignore_errors=True)
        binary = tree / "tests" / "cases" / "cases_tests"
        binary.parent.mkdir(parents=True)
        shutil.copy2(CASES, binary)
        (tree / "CTestTestfile.cmake").write_text("".join(
            f'add_test([=[Cases.{t}]=] "{binary}" "--gtest_filter=Cases.{t}")\n' for t in TESTS))
        costs = tree / "Testing" / "Temporary"
        costs.mkdir(parents=True)
        (costs / "CTestCostData.txt").write_text(
            "".join(f"Cases.{t} 1 {cost}\n" for t in TESTS) + "---\n")
        return tree

    def run_pass(self, tree, case="", plan=None, floor="60"):
        env = dict(os.environ, KAVRON_SHARD_CASE=case)
        command = [sys.executable, SHARD_RUNS, str(tree), str(tree), "4711", "--jobs", "4",
                   "--shard-seconds", "1.5", "--timeout-floor", floor, "--timeout-factor", "1"]
        if plan is not None:
            command += ["--plan", plan]
        start = time.monotonic()
        out = subprocess.run(command, env=env, capture_output=True, text=True, timeout=90)
        return out.returncode, out.stdout + out.stderr, time.monotonic() - start

    def test_a_shard_that_does_not_finish_its_tests_fails_with_its_log_and_repeat_command(self):
        cases = [  # case, what the failed shard says
            ("fail", r"FAILED \(exit 1\)"),
            ("crash", r"FAILED \(exit -6\)"),
            ("hang", r"TIMED OUT after 5 s, killed"),
            ("exit", r"FAILED \(exited 0 before its tests were done\)"),
        ]
        for case, verdict in cases:
            with self.subTest(case=case):
                tree = self.make_tree(cost=0.5)  # two shards of three tests
                # A hang is cut at the floor, which the passing shard beside it stays well under.
                rc, out, took = self.run_pass(tree, case, floor="5" if case == "hang" else "60")
                self.assertEqual(rc, 1, out)
                # The third test is the second one of shard 1/2 (tests dealt in turn).
                for order in ("declared", "shuffled"):
                    self.assertRegex(out, rf"cases_tests {order} shard 1/2: {verdict}; log follows")
                    self.assertIn(f"cases_tests {order} shard 2/2: passed", out)
                self.assertIn("[ RUN      ] Cases.Third", out)
                self.assertIn("the same orders again: KAVRON_TEST_SEED=4711 "
                              "KAVRON_TEST_PLAN=cases_tests=2 scripts/test", out)
                if case == "hang":
                    self.assertIn("the last test it started: Cases.Third", out)
                    self.assertLess(took, 30, out)
                # The printed command repeats the shard and its fault.
                repeats = re.findall(r"repeat it: (.*)", out)
                self.assertEqual(len(repeats), 2, out)
                for repeat in repeats:
                    self.assertIn("GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0", repeat)
                    rc, again = repeat_shard(repeat, case)
                    self.assertIn("[ RUN      ] Cases.Third", again, repeat)
                    if case != "exit":
                        self.assertNotEqual(rc, 0, repeat)

    def test_every_shard_passes_when_every_test_does(self):
        rc, out, _ = self.run_pass(self.make_tree(cost=0.5))
        self.assertEqual(rc, 0, out)
        self.assertEqual(out.count(": passed"), 4, out)
        self.assertIn("1 binaries in 2 shards passed", out)

    def test_the_printed_plan_taken_back_cuts_the_same_shards(self):
        rc, out, _ = self.run_pass(self.make_tree(cost=0.75))  # 4.5 s of tests: three shards
        self.assertEqual(rc, 0, out)
        plan = re.search(r"shard plan \(seed 4711\): (.*)", out).group(1)
        self.assertEqual(plan, "cases_tests=3")
        # Another run measured other times, yet the plan keeps the split.
        tree = self.make_tree(cost=0.1)
        rc, out, _ = self.run_pass(tree, plan=plan)
        self.assertEqual(rc, 0, out)
        self.assertEqual(sorted(p.name for p in (tree / "shard-runs").glob("*.log")),
                         sorted(f"cases_tests.{o}.{i}-of-3.log" for o in ("declared", "shuffled")
                                for i in (1, 2, 3)))
        self.assertEqual((tree / "shard-runs" / "plan.txt").read_text(), plan + "\n")
        rc, out, _ = self.run_pass(tree, plan="other_tests=2")
        self.assertEqual(rc, 2, out)
        self.assertIn("the plan names binaries the tree lacks: other_tests", out)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
