// A minimal W3C WebDriver client over fetch: only the endpoints the end-to-end tests use.
// Every request carries its own time limit, so a stuck driver fails a test instead of hanging it.

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const DEFAULT_REQUEST_MS = 15_000;

export class WebDriverError extends Error {
  constructor(method, path, status, value) {
    const detail = value && typeof value === 'object' ? `${value.error}: ${value.message}` : String(value);
    super(`${method} ${path} → ${status} ${detail}`);
    this.code = value?.error;
  }
}

async function request(baseUrl, method, path, body, timeoutMs = DEFAULT_REQUEST_MS) {
  let response;
  try {
    response = await fetch(baseUrl + path, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
  } catch (error) {
    throw new Error(`${method} ${path}: ${error.name === 'TimeoutError' ? `no answer in ${timeoutMs} ms` : error.message}`);
  }
  const text = await response.text();
  let value;
  try {
    value = JSON.parse(text).value;
  } catch {
    throw new Error(`${method} ${path} → ${response.status}: not JSON: ${text.slice(0, 200)}`);
  }
  if (!response.ok) throw new WebDriverError(method, path, response.status, value);
  return value;
}

export async function newSession(baseUrl, capabilities, timeoutMs) {
  const value = await request(baseUrl, 'POST', '/session', { capabilities }, timeoutMs);
  return new Session(baseUrl, value.sessionId);
}

export class Session {
  constructor(baseUrl, id) {
    this.baseUrl = baseUrl;
    this.id = id;
  }

  #call(method, path, body, timeoutMs) {
    return request(this.baseUrl, method, `/session/${this.id}${path}`, body, timeoutMs);
  }

  delete(timeoutMs = 5_000) {
    return request(this.baseUrl, 'DELETE', `/session/${this.id}`, undefined, timeoutMs);
  }

  setTimeouts(timeouts) {
    return this.#call('POST', '/timeouts', timeouts);
  }

  // `script` is a function body; `args` are passed as `arguments`.
  execute(script, args = []) {
    return this.#call('POST', '/execute/sync', { script, args });
  }

  // The last argument of the script is the callback that finishes it.
  executeAsync(script, args = []) {
    return this.#call('POST', '/execute/async', { script, args });
  }

  // Runs one shell command from the current page; answers {ok, value} or {ok: false, error}.
  invoke(cmd, args = {}) {
    return this.executeAsync(
      `const [cmd, args, done] = arguments;
       window.__shell.invoke(cmd, args).then(
         (value) => done({ ok: true, value: value === undefined ? null : value }),
         (error) => done({ ok: false, error: String(error) }));`,
      [cmd, args],
    );
  }

  title() { return this.#call('GET', '/title'); }
  url() { return this.#call('GET', '/url'); }
  navigate(url) { return this.#call('POST', '/url', { url }); }
  windowHandle() { return this.#call('GET', '/window'); }
  windowHandles() { return this.#call('GET', '/window/handles'); }
  switchToWindow(handle) { return this.#call('POST', '/window', { handle }); }
  windowRect() { return this.#call('GET', '/window/rect'); }
  screenshot() { return this.#call('GET', '/screenshot'); }
  performActions(actions) { return this.#call('POST', '/actions', { actions }); }
  releaseActions() { return this.#call('DELETE', '/actions'); }

  async findElement(selector) {
    const value = await this.#call('POST', '/element', { using: 'css selector', value: selector });
    return value[ELEMENT_KEY];
  }

  async findElements(selector) {
    const values = await this.#call('POST', '/elements', { using: 'css selector', value: selector });
    return values.map((value) => value[ELEMENT_KEY]);
  }

  click(elementId) {
    return this.#call('POST', `/element/${elementId}/click`, {});
  }

  elementRect(elementId) {
    return this.#call('GET', `/element/${elementId}/rect`);
  }

  // A reference to an element for use as a script argument, and back from a script's answer.
  static element(elementId) {
    return { [ELEMENT_KEY]: elementId };
  }

  static elementId(reference) {
    return reference?.[ELEMENT_KEY] ?? null;
  }
}
