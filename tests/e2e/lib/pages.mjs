// What the tests read from and do to the dashboard and widget pages.
import { waitFor } from './processes.mjs';
import { Session } from './webdriver.mjs';

export const SCREEN_WIDTH = 1920;

// Where the dashboard places a provider's widget on our 1920-pixel screen.
export function widgetSlot(provider) {
  const slot = ['claude', 'codex', 'antigravity'].indexOf(provider);
  return { x: SCREEN_WIDTH - 240 - 166, y: 30 + 232 * slot, width: 240, height: 300 };
}

export async function statusText(session) {
  return session.execute('const el = document.querySelector(".status-text"); return el ? el.textContent : null;');
}

export function waitForStatus(session, text, timeoutMs = 15_000) {
  return waitFor(`the dashboard badge to read ${text}`, async () => (await statusText(session)) === text, { timeoutMs });
}

// The pop-out button of the orb titled `provider` in the dashboard.
async function popOutButton(session, provider) {
  const reference = await session.execute(
    `const wrapper = [...document.querySelectorAll('.orb-wrapper')]
       .find((w) => w.querySelector('.orb-title')?.textContent.trim().toLowerCase() === arguments[0]);
     return wrapper ? wrapper.querySelector('.orb-popout-btn') : null;`,
    [provider]);
  const id = Session.elementId(reference);
  if (!id) throw new Error(`no pop-out button for ${provider}`);
  return id;
}

// The viewport point at the centre of an element. WebKit reports boxes inside a CSS `zoom`
// unzoomed (the orbs are zoomed), so the driver's own element targeting misses them: scale by
// the zoom of the element and its ancestors, and make sure the point hits the element.
export async function centreOf(session, elementId) {
  const point = await session.execute(
    `const el = arguments[0];
     let zoom = 1;
     for (let node = el; node; node = node.parentElement) zoom *= parseFloat(getComputedStyle(node).zoom) || 1;
     const box = el.getBoundingClientRect();
     const x = Math.round((box.left + box.width / 2) * zoom);
     const y = Math.round((box.top + box.height / 2) * zoom);
     const hit = document.elementFromPoint(x, y);
     return hit && el.contains(hit) ? [x, y, window.screenX, window.screenY] : null;`,
    [Session.element(elementId)]);
  if (!point) throw new Error('the element is covered or outside the window');
  return point;
}

// Moves the pointer to the centre of an element and clicks there through the X server, as a
// user does (what shows on hover, like the pop-out button, is there to be pressed); `button` 3
// is the secondary one. The driver's own pointer actions stall for many seconds when the
// page keeps the CPU busy, and its secondary click ends with a primary mouseup and click.
async function xClick(app, elementId, button) {
  const [x, y, windowX, windowY] = await centreOf(app.session, elementId);
  // One xdotool call keeps move and click in order; `--sync` would wait forever when the
  // pointer is already there (a second click on the same button).
  await app.x11.xdotool('mousemove', String(windowX + x), String(windowY + y), 'click', String(button));
}

export async function clickPopOut(app, provider) {
  await xClick(app, await popOutButton(app.session, provider), 1);
}

// Opens the widget's context menu with a secondary click on its orb and answers the menu's items.
// On a loaded desktop a synthetic click can reach the window before it takes pointer input, so
// the click is repeated a couple of times before giving up.
export async function openContextMenu(app, { attempts = 3 } = {}) {
  for (let attempt = 1; ; attempt++) {
    await xClick(app, await app.session.findElement('.orb-glass'), 3);
    try {
      return await waitFor('the context menu', async () => {
        const items = await app.session.execute(
          `return [...document.querySelectorAll('.widget-context-menu button')].map((b) => b.textContent.trim());`);
        return items.length > 0 ? items : null;
      }, { timeoutMs: 5_000 });
    } catch (error) {
      if (attempt >= attempts) throw error;
    }
  }
}

// Clicks the context-menu item whose text is `text` (a driver's click that closes its own window
// would fail with "no such window").
export async function clickMenuItem(app, text) {
  const reference = await app.session.execute(
    `return [...document.querySelectorAll('.widget-context-menu button')].find((b) => b.textContent.trim() === arguments[0]) || null;`,
    [text]);
  const id = Session.elementId(reference);
  if (!id) throw new Error(`no context-menu item "${text}"`);
  await xClick(app, id, 1);
}
