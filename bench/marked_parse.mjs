// npm marked on a Markdown file, for the decoder's figures: the median of a few parses, printed
// in the shape of the benchmark lines around it. Usage: node marked_parse.mjs FILE [REPETITIONS]
import { readFileSync } from "node:fs";
import { marked } from "marked";

const [file, repetitions = "5"] = process.argv.slice(2);
const text = readFileSync(file, "utf8");
marked.parse(text, { gfm: true });  // warms the JIT, as the first iteration of a benchmark does
const times = [];
for (let i = 0; i < Number(repetitions); i++) {
  const start = process.hrtime.bigint();
  marked.parse(text, { gfm: true });
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
}
times.sort((a, b) => a - b);
console.log(`markedParse_median ${times[times.length >> 1].toFixed(1)} ms`);
