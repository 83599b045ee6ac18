// The results as a plain-text table.
const DECIMALS = { ms: 0, MB: 1, '% core': 1, 'frames/s': 1, bytes: 0, 'µs': 3, count: 0, pixels: 0, frames: 0 };

function number(value, unit) {
  if (value === null || value === undefined) return '—';
  return value.toFixed(DECIMALS[unit] ?? 2);
}

export function formatTable(figures) {
  const rows = [['figure', 'unit', 'ours', 'peer', 'ours/peer', 'n']];
  for (const f of figures) {
    const counts = [f.ours.samples.length, f.peer?.samples.length].filter((n) => n !== undefined);
    rows.push([
      f.label,
      f.unit,
      number(f.ours.median, f.unit),
      number(f.peer?.median, f.unit),
      f.ratio === null ? '—' : f.ratio.toFixed(2),
      [...new Set(counts)].join('/'),
    ]);
  }
  const widths = rows[0].map((_, column) => Math.max(...rows.map((row) => row[column].length)));
  const line = (row) => row.map((cell, column) => (column === 0 ? cell.padEnd(widths[column]) : cell.padStart(widths[column]))).join('  ');
  return [line(rows[0]), widths.map((w) => '-'.repeat(w)).join('  '), ...rows.slice(1).map(line)].join('\n');
}
