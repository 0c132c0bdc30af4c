// The pages' bridge to their host. A page opens its own event stream
// ("/events?page=<its file name>"), whose first event gives its id; every call
// carries that id ("X-Page-Id") and the run's token ("X-Host-Token") and waits
// until the page has its id and announced the functions the host may call:
// "update_Data", "dpi_changed", "jsZoom" and a "js_<name>" for every
// broadcast it listens to. The About page (data-stream="shared" on this
// script) reads the host's shared stream instead and has no id.
//
// A stream that was lost and opened again comes with a new id: a call the
// host refused for the old one is sent once more with the new id, so a page
// whose stream dropped keeps working.
//
// The host's texts are shown with textContent only, never as markup.
"use strict";

const Vistrel = (() => {
  const token = new URLSearchParams(location.search).get("token") || "";
  const script = document.currentScript;
  const shared = Boolean(script && script.dataset.stream === "shared");
  const pageName = (() => {
    const last = location.pathname.split("/").pop() || "";
    try {
      return decodeURIComponent(last);
    } catch (error) {
      return last;
    }
  })();

  let pageId = "";
  // Calls refused for an old id, waiting for the next.
  const idWaiters = [];
  // How long such a call waits for the stream to open again.
  const newIdWaitMs = 10000;
  let started = false;
  let announced = false;
  // One announcement after the other: each names every function, the last holds.
  let announcing = Promise.resolve();
  const updateHandlers = [];
  const dpiHandlers = [];
  const broadcasts = new Map();
  let becomeReady;
  const ready = new Promise((resolve) => { becomeReady = resolve; });

  function send(method, args, id) {
    const headers = { "Content-Type": "application/json", "X-Host-Token": token };
    if (id) {
      headers["X-Page-Id"] = id;
    }
    return fetch("/call", { method: "POST", headers: headers, body: JSON.stringify({ method: method, args: args }) });
  }

  // The id that came after `old`; "" when none came in time.
  function idAfter(old) {
    if (pageId !== old) {
      return Promise.resolve(pageId);
    }
    return new Promise((resolve) => {
      const timer = setTimeout(() => resolve(""), newIdWaitMs);
      idWaiters.push((id) => {
        clearTimeout(timer);
        resolve(id);
      });
    });
  }

  // The answer's JSON value; null when the host refused or did not answer.
  function post(method, args) {
    const id = pageId;
    return send(method, args, id)
      .then((response) => {
        if (response.status !== 403 || !id) {
          return response;
        }
        return idAfter(id).then((next) => (next ? send(method, args, next) : response));
      })
      .then((response) => (response.ok ? response.json() : null))
      .catch(() => null);
  }

  function hostCall(method, ...args) {
    return ready.then(() => post(method, args));
  }

  function functionNames() {
    return ["update_Data", "dpi_changed", "jsZoom"].concat(Array.from(broadcasts.keys(), (name) => "js_" + name));
  }

  function announce() {
    announcing = announcing.then(() => post("announce", functionNames()));
    return announcing;
  }

  function start() {
    started = true;
    announce().then(() => {
      const first = !announced;
      announced = true;
      if (first) {
        becomeReady();
        post("jsShowUI", []);
      }
    });
  }

  function text(value) {
    return value === null || value === undefined ? "" : String(value);
  }

  function parsed(value) {
    if (!value) {
      return null;
    }
    try {
      return JSON.parse(value);
    } catch (error) {
      return null;
    }
  }

  function each(handlers, ...args) {
    for (const handler of handlers) {
      try {
        handler(...args);
      } catch (error) {
        console.error(error);
      }
    }
  }

  const pageFunctions = {
    update_Data(value) {
      const update = parsed(text(value));
      if (update !== null && typeof update === "object") {
        each(updateHandlers, update);
      }
    },
    dpi_changed(percent) { each(dpiHandlers, Number(percent)); },
    jsZoom(percent) {
      const zoom = Number(percent);
      if (Number.isFinite(zoom) && zoom > 0) {
        document.body.style.zoom = String(zoom / 100);
      }
    },
  };

  function onEvent(message) {
    const event = parsed(message.data);
    if (event === null || typeof event !== "object") {
      return;
    }
    if (event.page !== undefined) {
      // A stream opened again (the host lost the old one) comes with a new id.
      pageId = String(event.page);
      for (const waiter of idWaiters.splice(0)) {
        waiter(pageId);
      }
      start();
    } else if (event.element !== undefined) {
      const element = document.getElementById(String(event.element));
      if (element) {
        element.textContent = text(event.text);
      }
    } else if (event.navigate !== undefined) {
      location.href = "/" + encodeURI(String(event.navigate)) + "?token=" + encodeURIComponent(token);
    } else if (typeof event.call === "string") {
      const args = Array.isArray(event.args) ? event.args : [];
      if (Object.prototype.hasOwnProperty.call(pageFunctions, event.call)) {
        pageFunctions[event.call](...args);
      } else if (event.call.startsWith("js_") && broadcasts.has(event.call.slice(3))) {
        each(broadcasts.get(event.call.slice(3)), ...args);
      }
    }
  }

  const stream = shared ? "/events?token=" + encodeURIComponent(token)
    : "/events?page=" + encodeURIComponent(pageName) + "&token=" + encodeURIComponent(token);
  let source = null;
  function openStream() {
    source = new EventSource(stream);
    source.onmessage = onEvent;
  }
  openStream();
  // A page the browser keeps for its back button holds no stream, so the few
  // connections it opens to the host stay free for the pages shown; shown
  // again, the page opens a new one (and gets a new id).
  window.addEventListener("pagehide", () => {
    if (source) {
      source.close();
      source = null;
    }
  });
  window.addEventListener("pageshow", (event) => {
    if (event.persisted && !source) {
      openStream();
    }
  });
  if (shared) {
    start();
  }

  // The host's window: no context menu, no browser keys (reload, back, find,
  // print, zoom), no zoom by wheel, nothing dropped onto it. Text fields keep
  // their editing keys.
  const swallowedKeys = new Set(["F5", "Escape", "BrowserBack", "BrowserForward", "BrowserRefresh", "+", "-", "="]);
  const editingKeys = new Set(["a", "c", "v", "x", "z", "y"]);
  const editable = (target) => target instanceof HTMLElement &&
    (target.isContentEditable || target.tagName === "TEXTAREA" ||
     (target.tagName === "INPUT" && !["range", "checkbox", "radio", "button"].includes(target.type)));
  document.addEventListener("contextmenu", (e) => e.preventDefault());
  document.addEventListener("keydown", (e) => {
    const editingKey = e.ctrlKey && !e.altKey && editingKeys.has(e.key.toLowerCase()) && editable(e.target);
    if ((e.ctrlKey && !editingKey) || swallowedKeys.has(e.key) ||
        (e.altKey && (e.key === "ArrowLeft" || e.key === "ArrowRight"))) {
      e.preventDefault();
    }
  });
  document.addEventListener("wheel", (e) => { if (e.ctrlKey) { e.preventDefault(); } }, { passive: false });
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", (e) => e.preventDefault());

  return Object.freeze({
    ready: ready,
    // Promise of the answer's text ("" when there is none).
    getData(key) { return hostCall("getData", text(key)).then(text); },
    // Promise of the answer parsed, or null when it is empty or no JSON.
    getJson(key) { return this.getData(key).then(parsed); },
    // Promise of true when the host took the value.
    setData(key, value) { return hostCall("setData", text(key), text(value)).then((answer) => answer === true); },
    // Promise of the answer's text.
    call(key, arg) { return hostCall("call", text(key), text(arg)).then(text); },
    getCookie(name) { return hostCall("getCookie", text(name)).then(text); },
    setCookie(name, value) { return hostCall("setCookie", text(name), text(value)).then(() => undefined); },
    // fn(object) for every "update_Data" whose text is JSON.
    onUpdate(fn) { updateHandlers.push(fn); },
    // fn(percent) when the window's DPI changed.
    onDpiChanged(fn) { dpiHandlers.push(fn); },
    // fn(...args) when the host calls "js_<name>"; announced again once ready.
    onBroadcast(name, fn) {
      const key = text(name);
      const known = broadcasts.has(key);
      if (!known) {
        broadcasts.set(key, []);
      }
      broadcasts.get(key).push(fn);
      if (started && !known) {
        announce();
      }
    },
    // The page's id ("" for the About page, or before the stream gave it).
    pageId() { return pageId; },
    // A file the host serves ("appsync_icons/7.png"), with the run's token.
    fileUrl(path) { return text(path) + "?token=" + encodeURIComponent(token); },
  });
})();
