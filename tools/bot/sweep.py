#!/usr/bin/env python3
"""Plays each level with the autoplay bot from a fresh save at that level and prints what happened.

Every run starts from a new player's save moved to level L, plays one level headless
(`--autoplay --levels 1`) and reads the run's events.jsonl: W or F, then collected/goal of each
stage the run reached (F in front of the stage where it failed), and the run's simulated seconds.
A run that failed a stage is F even when the bot's continue then completed the level.

  tools/bot/sweep.py                                   levels 1-30, seeds 1-3, with build/roadscoop
  tools/bot/sweep.py --levels 4,6,8 --seeds 1 --jobs 4
  tools/bot/sweep.py --bin build-rel/roadscoop -- --remote happyEnding=false
  tools/bot/sweep.py -- --autoplay=wait                the bot that only starts each level and never
                                                       steers (the later --autoplay flag wins)
  tools/bot/sweep.py --levels 31-40 --set vip.9=false --set vip.10=true --set levelSkin=9

`--set KEY=VALUE` changes the new player's save before the run (VALUE is JSON; `vip.10` is entry 10
of the array "vip"), e.g. to play the VIP stage set or a VIP theme.

Arguments after `--` go to every run.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))


def parse_levels(text):
    levels = []
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        levels.extend(range(int(lo), int(hi or lo) + 1))
    return levels


def apply_sets(state, sets):
    for item in sets:
        key, _, value = item.partition("=")
        name, _, index = key.partition(".")
        if name not in state:
            sys.exit("sweep.py: the save has no entry '%s'" % name)
        try:
            value = json.loads(value)
        except json.JSONDecodeError:
            sys.exit("sweep.py: --set %s: the value is not JSON" % item)
        if index:
            if not isinstance(state[name], list) or not index.isdigit() or int(index) >= len(state[name]):
                sys.exit("sweep.py: --set %s: '%s' has no entry %s" % (item, name, index))
            state[name][int(index)] = value
        else:
            state[name] = value


def play(binary, level, seed, extra, sets=()):
    with tempfile.TemporaryDirectory(prefix="sweep.") as data:
        # A new player's save (a short run writes one), moved on to the level.
        save = os.path.join(data, "game.save")
        subprocess.run([binary, "--headless", "--frames", "30", "--data-dir", data], check=True,
                       capture_output=True)
        state = json.loads(subprocess.run([binary, "save", "dump", save], check=True, capture_output=True,
                                          text=True).stdout)
        state["level"] = level
        apply_sets(state, sets)
        for name in ("events.jsonl", "game.save"):
            os.remove(os.path.join(data, name))
        seed_json = os.path.join(data, "start.json")
        with open(seed_json, "w") as f:
            json.dump(state, f)
        subprocess.run([binary, "save", "write", seed_json, save], check=True, capture_output=True)
        run = subprocess.run([binary, "--headless", "--autoplay", "--levels", "1", "--seed", str(seed),
                              "--data-dir", data] + extra, capture_output=True, text=True)
        summary = {}
        lines = run.stdout.strip().splitlines()
        if lines:
            try:
                summary = json.loads(lines[-1])
            except json.JSONDecodeError:
                pass
        stages, won, failed = [], False, False
        events = os.path.join(data, "events.jsonl")
        for line in open(events) if os.path.exists(events) else []:
            e = json.loads(line)
            p = e.get("params", {})
            if e.get("name") == "phase_passed":
                stages.append("%s/%g" % (p.get("collected_balls"), p.get("phase_ball_amount")))
            elif e.get("call") == "LevelFailed":
                stages.append("F%s/%g" % (p.get("collected_balls"), p.get("phase_ball_amount")))
                failed = True
            elif e.get("call") == "LevelCompleted":
                won = True
        # A level completed after a continue from the game over is not a win.
        return won and not failed, stages, summary.get("simSeconds", 0.0), run.returncode


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "roadscoop"))
    ap.add_argument("--levels", default="1-30", help="e.g. 1-30 or 4,6,8-10")
    ap.add_argument("--seeds", default="1,2,3")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                    help="change the new player's save, e.g. vip.10=true or levelSkin=9")
    ap.add_argument("extra", nargs="*", help="arguments for every run, after --")
    args = ap.parse_args()
    levels = parse_levels(args.levels)
    seeds = [int(s) for s in args.seeds.split(",")]
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for level in levels:
            for seed in seeds:
                jobs[(level, seed)] = pool.submit(play, args.bin, level, seed, args.extra, args.set)
    wins = 0
    for level in levels:
        cells = []
        for seed in seeds:
            won, stages, sim, rc = jobs[(level, seed)].result()
            wins += won
            cells.append("%s[%s] %.0fs%s" % ("W" if won else "F", " ".join(stages), sim,
                                             "" if rc == 0 else " exit %d" % rc))
        print("%3d  %s" % (level, "   ".join(cells)))
    total = len(levels) * len(seeds)
    print("won %d of %d runs (%.0f%%)" % (wins, total, 100.0 * wins / max(total, 1)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
