// npm diff-match-patch, the reference engine, on the inputs that bench_diff reads: the median of a
// few runs of each variant, printed in the shape of the benchmark lines, and its scripts checked
// against the ones bench_diff wrote (ours-VARIANT-diff.ops, ours-VARIANT-cleaned.ops). A script
// that does not rebuild both texts, or that differs from ours, fails the run.
// Usage: node diff_reference.mjs DIR [REPETITIONS]
import { existsSync, readFileSync } from "node:fs";
import DiffMatchPatch from "diff-match-patch";

const [dir, repetitions = "5"] = process.argv.slice(2);
const left = readFileSync(`${dir}/a.txt`, "utf8");
const right = readFileSync(`${dir}/b.txt`, "utf8");
const untimed = new DiffMatchPatch();
untimed.Diff_Timeout = 0;
const timed = new DiffMatchPatch();
timed.Diff_Timeout = 1;

function linesOnly(dmp) {
  const symbols = dmp.diff_linesToChars_(left, right);
  const diffs = dmp.diff_main(symbols.chars1, symbols.chars2, false);
  dmp.diff_charsToLines_(diffs, symbols.lineArray);
  return diffs;
}

const variants = [
  { name: "withLinePrePass", bench: "diffWithLinePrePass", run: () => untimed.diff_main(left, right, true), compare: true },
  { name: "withoutLinePrePass", bench: "diffWithoutLinePrePass", run: () => untimed.diff_main(left, right, false), compare: true },
  { name: "linesOnly", bench: "diffLinesOnly", run: () => linesOnly(untimed), compare: true },
  { name: "withDeadline", bench: "diffWithDeadline", run: () => timed.diff_main(left, right, true) },
  {
    name: "cleanedWithDeadline", bench: "computeFileDiffWhole",
    run: () => { const diffs = timed.diff_main(left, right, true); timed.diff_cleanupSemantic(diffs); return diffs; },
  },
];

let failures = 0;
const fail = (message) => { console.log(`error: ${message}`); failures++; };
const script = (diffs) => diffs.map(([kind, text]) => `${kind} ${text.length}\n`).join("");

for (const variant of variants) {
  let diffs = variant.run();  // warms the JIT, as the first iteration of a benchmark does
  const times = [];
  for (let i = 0; i < Number(repetitions); i++) {
    const start = process.hrtime.bigint();
    diffs = variant.run();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  console.log(`reference_${variant.bench}_median ${times[times.length >> 1].toFixed(2)} ms operations=${diffs.length}`);

  const rebuilt = (skip) => diffs.filter(([kind]) => kind !== skip).map(([, text]) => text).join("");
  if (rebuilt(1) !== left || rebuilt(-1) !== right)
    fail(`${variant.name}: the reference's script does not rebuild both texts`);
  if (!variant.compare)
    continue;
  const cleaned = diffs.map(([kind, text]) => new DiffMatchPatch.Diff(kind, text));
  untimed.diff_cleanupSemantic(cleaned);
  for (const [stage, reference] of [["diff", diffs], ["cleaned", cleaned]]) {
    const file = `${dir}/ours-${variant.name}-${stage}.ops`;
    if (!existsSync(file)) {
      fail(`${variant.name}: no ${file} (did bench_diff run?)`);
      continue;
    }
    const ours = readFileSync(file, "utf8");
    if (ours !== script(reference)) {
      const at = ours.split("\n").findIndex((line, i) => line !== script(reference).split("\n")[i]);
      fail(`${variant.name} (${stage}): our script differs from the reference's at operation ${at + 1}`);
    }
  }
}
process.exit(failures ? 1 : 0);
