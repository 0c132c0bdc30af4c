const token = new URLSearchParams(location.search).get("token") || "";
function call(method, ...args) {
  return fetch("/call", { method: "POST", headers: { "Content-Type": "application/json", "X-Host-Token": token },
    body: JSON.stringify({ method: method, args: args.map(String) }) }).then(r => r.json());
}
function picture(p) {
  const canvas = document.createElement("canvas");
  canvas.width = p.width; canvas.height = p.height;
  const bytes = Uint8ClampedArray.from(atob(p.rgba), c => c.charCodeAt(0));
  canvas.getContext("2d").putImageData(new ImageData(bytes, p.width, p.height), 0, 0);
  return canvas;
}
// Picture items sit side by side; each row shows its check or icon, then its text or picture.
function addItems(menu, items, depth) {
  let pictures = null;
  for (const item of items) {
    if (item.separator) { pictures = null; menu.appendChild(document.createElement("hr")); continue; }
    const row = document.createElement("div");
    row.className = "item" + (item.grayed ? " grayed" : "") + (item.checked ? " checked" : "");
    row.dataset.id = item.id;
    const mark = document.createElement("span");
    mark.className = "mark";
    if (item.mark) mark.appendChild(picture(item.mark)); else if (item.checked) mark.textContent = "\u2713";
    if (item.picture) {
      row.appendChild(picture(item.picture));
      if (item.mark || item.checked) row.appendChild(mark);
      row.title = String(item.id);
    } else {
      row.style.paddingLeft = (16 + depth * 14) + "px";
      row.appendChild(mark);
      row.appendChild(document.createTextNode(item.text + (item.items.length ? " \u25b8" : "")));
    }
    if (!item.items.length && !item.grayed) {
      row.onclick = () => { menu.style.display = "none"; call("tray.choose", item.id).then(afterAction); };
    }
    if (item.picture) {
      if (!pictures) { pictures = document.createElement("div"); pictures.className = "pictures"; menu.appendChild(pictures); }
      pictures.appendChild(row);
    } else {
      pictures = null;
      menu.appendChild(row);
    }
    addItems(menu, item.items, depth + 1);
  }
}
function cell(row, text) {
  const td = document.createElement("td");
  td.textContent = text;
  row.appendChild(td);
  return td;
}
function showMonitors(monitors) {
  const body = document.querySelector("#monitors tbody");
  body.replaceChildren();
  for (const monitor of monitors) {
    const row = document.createElement("tr");
    row.dataset.number = monitor.number;
    cell(row, monitor.number + " - " + monitor.name);
    for (const code of ["0x10", "0x12", "0xDC"]) {
      const value = monitor.vcp[code];
      cell(row, value === null ? "\u2013" : String(value)).dataset.code = code;
    }
    body.appendChild(row);
  }
}
function showBalloons(balloons) {
  const list = document.getElementById("balloons");
  list.replaceChildren();
  for (const balloon of balloons) {
    const item = document.createElement("li");
    item.className = balloon.icon;
    const title = document.createElement("b");
    title.textContent = balloon.title;
    item.appendChild(title);
    item.appendChild(document.createTextNode(balloon.text));
    list.appendChild(item);
  }
  if (!balloons.length) {
    const item = document.createElement("li");
    item.className = "none"; item.textContent = "None shown yet.";
    list.appendChild(item);
  }
}
// Resolves once every picture has loaded (or failed to), with the monitors'
// values and the balloons read after it. A refresh that overlaps another (the
// timer's) ends with the load of the later request.
function refreshScreens() {
  const pictures = Promise.all([...document.querySelectorAll("#screens img")].map(img => new Promise(done => {
    img.addEventListener("load", () => done(), {once: true});
    img.addEventListener("error", () => done(), {once: true});
    img.src = "/desktop/" + img.dataset.name + "?token=" + encodeURIComponent(token) + "&t=" + Date.now();
  })));
  return pictures.then(() => Promise.all([call("tray.monitors").then(showMonitors),
                                          call("tray.balloons").then(showBalloons)])).catch(() => {});
}
call("tray.links").then(links => {
  const nav = document.getElementById("links");
  for (const link of links) {
    const a = document.createElement("a");
    a.href = link.href; a.target = "_blank"; a.rel = "noopener"; a.textContent = link.title;
    a.className = "page-link";
    nav.appendChild(a);
  }
});
call("tray.pictures").then(names => {
  const screens = document.getElementById("screens");
  names.forEach((name, index) => {
    const figure = document.createElement("figure");
    const img = document.createElement("img");
    img.id = "monitor" + (index + 1); img.dataset.name = name; img.alt = "Monitor " + (index + 1);
    const caption = document.createElement("figcaption"); caption.textContent = "Monitor " + (index + 1);
    figure.appendChild(img); figure.appendChild(caption); screens.appendChild(figure);
  });
  refreshScreens();
});
// What a tray action starts shows a moment later; scripts drive the desktop between actions.
function afterAction() { setTimeout(refreshScreens, 300); setTimeout(refreshScreens, 1500); }
setInterval(refreshScreens, 3000);
function showMenu(items) {
  const menu = document.getElementById("menu");
  menu.innerHTML = "";
  addItems(menu, items, 0);
  menu.style.display = items.length ? "block" : "none";
}
call("tray.icons").then(icons => {
  icons.forEach((icon, index) => {
    const element = document.createElement("div");
    element.className = "icon"; element.title = icon.tip; element.textContent = "NV";
    element.onclick = () => call("tray.click", index, "left").then(afterAction);
    element.oncontextmenu = (e) => { e.preventDefault(); call("tray.click", index, "right").then(showMenu); };
    document.getElementById("bar").appendChild(element);
  });
});
document.body.onclick = (e) => { if (!e.target.closest("#menu")) document.getElementById("menu").style.display = "none"; };
let events = null;
function listen() {
  events = new EventSource("/events?token=" + encodeURIComponent(token));
  events.onmessage = (message) => {
    const event = JSON.parse(message.data);
    if (event.navigate !== undefined && event.navigate !== "index.html") {
      location.href = "/" + event.navigate + "?token=" + encodeURIComponent(token);
    }
  };
}
listen();
// Kept for the back button, the page holds no connection to the host.
window.addEventListener("pagehide", () => { if (events) { events.close(); events = null; } });
window.addEventListener("pageshow", (e) => { if (e.persisted && !events) listen(); });
