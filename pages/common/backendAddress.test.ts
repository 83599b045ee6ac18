import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { BACKEND_ORIGIN, LIQUID_VIDEO_URL, STREAM_URL } from './backendAddress';

// The shell's content policy lets the pages reach exactly one backend origin;
// a page address elsewhere would be refused by the engine at run time.
test('the pages reach the backend at the origin the shell allows', () => {
  const header = readFileSync(resolve(__dirname, '../../shell/assets/policy.h'), 'utf8');
  const shellOrigin = /kBackendOrigin\s*=\s*"([^"]+)"/.exec(header)?.[1];
  expect(shellOrigin).toBe(BACKEND_ORIGIN);
  for (const url of [STREAM_URL, LIQUID_VIDEO_URL]) expect(new URL(url).origin).toBe(shellOrigin);
});
