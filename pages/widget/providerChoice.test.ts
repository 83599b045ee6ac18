import { drawnProvider, providerKeyFromSearch } from './providerChoice';

describe('provider choice', () => {
  it.each([
    { search: '', key: 'claude', drawn: 'claude' },
    { search: '?orb=', key: 'claude', drawn: 'claude' },
    { search: '?other=codex', key: 'claude', drawn: 'claude' },
    { search: '?orb=codex', key: 'codex', drawn: 'codex' },
    { search: '?orb=antigravity', key: 'antigravity', drawn: 'antigravity' },
    { search: '?orb=claude&orb=codex', key: 'claude', drawn: 'claude' },
    // Unknown keys are kept as they are but drawn with the Claude row.
    { search: '?orb=gemini', key: 'gemini', drawn: 'claude' },
    { search: '?orb=Codex', key: 'Codex', drawn: 'claude' },
    { search: '?orb=%20codex', key: ' codex', drawn: 'claude' },
    { search: '?orb=constructor', key: 'constructor', drawn: 'claude' },
    { search: '?orb=__proto__', key: '__proto__', drawn: 'claude' },
  ])('"$search" is the key "$key", drawn as $drawn', ({ search, key, drawn }) => {
    expect(providerKeyFromSearch(search)).toBe(key);
    expect(drawnProvider(providerKeyFromSearch(search))).toBe(drawn);
  });
});
