#!/usr/bin/env python3
"""scripts/shard-runs on a tree of one small test binary whose third test fails, crashes, hangs
(alone or with a child that outlives a SIGTERM) or ends the process with status 0 (with or
without GoogleTest's premature-exit file), or whose program exits 0 after a failed test: each such
shard fails with its log and the command that repeats it, and nothing it started runs on; a run
never passes on the reports of the run before; the shuffled runs are shuffled; a shard whose own
tests cost more than the floor runs to its end, by the costs CTest measured under its own names;
a test the list holds and the shard never ran, a listing that fails and a plan of no shards are
refused; a printed shard plan taken back cuts the same shards; the seed's pick of one order runs
every shard in that order only (by its size, not its parity: the shuffled runs reverse a suite of
two), and a failed run's line, as scripts/test takes it, repeats the run's shards and orders; a
failed shard's line repeats its tests in its order, on its seed, with its source folder.

Usage: shard_runs_test.py CASES-BINARY SHARD-RUNS"""

import os
import pathlib
import re
import shlex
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
    """The exit status and output of a printed repeat command (a hang killed after 3 s), in a
    shell that holds nothing of the pass's own: what the shard needs, the line must say."""
    env = {k: v for k, v in os.environ.items()
           if k != "KAVRON_SOURCE_DIR" and not k.startswith("GTEST_")}
    proc = subprocess.Popen(["bash", "-c", command], env=dict(env, KAVRON_SHARD_CASE=case),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=3)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
    return proc.returncode, out


def started(text):
    """The tests a run started, in its order."""
    return re.findall(r"^\[ RUN      \] (\S+)", text, re.M)


def gone_within(pid, seconds):
    """Whether the process ends (or is left only as its exit status) within the given time."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            state = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        except (FileNotFoundError, ProcessLookupError, IndexError):
            return True
        if state in ("Z", "X"):
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)


class ShardRunsTest(unittest.TestCase):
    def make_tree(self, cost, each=None):
        """A build tree of the one binary, as CTest would have measured each test at cost s (or
        at each[test] for the tests each names). CTest names the tests with a prefix of its own,
        as it names the variant's ("variant/"): only the filter names them as the binary does."""
        tree = pathlib.Path(tempfile.mkdtemp(prefix="kavron-shard-runs-"))
        self.addCleanup(shutil.rmtree, tree, ignore_errors=True)
        binary = tree / "tests" / "cases" / "cases_tests"
        binary.parent.mkdir(parents=True)
        shutil.copy2(CASES, binary)
        (tree / "CTestTestfile.cmake").write_text("".join(
            f'add_test([=[cases/Cases.{t}]=] "{binary}" "--gtest_filter=Cases.{t}")\n'
            for t in TESTS))
        costs = tree / "Testing" / "Temporary"
        costs.mkdir(parents=True)
        (costs / "CTestCostData.txt").write_text(
            "".join(f"cases/Cases.{t} 1 {(each or {}).get(t, cost)}\n" for t in TESTS) + "---\n")
        return tree

    def assert_first_shards_failed(self, out, verdict):
        """Shard 1 of 2 failed in both orders as the verdict (a pattern) says."""
        for order in ("declared", "shuffled"):
            self.assertRegex(out, rf"cases_tests {order} shard 1/2: {verdict}; log follows")

    def run_pass(self, tree, case="", plan=None, floor="60", factor="1", env=None, seed="4711",
                 orders=None):
        env = dict(os.environ, KAVRON_SHARD_CASE=case, **(env or {}))
        command = [sys.executable, SHARD_RUNS, str(tree), str(tree), seed, "--jobs", "4",
                   "--shard-seconds", "1.5", "--timeout-floor", floor, "--timeout-factor", factor]
        if plan is not None:
            command += ["--plan", plan]
        if orders is not None:
            command += ["--orders", orders]
        start = time.monotonic()
        out = subprocess.run(command, env=env, capture_output=True, text=True, timeout=90)
        return out.returncode, out.stdout + out.stderr, time.monotonic() - start

    def test_a_shard_that_does_not_finish_its_tests_fails_with_its_log_and_repeat_command(self):
        cases = [  # case, what the failed shard says
            ("fail", r"FAILED \(exit 1\)"),
            ("crash", r"FAILED \(exit -6\)"),
            ("hang", r"TIMED OUT after 5 s, killed"),
            ("hang-child", r"TIMED OUT after 5 s, killed"),
            ("exit", r"FAILED \(exited 0 before its tests were done\)"),
            # Without the premature-exit file only the missing report tells.
            ("exit-unmarked", r"FAILED \(exited 0 without its test report\)"),
            # The report, not the status, tells the failed test.
            ("fail-exit0", r"FAILED \(exit 0, yet Cases.Third failed\)"),
        ]
        hangs = ("hang", "hang-child")
        for case, verdict in cases:
            with self.subTest(case=case):
                tree = self.make_tree(cost=0.5)  # two shards of three tests
                child = tree / "child.pid"
                # A hang is cut at the floor, which the passing shard beside it stays well under.
                rc, out, took = self.run_pass(tree, case, floor="5" if case in hangs else "60",
                                              env={"KAVRON_SHARD_CHILD": str(child)})
                self.assertEqual(rc, 1, out)
                # The third test is the second one of shard 1/2 (tests dealt in turn).
                self.assert_first_shards_failed(out, verdict)
                for order in ("declared", "shuffled"):
                    self.assertIn(f"cases_tests {order} shard 2/2: passed", out)
                self.assertIn("[ RUN      ] Cases.Third", out)
                self.assertIn("the same orders again: KAVRON_TEST_SEED=4711 "
                              "KAVRON_TEST_PLAN=cases_tests=2 KAVRON_SHARD_ORDERS=both "
                              "scripts/test", out)
                if case in hangs:
                    self.assertIn("the last test it started: Cases.Third", out)
                    self.assertLess(took, 30, out)
                if case == "hang-child":
                    # Killed with its shard's group, past what a SIGTERM would end: nothing it
                    # started runs on after the pass.
                    pids = [int(p) for p in child.read_text().split()]
                    self.assertEqual(len(pids), 2, "a child of each order's hung shard")
                    runs_on = [pid for pid in pids if not gone_within(pid, 10)]
                    for pid in runs_on:
                        os.kill(pid, signal.SIGKILL)  # not left behind by a failed check
                    self.assertEqual(runs_on, [], "the hung shards' children run on")
                # The printed command repeats the shard and its fault: its tests in the shard's
                # own order (the shuffled one on the run's seed), given the source folder.
                repeats = re.findall(r"  log: (.*)\n  repeat it: (.*)", out)
                self.assertEqual(len(repeats), 2, out)
                for log, repeat in repeats:
                    self.assertIn("GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0", repeat)
                    rc, again = repeat_shard(repeat, case)
                    shard = pathlib.Path(log).read_text(errors="replace")
                    self.assertIn("[ RUN      ] Cases.Third", again, repeat)
                    self.assertEqual(started(again), started(shard), repeat)
                    self.assertIn(f"source folder: {tree}\n", again, repeat)
                    note = "Randomizing tests' orders with a seed of 4711"
                    self.assertEqual(note in again, ".shuffled." in log, repeat)
                    if not case.startswith("exit") and case != "fail-exit0":
                        self.assertNotEqual(rc, 0, repeat)

    def test_every_shard_passes_when_every_test_does(self):
        tree = self.make_tree(cost=0.5)
        rc, out, _ = self.run_pass(tree)
        self.assertEqual(rc, 0, out)
        self.assertEqual(out.count(": passed"), 4, out)
        self.assertIn("1 binaries in 2 shards passed", out)
        # The shuffled runs are GoogleTest's shuffled ones, on the run's seed; the declared are not.
        note = "Randomizing tests' orders with a seed of 4711"
        for index in (1, 2):
            logs = tree / "shard-runs"
            self.assertIn(note, (logs / f"cases_tests.shuffled.{index}-of-2.log").read_text())
            self.assertNotIn("Randomizing", (logs / f"cases_tests.declared.{index}-of-2.log")
                             .read_text())

    def test_a_run_never_passes_on_the_reports_of_the_run_before(self):
        # A passing run, then one in the same tree whose shard ends early without its mark.
        tree = self.make_tree(cost=0.5)
        rc, out, _ = self.run_pass(tree)
        self.assertEqual(rc, 0, out)
        rc, out, _ = self.run_pass(tree, "exit-unmarked")
        self.assertEqual(rc, 1, out)
        self.assert_first_shards_failed(out, r"FAILED \(exited 0 without its test report\)")

    def test_a_test_the_list_holds_that_the_shard_never_ran_fails_it(self):
        # The listing holds Cases.Listed, the shards' own runs do not: they exit 0 with a report.
        rc, out, _ = self.run_pass(self.make_tree(cost=0.5), "vanish")
        self.assertEqual(rc, 1, out)
        self.assert_first_shards_failed(out, r"FAILED \(exit 0, yet Cases.Listed never ran\)")

    def test_a_listing_that_fails_stops_the_pass_before_any_shard(self):
        rc, out, _ = self.run_pass(self.make_tree(cost=0.5), "list-fails")
        self.assertNotEqual(rc, 0, out)
        self.assertIn("--gtest_list_tests exited 3", out)
        self.assertNotIn("shard 1/", out)

    def test_a_shard_runs_for_its_own_tests_cost_past_the_floor(self):
        # One shard a test (the plan): the third test's takes 4 s as CTest measured it (3.6 s),
        # the others next to nothing. Its time-out is three times its own cost (10.8 s); the floor
        # (3.5 s), three times the binary's mean shard cost (1.8 s) or three times the second a
        # test without a cost counts (its cost missed under CTest's name) would kill it.
        tree = self.make_tree(cost=0.01, each={"Third": 3.6})
        rc, out, _ = self.run_pass(tree, "slow", plan="cases_tests=6", floor="3.5", factor="3")
        self.assertEqual(rc, 0, out)
        for order in ("declared", "shuffled"):
            self.assertRegex(out, rf"cases_tests {order} shard 3/6: passed")
        self.assertNotIn("TIMED OUT", out)

    def test_the_seed_picks_one_order_for_every_shard(self):
        # scripts/test's choice: a seed under 50000 the declared order, one from 50000 the
        # shuffled, whatever its parity.
        for seed, order, other in (("4711", "declared", "shuffled"),
                                   ("50000", "shuffled", "declared")):
            with self.subTest(seed=seed):
                tree = self.make_tree(cost=0.5)
                rc, out, _ = self.run_pass(tree, seed=seed, orders="seed")
                self.assertEqual(rc, 0, out)
                logs = tree / "shard-runs"
                self.assertEqual(sorted(p.name for p in logs.glob("*.log")),
                                 [f"cases_tests.{order}.{i}-of-2.log" for i in (1, 2)])
                shuffled = [("Randomizing tests' orders with a seed of " + seed) in
                            (logs / f"cases_tests.{order}.{i}-of-2.log").read_text()
                            for i in (1, 2)]
                self.assertEqual(shuffled, [order == "shuffled"] * 2)
                self.assertIn(f"in 2 shards passed in {'a' if order == 'shuffled' else 'the'} "
                              f"{order} order (seed {seed})", out)
                self.assertNotIn(f" {other} shard", out)
                # A failed shard still fails its run, and its repeat line lets the seed pick again.
                rc, out, _ = self.run_pass(self.make_tree(cost=0.5), "fail", seed=seed,
                                           orders="seed")
                self.assertEqual(rc, 1, out)
                self.assertRegex(out, rf"cases_tests {order} shard 1/2: FAILED \(exit 1\)")
                self.assertIn(f"the same orders again: KAVRON_TEST_SEED={seed} "
                              "KAVRON_TEST_PLAN=cases_tests=2 scripts/test", out)
    def test_a_failed_runs_line_repeats_its_orders_through_scripts_test(self):
        # Each choice of orders, and the seed's own pick of either: the printed line, given to
        # scripts/test as it hands its variables to the pass, runs the same shards in the same
        # orders again.
        for orders, seed in (("both", "4711"), ("declared", "50001"), ("shuffled", "4711"),
                             ("seed", "4711"), ("seed", "50001")):
            with self.subTest(orders=orders, seed=seed):
                tree = self.make_tree(cost=0.5)
                rc, out, _ = self.run_pass(tree, "fail", seed=seed, orders=orders)
                self.assertEqual(rc, 1, out)
                line = re.search(r"the same orders again: (.*)", out).group(1)
                chosen = "" if orders == "seed" else f"KAVRON_SHARD_ORDERS={orders} "
                self.assertEqual(line, f"KAVRON_TEST_SEED={seed} KAVRON_TEST_PLAN=cases_tests=2 "
                                       f"{chosen}scripts/test")
                first = self.shard_orders(tree)
                words = shlex.split(line)
                self.assertEqual(words[-1], "scripts/test")
                given = dict(w.split("=", 1) for w in words[:-1])
                self.assertLessEqual(set(given), {"KAVRON_TEST_SEED", "KAVRON_TEST_PLAN",
                                                  "KAVRON_SHARD_ORDERS"})
                # scripts/test: --orders "${KAVRON_SHARD_ORDERS:-seed}", --plan the plan.
                tree = self.make_tree(cost=0.1)  # other times: only the plan keeps the split
                rc, again, _ = self.run_pass(tree, "fail", seed=given["KAVRON_TEST_SEED"],
                                             plan=given["KAVRON_TEST_PLAN"],
                                             orders=given.get("KAVRON_SHARD_ORDERS", "seed"))
                self.assertEqual(rc, 1, again)
                self.assertEqual(self.shard_orders(tree), first)

    def shard_orders(self, tree):
        """Each shard log's name with the tests it started, in their order."""
        return {log.name: started(log.read_text(errors="replace"))
                for log in (tree / "shard-runs").glob("*.log")}

    def test_the_shuffled_seeds_take_a_suite_of_two_in_both_its_orders(self):
        # GoogleTest's generator alternates its lowest bit with the seed's: if the seed's parity
        # picked the order, the two tests of a suite would come in one order only in every
        # shuffled run. Two seeds that follow each other both run shuffled, one of them reversed.
        found = set()
        for seed in ("50001", "50002"):
            tree = self.make_tree(cost=0.5)
            rc, out, _ = self.run_pass(tree, "pair", plan="cases_tests=1", seed=seed,
                                       orders="seed")
            self.assertEqual(rc, 0, out)
            logs = self.shard_orders(tree)
            self.assertEqual(list(logs), ["cases_tests.shuffled.1-of-1.log"], out)
            found.add(tuple(t for t in logs["cases_tests.shuffled.1-of-1.log"]
                            if t.startswith("Pair.")))
        self.assertEqual(found, {("Pair.Before", "Pair.After"), ("Pair.After", "Pair.Before")})

    def test_a_seed_that_googletest_would_take_from_the_clock_is_refused(self):
        tree = self.make_tree(cost=0.5)
        for seed in ("0", "100000", "-3", "x"):
            with self.subTest(seed=seed):
                out = subprocess.run([sys.executable, SHARD_RUNS, str(tree), str(tree), seed],
                                     capture_output=True, text=True, timeout=60)
                self.assertEqual(out.returncode, 2, out.stdout + out.stderr)
                self.assertIn("the seed must be a whole number from 1 to 99999", out.stdout)
                self.assertFalse((tree / "shard-runs").exists(), "nothing ran")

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
        # A plan of no shards would run none of the binary's tests.
        tree = self.make_tree(cost=0.1)
        rc, out, _ = self.run_pass(tree, plan="cases_tests=0")
        self.assertNotEqual(rc, 0, out)
        self.assertIn("bad plan entry 'cases_tests=0' (binary=shards)", out)
        self.assertFalse((tree / "shard-runs").exists(), "nothing ran")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
