import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { openApp } from './lib/harness.mjs';
const run = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const tag = process.argv[2] ?? 'x';
const app = await openApp({ backend: 'demo' });
try {
  await app.switchTo('main');
  await sleep(6000);
  const shot = (name) => run('import', ['-window', 'root', '-crop', '900x520+510+280', '+repage', `/tmp/shots/${tag}-${name}.png`], { env: { ...process.env, DISPLAY: app.display } });
  const gear = await app.session.findElement('.settings-icon-btn');
  await app.session.click(gear);
  await sleep(1500);
  console.log('still shown:', await app.session.execute('return [!!document.querySelector(".veil-still"), (()=>{const c=document.querySelector(".veil-still"); return c? [c.width,c.height]:null})()];'));
  await shot('still');
  await app.session.execute('document.querySelector(".veil-still").remove(); document.documentElement.classList.remove("veil-still-shown"); return 1;');
  await sleep(1500);
  await shot('live');
} finally {
  await app.close();
}
