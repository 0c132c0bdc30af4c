"use strict";
// Renders the window's markup tree that the host sends (a whole snapshot,
// then changes) and posts the user's clicks, selections, input, keys, the
// pointer and focus on the elements that handle them, and the page's size back. Every text of the tree reaches the page as text: through
// textContent, option text and attributes, never as HTML.
(function () {
  const token = new URLSearchParams(location.search).get("token") || "";
  const views = new Map(); // node id -> view
  let revision = -1;

  function call(method, ...args) {
    return fetch("/call", {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Host-Token": token },
      body: JSON.stringify({ method: method, args: args.map(String) }),
    }).then((r) => (r.ok ? r.json() : null)).catch(() => null);
  }

  // ---- the node's values, each checked for its kind

  function prop(node, name) {
    const props = node.props;
    return props && Object.prototype.hasOwnProperty.call(props, name) ? props[name] : undefined;
  }
  function text(node, name) {
    const value = prop(node, name);
    return typeof value === "string" ? value : "";
  }
  function number(node, name) {
    const value = prop(node, name);
    const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
    return Number.isFinite(n) ? n : undefined;
  }
  function flag(node, name, fallback) {
    const value = prop(node, name);
    if (typeof value === "boolean") return value;
    if (typeof value === "string" && /^(true|false)$/i.test(value)) return value.toLowerCase() === "true";
    return fallback;
  }
  function colour(value) {
    if (!value || typeof value !== "object") return "";
    const part = (k) => (Number.isInteger(value[k]) && value[k] >= 0 && value[k] <= 255 ? value[k] : 0);
    return "rgba(" + part("r") + ", " + part("g") + ", " + part("b") + ", " + part("a") / 255 + ")";
  }
  function pixels(node, name) {
    const n = number(node, name);
    return n === undefined || n < 0 ? "" : n + "px";
  }
  // "a", "h,v" or "l,t,r,b" as CSS's top right bottom left.
  function thickness(node, name) {
    const value = prop(node, name);
    const raw = typeof value === "number" ? String(value) : typeof value === "string" ? value : "";
    if (raw === "") return "";
    const parts = raw.split(",").map((p) => Number(p.trim()));
    if (!parts.every(Number.isFinite)) return "";
    const [l, t, r, b] = parts.length === 1 ? [parts[0], parts[0], parts[0], parts[0]]
      : parts.length === 2 ? [parts[0], parts[1], parts[0], parts[1]]
      : parts.length === 4 ? parts : [0, 0, 0, 0];
    return t + "px " + r + "px " + b + "px " + l + "px";
  }
  function runs(node) {
    return Array.isArray(node.inlines) ? node.inlines.filter((r) => typeof r === "string").join("") : "";
  }
  function listens(node, event) {
    return Array.isArray(node.events) && node.events.includes(event);
  }
  function children(node) {
    return Array.isArray(node.children) ? node.children.filter((c) => c && Number.isInteger(c.id)) : [];
  }

  // ---- building

  function make(tag, className) {
    const element = document.createElement(tag);
    if (className) element.className = className;
    return element;
  }
  function post(method, ...args) {
    call(method, ...args);
  }
  function clickable(view, element) {
    element.addEventListener("click", (e) => {
      e.preventDefault();
      post("markup.click", view.node.id);
    });
  }
  function checkable(view, kind) {
    view.el = make("label", "check");
    view.control = make("input");
    view.control.type = kind;
    view.caption = make("span");
    view.el.append(view.control, view.caption);
    clickable(view, view.el);
  }
  // The pointer and focus reach the host for the elements that handle them;
  // a press goes to the innermost such element only.
  function reportInput(view) {
    const el = view.el;
    el.addEventListener("pointerdown", (e) => {
      if (e.pressReported || !listens(view.node, "PointerPressed")) return;
      e.pressReported = true;
      post("markup.pointer", view.node.id, "pressed");
    });
    el.addEventListener("pointerenter", () => {
      if (listens(view.node, "PointerEntered")) post("markup.pointer", view.node.id, "entered");
    });
    el.addEventListener("pointerleave", () => {
      if (listens(view.node, "PointerExited")) post("markup.pointer", view.node.id, "exited");
    });
    el.addEventListener("focus", () => {
      if (listens(view.node, "GotFocus")) post("markup.focus", view.node.id, "got");
    });
    el.addEventListener("blur", () => {
      if (listens(view.node, "LostFocus")) post("markup.focus", view.node.id, "lost");
    });
  }
  function field(view, control) {
    view.el = make("label", "field");
    view.header = make("span");
    view.control = control;
    view.el.append(view.header, control);
  }

  const builders = {
    TextBlock(view) {
      // Its own text, then its runs and links.
      view.el = view.box = make("div", "tb");
      view.caption = make("span");
      view.el.append(view.caption);
    },
    Run(view) {
      view.el = view.caption = make("span", "run");
    },
    Hyperlink(view) {
      view.el = view.box = make("span", "link");
      view.el.setAttribute("role", "link");
      view.el.tabIndex = 0;
      view.caption = make("span");
      view.el.append(view.caption);
      clickable(view, view.el);
    },
    ToolTip(view) {
      view.el = view.box = make("div", "tooltip");
      view.el.setAttribute("role", "tooltip");
      view.caption = make("span");
      view.el.append(view.caption);
    },
    Rectangle(view) {
      view.el = make("div", "shape");
    },
    Line(view) {
      view.el = make("div", "shape line");
    },
    Path(view) {
      // A path's geometry is not drawn: it shows as a chevron in its stroke or fill.
      view.el = make("div", "shape path");
      view.el.textContent = "\u203A";
    },
    Button(view) {
      view.el = view.control = make("button", "button");
      view.el.type = "button";
      view.caption = make("span");
      view.box = make("span", "panel");
      view.el.append(view.caption, view.box);
      clickable(view, view.el);
    },
    HyperlinkButton(view) {
      view.el = view.control = make("button", "link");
      view.el.type = "button";
      view.caption = view.el;
      clickable(view, view.el);
    },
    RadioButton(view) {
      checkable(view, "radio");
    },
    CheckBox(view) {
      checkable(view, "checkbox");
    },
    ToggleSwitch(view) {
      view.el = make("label", "switch");
      view.header = make("span");
      view.control = make("input");
      view.control.type = "checkbox";
      view.control.setAttribute("role", "switch");
      view.caption = make("span");
      view.el.append(view.header, view.control, view.caption);
      clickable(view, view.el);
    },
    Slider(view) {
      const input = make("input");
      input.type = "range";
      field(view, input);
      input.addEventListener("change", () => post("markup.input", view.node.id, input.value));
    },
    ComboBox(view) {
      const select = make("select");
      field(view, select);
      select.addEventListener("change", () => post("markup.select", view.node.id, select.selectedIndex));
      select.addEventListener("mousedown", () => post("markup.open", view.node.id));
    },
    ListView(view) {
      view.el = view.box = make("div", "listview");
      view.el.setAttribute("role", "listbox");
      view.rows = true;
    },
    ListViewItem(view) {
      view.el = make("div", "item");
      view.caption = make("span");
      view.box = make("div", "panel");
      view.el.append(view.caption, view.box);
    },
    Image(view) {
      view.el = make("img", "image");
    },
    ProgressRing(view) {
      view.el = make("div", "ring");
      view.el.setAttribute("role", "progressbar");
    },
    TeachingTip(view) {
      view.el = make("div", "tip");
      view.el.setAttribute("role", "dialog");
      view.box = make("div", "panel");
      view.el.append(view.box);
      view.tip = true;
    },
    ToggleButton(view) {
      view.el = view.control = make("button", "toggle");
      view.el.type = "button";
      view.caption = make("span");
      view.box = make("span", "panel");
      view.el.append(view.caption, view.box);
      clickable(view, view.el);
    },
    ContentDialog(view) {
      view.el = make("div", "dialog");
      view.el.setAttribute("role", "dialog");
      view.el.setAttribute("aria-modal", "true");
      view.title = make("div", "dialog-title");
      view.box = make("div", "dialog-body");
      const row = make("div", "dialog-buttons");
      view.buttons = {};
      for (const which of ["primary", "secondary", "close"]) {
        const button = make("button", "button");
        button.type = "button";
        button.dataset.dialogButton = which;
        button.addEventListener("click", () => post("markup.dialog", view.node.id, which));
        view.buttons[which] = button;
        row.append(button);
      }
      view.el.append(view.title, view.box, row);
    },
  };

  // A view: the node, its element, where its children go, and its parts.
  function build(node, parent) {
    const view = { node: node, parent: parent, childViews: [] };
    if (parent && parent.node.type === "ComboBox") {
      view.el = view.option = make("option");
    } else if (Object.prototype.hasOwnProperty.call(builders, node.type)) {
      builders[node.type](view);
    } else {
      view.el = view.box = make("div", node.type === "Grid" ? "grid" : "panel");
    }
    views.set(node.id, view);
    reportInput(view);
    for (const child of children(node)) {
      const childView = build(child, view);
      view.childViews.push(childView);
      if (child.type === "ToolTip") {
        // Tips lie over the page, placed beside their target when shown.
        tipLayer().append(childView.el);
      } else if (view.node.type === "ComboBox") {
        view.control.append(childView.el);
      } else if (view.rows) {
        const row = make("div", "row");
        row.setAttribute("role", "option");
        row.addEventListener("click", () => {
          post("markup.select", view.node.id, Array.prototype.indexOf.call(view.box.children, row));
        });
        row.append(childView.el);
        view.box.append(row);
      } else if (view.box) {
        view.box.append(childView.el);
      }
    }
    applyOwn(view);
    return view;
  }

  function tipLayer() {
    let layer = document.getElementById("tips");
    if (!layer) {
      layer = make("div");
      layer.id = "tips";
      document.body.append(layer);
    }
    return layer;
  }

  function placeTip(view) {
    const el = view.el;
    const target = view.parent ? view.parent.el : null;
    if (el.hidden || !target) return;
    const box = target.getBoundingClientRect();
    const placement = text(view.node, "Placement") || "Top";
    el.style.left = el.style.top = "";
    const tip = el.getBoundingClientRect();
    let left = box.left, top = box.top - tip.height - 6;
    if (placement === "Bottom") top = box.bottom + 6;
    if (placement === "Left") { left = box.left - tip.width - 6; top = box.top; }
    if (placement === "Right") { left = box.right + 6; top = box.top; }
    el.style.left = Math.max(0, left + window.scrollX) + "px";
    el.style.top = Math.max(0, top + window.scrollY) + "px";
  }

  function forget(view) {
    if (view.node.type === "ToolTip") view.el.remove();
    views.delete(view.node.id);
    view.childViews.forEach(forget);
  }

  const weights = { Thin: 100, ExtraLight: 200, Light: 300, SemiLight: 350, Normal: 400, Medium: 500,
                    SemiBold: 600, Bold: 700, ExtraBold: 800, Black: 900, ExtraBlack: 950 };
  const alignments = { Left: "flex-start", Center: "center", Right: "flex-end", Stretch: "stretch" };
  const textAlignments = { Left: "left", Center: "center", Right: "right", Justify: "justify" };

  function picture(source) {
    const match = /^ms-appx:\/\/\//i.exec(source);
    let inPackage;
    if (match) inPackage = source.slice(match[0].length);
    // A relative or rooted source is the package's: the pages lie at its root.
    else if (source && !source.startsWith("//") && !/^[a-z][a-z0-9+.-]*:/i.test(source)) inPackage = source.replace(/^\/+/, "");
    else return "";
    const path = inPackage.split("/").map(encodeURIComponent).join("/");
    return "/ms-appx/" + path + "?token=" + encodeURIComponent(token);
  }

  // The Z of a node's translation ("x,y,z"); 0 for none.
  function raised(node) {
    const parts = text(node, "Translation").split(",").map(Number);
    return parts.length === 3 && Number.isFinite(parts[2]) && parts[2] > 0 ? parts[2] : 0;
  }

  // An open tip lies over the page just below the element it points at.
  function placeTip(view) {
    const target = text(view.node, "Target");
    requestAnimationFrame(() => {
      const anchor = target ? document.querySelector('[data-name="' + CSS.escape(target) + '"]') : null;
      const at = anchor ? anchor.getBoundingClientRect() : { left: 24, bottom: 24 };
      const width = view.el.offsetWidth || 280;
      view.el.style.left = Math.max(8, Math.min(at.left - 16, window.innerWidth - width - 8)) + "px";
      view.el.style.top = at.bottom + 8 + "px";
    });
  }

  // A split view lays its pane beside its content: open at OpenPaneLength, closed
  // at CompactPaneLength in the compact modes (in the others the closed pane is
  // collapsed); in the overlay modes the pane lies over the content instead.
  function splitPart(view) {
    const split = view.parent.node;
    const style = view.el.style;
    const mode = text(split, "DisplayMode") || "Overlay";
    const compact = mode === "CompactOverlay" || mode === "CompactInline";
    const overlay = mode === "Overlay" || mode === "CompactOverlay";
    const compactWidth = number(split, "CompactPaneLength") ?? 48;
    if (view.node.type === "SplitView.Pane") {
      view.el.classList.add("split-pane");
      view.el.classList.toggle("over", overlay);
      style.width = (flag(split, "IsPaneOpen", false) ? number(split, "OpenPaneLength") ?? 320 : compactWidth) + "px";
      style.backgroundColor = colour(prop(split, "PaneBackground")) || style.backgroundColor;
    } else if (view.node.type === "SplitView.Content") {
      view.el.classList.add("split-content");
      style.marginLeft = overlay && compact ? compactWidth + "px" : "";
    }
  }

  // The node's own part: what it shows and how, not its children.
  function applyOwn(view) {
    const node = view.node;
    const el = view.el;
    const style = el.style;
    el.dataset.id = String(node.id);
    el.dataset.type = String(node.type);
    if (typeof node.name === "string" && node.name !== "") el.dataset.name = node.name;
    else delete el.dataset.name;
    if (view.option) {
      view.option.text = text(node, "Content") || text(node, "Text") || runs(node);
      return;
    }
    el.hidden = text(node, "Visibility") === "Collapsed";
    const opacity = number(node, "Opacity");
    style.opacity = opacity === undefined ? "" : String(Math.min(1, Math.max(0, opacity)));
    style.color = colour(prop(node, "Foreground"));
    const checkable = node.type === "RadioButton" || node.type === "CheckBox";
    // A radio button's or check box's brushes colour its mark, not its row.
    style.backgroundColor = checkable ? "" : colour(prop(node, "Background"));
    const border = colour(prop(node, "BorderBrush"));
    if (checkable) {
      view.control.style.accentColor = border;
    } else {
      style.borderColor = border;
      const width = thickness(node, "BorderThickness");
      style.borderStyle = border && width ? "solid" : "";
      style.borderWidth = border && width ? width : "";
    }
    for (const [name, css] of [["Width", "width"], ["Height", "height"], ["MinWidth", "minWidth"],
                               ["MaxWidth", "maxWidth"], ["MinHeight", "minHeight"], ["MaxHeight", "maxHeight"]]) {
      style[css] = pixels(node, name);
    }
    style.margin = thickness(node, "Margin");
    style.padding = thickness(node, "Padding");
    style.fontSize = pixels(node, "FontSize");
    style.fontWeight = weights[text(node, "FontWeight")] || "";
    style.alignSelf = alignments[text(node, "HorizontalAlignment")] || "";
    style.textAlign = textAlignments[text(node, "TextAlignment")] || "";
    const direction = text(node, "FlowDirection");
    if (direction === "RightToLeft") el.dir = "rtl";
    else if (direction === "LeftToRight") el.dir = "ltr";
    else el.removeAttribute("dir");
    const name = text(node, "AutomationProperties.Name");
    if (name) el.setAttribute("aria-label", name);
    else el.removeAttribute("aria-label");
    const tip = text(node, "ToolTipService.ToolTip");
    if (tip) el.title = tip;
    else el.removeAttribute("title");
    if (view.parent && view.parent.node.type === "Grid") {
      const row = number(node, "Grid.Row"), column = number(node, "Grid.Column");
      const rowSpan = number(node, "Grid.RowSpan") || 1, columnSpan = number(node, "Grid.ColumnSpan") || 1;
      style.gridRow = row === undefined ? "" : Math.floor(row) + 1 + " / span " + Math.floor(rowSpan);
      style.gridColumn = column === undefined ? "" : Math.floor(column) + 1 + " / span " + Math.floor(columnSpan);
    }
    // A canvas places its children at their Canvas.Left and Canvas.Top.
    const onCanvas = view.parent && view.parent.node.type === "Canvas";
    style.position = onCanvas ? "absolute" : "";
    style.left = onCanvas ? (number(node, "Canvas.Left") || 0) + "px" : "";
    style.top = onCanvas ? (number(node, "Canvas.Top") || 0) + "px" : "";
    if (node.type === "Grid") {
      const cells = children(node).some((c) => prop(c, "Grid.Row") !== undefined || prop(c, "Grid.Column") !== undefined);
      el.classList.toggle("cells", cells);
    }
    if (node.type === "StackPanel") el.classList.toggle("horizontal", text(node, "Orientation") === "Horizontal");
    if (node.type === "SplitView") {
      el.classList.add("split");
      view.childViews.forEach(splitPart);
    }
    if (view.parent && view.parent.node.type === "SplitView") splitPart(view);

    // Raised above a theme shadow it casts one; a recorded drop shadow shows round the element.
    const z = raised(node);
    const dropped = /^#([0-9A-Fa-f]{8})$/.exec(text(node, "ChildVisual.Shadow.Color"));
    if (z) {
      style.boxShadow = "0 " + z / 4 + "px " + z / 2 + "px rgba(0, 0, 0, 0.26)";
    } else if (dropped) {
      const hex = dropped[1], byte = (at) => parseInt(hex.slice(at, at + 2), 16);
      const blur = Math.min(64, Math.max(0, number(node, "ChildVisual.Shadow.BlurRadius") || 0));
      const alpha = (byte(0) / 255) * Math.min(1, Math.max(0, number(node, "ChildVisual.Shadow.Opacity") ?? 1));
      style.boxShadow = "0 0 " + blur + "px rgba(" + byte(2) + ", " + byte(4) + ", " + byte(6) + ", " + alpha + ")";
    } else {
      style.boxShadow = "";
    }
    style.pointerEvents = flag(node, "IsHitTestVisible", true) ? "" : "none";
    // Focus events need something that takes focus: a panel that handles them takes it.
    if (!view.control && el.tagName === "DIV" && (listens(node, "GotFocus") || listens(node, "LostFocus")))
      el.tabIndex = 0;
    const enabled = flag(node, "IsEnabled", true);
    el.classList.toggle("disabled", !enabled);
    if (view.control) view.control.disabled = !enabled;
    if (view.header) view.header.textContent = text(node, "Header");
    switch (node.type) {
      case "TextBlock":
        view.caption.textContent = text(node, "Text") || runs(node);
        el.classList.toggle("nowrap", text(node, "TextWrapping") === "NoWrap");
        break;
      case "Run":
        view.caption.textContent = text(node, "Text");
        break;
      case "Hyperlink":
        view.caption.textContent = runs(node);
        break;
      case "ToolTip":
        view.caption.textContent = text(node, "Content");
        el.hidden = !flag(node, "IsOpen", false) || text(node, "Visibility") === "Collapsed";
        el.dataset.style = text(node, "Style");
        requestAnimationFrame(() => placeTip(view));
        break;
      case "Rectangle":
      case "Line":
        style.backgroundColor = colour(prop(node, "Fill")) || colour(prop(node, "Stroke"));
        if (node.type === "Line" && !style.height) style.height = (number(node, "StrokeThickness") || 1) + "px";
        break;
      case "Path":
        style.color = colour(prop(node, "Stroke")) || colour(prop(node, "Fill")) || style.color;
        break;
      case "Button":
        view.caption.textContent = text(node, "Content");
        break;
      case "HyperlinkButton":
        view.caption.textContent = text(node, "Content") || runs(node);
        if (text(node, "NavigateUri")) el.title = text(node, "NavigateUri");
        break;
      case "RadioButton":
      case "CheckBox":
        view.control.checked = flag(node, "IsChecked", false);
        view.caption.textContent = text(node, "Content");
        break;
      case "ToggleSwitch": {
        const on = flag(node, "IsOn", false);
        view.control.checked = on;
        view.caption.textContent = on ? text(node, "OnContent") || "On" : text(node, "OffContent") || "Off";
        break;
      }
      case "Slider": {
        const minimum = number(node, "Minimum") ?? 0;
        view.control.min = String(minimum);
        view.control.max = String(number(node, "Maximum") ?? 100);
        view.control.step = String(number(node, "StepFrequency") ?? 1);
        view.control.value = String(number(node, "Value") ?? minimum);
        break;
      }
      case "ComboBox":
        view.control.selectedIndex = number(node, "SelectedIndex") ?? -1;
        if (!view.header.textContent) view.header.textContent = text(node, "PlaceholderText");
        break;
      case "ListViewItem":
        view.caption.textContent = text(node, "Content");
        view.caption.hidden = !view.caption.textContent;
        break;
      case "ListView": {
        const selected = number(node, "SelectedIndex") ?? -1;
        Array.prototype.forEach.call(view.box.children, (row, index) => {
          row.classList.toggle("selected", index === selected);
          row.setAttribute("aria-selected", String(index === selected));
        });
        break;
      }
      case "Image": {
        const source = picture(text(node, "Source"));
        if (source) el.src = source;
        else el.removeAttribute("src");
        el.alt = name;
        break;
      }
      case "TeachingTip": {
        const open = flag(node, "IsOpen", false);
        el.hidden = el.hidden || !open;
        if (open) placeTip(view);
        break;
      }
      case "ToggleButton": {
        const on = flag(node, "IsChecked", false);
        el.setAttribute("aria-pressed", String(on));
        el.classList.toggle("on", on);
        view.caption.textContent = text(node, "Content");
        break;
      }
      case "ProgressRing":
        el.classList.toggle("active", flag(node, "IsActive", false));
        break;
      case "ContentDialog":
        view.title.textContent = text(node, "Title");
        view.title.hidden = !view.title.textContent;
        for (const [which, key] of [["primary", "Primary"], ["secondary", "Secondary"], ["close", "Close"]]) {
          const button = view.buttons[which];
          button.textContent = text(node, key + "ButtonText");
          button.hidden = !button.textContent;
          button.disabled = !flag(node, "Is" + key + "ButtonEnabled", true);
        }
        break;
    }
  }

  // ---- the host's events

  function showWhole(snapshot) {
    views.clear();
    const content = document.getElementById("content");
    const overlay = document.getElementById("overlay");
    content.replaceChildren();
    overlay.replaceChildren();
    tipLayer().replaceChildren();
    if (snapshot.content && Number.isInteger(snapshot.content.id)) content.append(build(snapshot.content, null).el);
    const dialog = snapshot.dialog && Number.isInteger(snapshot.dialog.id) ? build(snapshot.dialog, null) : null;
    if (dialog) overlay.append(dialog.el);
    overlay.hidden = !dialog;
    // What lies behind an open dialog takes no input.
    content.inert = !!dialog;
    showCursor(snapshot.window && snapshot.window.cursor);
    shown(snapshot.revision);
  }

  const cursors = { Arrow: "", Hand: "pointer", Wait: "wait" };
  function showCursor(name) {
    document.body.style.cursor = typeof name === "string" && cursors[name] ? cursors[name] : "";
  }

  function shown(newRevision) {
    revision = newRevision;
    document.body.dataset.revision = String(revision);
  }

  function applyChanges(changes) {
    for (const entry of Array.isArray(changes.nodes) ? changes.nodes : []) {
      const view = entry && views.get(entry.id);
      if (!view) return resync();
      if (Array.isArray(entry.children)) {
        forget(view);
        const replacement = build(entry, view.parent);
        view.el.replaceWith(replacement.el);
        if (view.parent) view.parent.childViews[view.parent.childViews.indexOf(view)] = replacement;
      } else {
        view.node = Object.assign({}, entry, { children: view.node.children });
        applyOwn(view);
      }
    }
    showCursor(changes.cursor);
    shown(changes.revision);
  }

  function resync() {
    call("markup.snapshot").then((snapshot) => {
      if (snapshot && snapshot.markup === "snapshot" && snapshot.revision > revision) showWhole(snapshot);
    });
  }

  const events = new EventSource("/events?token=" + encodeURIComponent(token));
  events.onmessage = (message) => {
    let event;
    try {
      event = JSON.parse(message.data);
    } catch (e) {
      return;
    }
    if (!event || !Number.isInteger(event.revision)) return;
    if (event.markup === "snapshot" && event.revision > revision) showWhole(event);
    else if (event.markup === "changes" && event.base === revision) applyChanges(event);
    else if (event.markup === "changes" && event.revision > revision) resync();
  };
  resync();

  // A press outside an open tip that allows it closes the tip.
  document.addEventListener("pointerdown", (e) => {
    for (const view of views.values()) {
      if (!view.tip || view.el.hidden || !flag(view.node, "IsLightDismissEnabled", false)) continue;
      if (e.target instanceof Node && view.el.contains(e.target)) continue;
      post("markup.dismiss", view.node.id);
    }
  }, true);

  // ---- keys and size

  document.addEventListener("keydown", (e) => {
    const onControl = e.target instanceof Element && e.target.closest("button, input, select");
    if (e.key !== "Escape" && !(e.key === "Enter" && !onControl)) return;
    const holder = e.target instanceof Element ? e.target.closest("[data-id]") : null;
    post("markup.key", holder ? holder.dataset.id : "0", e.key);
    e.preventDefault();
  });

  let sizeTimer = 0;
  function postSize() {
    post("markup.size", Math.max(1, Math.round(window.innerWidth)), Math.max(1, Math.round(window.innerHeight)));
  }
  window.addEventListener("resize", () => {
    clearTimeout(sizeTimer);
    sizeTimer = setTimeout(postSize, 150);
  });
  postSize();
})();
