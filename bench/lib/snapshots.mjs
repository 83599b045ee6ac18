// The two fixed states the backend serves from a snapshot file during CPU and memory runs.
// Percentages are shares used; the orbs show 100 minus them.

const MINUTE_MS = 60_000;
const at = (now, minutes) => new Date(now + minutes * MINUTE_MS).toISOString();

function snapshot(now, resetMinutes) {
  return {
    claude: {
      provider: 'Claude',
      rate_limit_pct: 42,
      rate_limit_pct_secondary: 35,
      resetsAt: at(now, resetMinutes.claude),
      resetsAt_secondary: at(now, resetMinutes.claudeWeekly),
    },
    codex: { provider: 'Codex', rate_limit_pct: 30, resetsAt: at(now, resetMinutes.codex), reset_credits: 3 },
    antigravity: {
      provider: 'Antigravity',
      rate_limit_pct: 20,
      rate_limit_pct_secondary: 25,
      resetsAt: at(now, resetMinutes.antigravityClaude),
      resetsAt_secondary: at(now, resetMinutes.antigravityGemini),
      available: true,
    },
  };
}

// Every share above 10 % and every reset hours away: no orb is critical, no liquid moves.
export function restingSnapshot(now = Date.now()) {
  return snapshot(now, { claude: 180, claudeWeekly: 4 * 24 * 60, codex: 120, antigravityClaude: 300, antigravityGemini: 360 });
}

// The same shares (large, visible liquids), but every reset 20 minutes away: each countdown is
// under half an hour, so every orb, on the dashboard and in a widget, is critical and its liquid
// moves without end. Written at the start of a run, it stays critical for 20 minutes.
export function criticalSnapshot(now = Date.now()) {
  return snapshot(now, { claude: 20, claudeWeekly: 20, codex: 20, antigravityClaude: 20, antigravityGemini: 20 });
}
