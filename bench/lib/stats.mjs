// Summaries of repeated samples: the median of each side and the ratio ours/peer.

export function median(values) {
  if (values.length === 0) return null;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

export function ratio(ours, peer) {
  return ours === null || peer === null || peer === undefined || peer === 0 ? null : ours / peer;
}

// One row of the results: what was measured, in which unit, both sides' samples and medians.
export function figure({ key, label, unit, ours, peer = null, note }) {
  const oursMedian = median(ours);
  const peerMedian = peer ? median(peer) : null;
  return {
    key,
    label,
    unit,
    ours: { median: oursMedian, samples: ours },
    peer: peer ? { median: peerMedian, samples: peer } : null,
    ratio: ratio(oursMedian, peerMedian),
    ...(note && { note }),
  };
}
