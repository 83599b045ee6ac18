// Serving: the shell's own serving function answering two paths from the embedded table
// (Google Benchmark, serving-bench). The peer's pages come from a web server; nothing to compare.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { withMeasureLock } from '../lib/lock.mjs';
import { figure } from '../lib/stats.mjs';

const run = promisify(execFile);
const MICROSECONDS = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 };

export async function serving({ servingBench, options }) {
  const { stdout } = await withMeasureLock(() => run(servingBench, [
    '--benchmark_format=json',
    `--benchmark_repetitions=${options.servingRepetitions}`,
    '--benchmark_report_aggregates_only=false',
  ], { maxBuffer: 16 * 1024 * 1024 }));
  const report = JSON.parse(stdout);
  const figures = [];
  for (const [path, name] of [['/index.html', 'index_html'], ['/liquid-loop.mp4', 'liquid_loop_mp4']]) {
    const runs = report.benchmarks.filter((b) => b.run_type === 'iteration' && b.run_name.endsWith(`/${name}`));
    figures.push(figure({
      key: `serving.${name}`, label: `serve ${path} from the table`, unit: 'µs',
      ours: runs.map((b) => b.real_time * MICROSECONDS[b.time_unit]),
    }));
  }
  return { figures, details: { context: report.context } };
}
