// The game's page: loads the game with a progress bar over its files (the WebAssembly compiled while it
// downloads), hands the page's query to the game as flags, carries input and the phone's keyboard, keeps
// the game's state going out when the page is hidden or closed, and gives scripts window.knifecase
// (command, ready, locate, startedAt).
(function () {
  "use strict";
  const canvas = document.getElementById("canvas");
  const keyboard = document.getElementById("keyboard");
  const status = document.getElementById("status");
  const loading = document.getElementById("loading");
  const fill = document.getElementById("fill");
  const query = new URLSearchParams(window.location.search);
  const automate = query.get("automate") === "1" || query.get("automate") === "true";
  // The build names its files by their content; a page without the list uses the plain names.
  const listed = document.querySelector('meta[name="knifecase-files"]');
  const files = listed ? JSON.parse(listed.content)
    : { js: "knifecase.js", wasm: "knifecase.wasm", data: "knifecase.data", later: "knifecase.later.data", sizes: {} };

  // The query parameters are the game's flags of the same names; the game heeds them only with automate.
  const args = [];
  if (automate) args.push("--automate");
  for (const name of ["seed", "clock", "device-language", "device-id"]) {
    if (query.has(name)) args.push("--" + name, query.get(name));
  }

  let markReady, markFailed, started = false, startFailed = false;
  const ready = new Promise((resolve, reject) => { markReady = resolve; markFailed = reject; });
  ready.catch(() => {});
  const waiting = new Map();
  let nextId = 1;

  window.knifecase = {
    ready,
    // One console command line; a Promise of its reply line.
    command(line) {
      return ready.then(() => new Promise(resolve => {
        const id = nextId++;
        waiting.set(id, resolve);
        Module.ccall("knifecase_command", null, ["number", "string"], [id, String(line)]);
      }));
    },
    // Milliseconds from the navigation to the started game, once it has started.
    startedAt: null,
    // Where a scene object is on the page, in CSS pixels ({x, y, width, height}), or null.
    locate(path) {
      return ready.then(() => JSON.parse(Module.ccall("knifecase_locate", "string", ["string"], [String(path)])));
    },
  };

  const fail = text => {
    startFailed = true;
    status.textContent = text;
    loading.classList.add("failed");
    markFailed(new Error(text));
  };

  canvas.addEventListener("contextmenu", event => event.preventDefault());

  // Input is handled inside the browser's own handlers, after SDL has queued it, so that a tap on a
  // text field may open the keyboard. The first tap of a finger asks for full screen.
  let askedFullScreen = false;
  const handleInput = () => { if (started) Module.ccall("knifecase_input", null, [], []); };
  for (const type of ["mousedown", "mouseup", "touchstart", "touchend", "touchcancel"]) {
    document.addEventListener(type, handleInput);
  }
  document.addEventListener("touchend", () => {
    if (askedFullScreen || automate) return;
    askedFullScreen = true;
    const root = document.documentElement;
    const enter = root.requestFullscreen || root.webkitRequestFullscreen;
    if (enter && !document.fullscreenElement) {
      try {
        const asked = enter.call(root, { navigationUI: "hide" });
        if (asked && asked.then) {
          asked.then(() => {
            // In full screen the phone stays sideways, as the game is drawn.
            if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(() => {});
          }, () => {});
        }
      } catch (e) { /* the browser says no: the game goes on in the window */ }
    }
  });

  // The text box stands for the focused field; its keys never reach the game's own keyboard handling.
  for (const type of ["keydown", "keypress", "keyup"]) {
    keyboard.addEventListener(type, event => {
      event.stopPropagation();
      if (type === "keydown" && (event.key === "Enter" || event.key === "Escape")) {
        event.preventDefault();
        Module.ccall("knifecase_keyboard_done", null, [], []);
      }
    });
  }
  keyboard.addEventListener("input", () => {
    Module.ccall("knifecase_keyboard_text", null, ["string"], [keyboard.value]);
  });
  keyboard.addEventListener("blur", () => {
    if (keyboard.dataset.editing === "1") Module.ccall("knifecase_keyboard_done", null, [], []);
  });

  // A hidden page is silent, and whatever the game still has to keep goes out before the page may go.
  const audio = () => (Module.SDL2 && Module.SDL2.audioContext) || null;
  const pageHidden = () => {
    if (started) Module.ccall("knifecase_page_hidden", null, [], []);
    const context = audio();
    if (context && context.state === "running") context.suspend().catch(() => {});
  };
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") {
      pageHidden();
    } else {
      const context = audio();
      if (context && context.state === "suspended") context.resume().catch(() => {});
    }
  });
  window.addEventListener("pagehide", pageHidden);

  // The back gesture closes the panel on top; with none it leaves, during a roll only once asked.
  const turn = document.getElementById("turn");
  let leaveQuestion = "Leave the game?";
  history.pushState({ knifecase: true }, "");
  window.addEventListener("popstate", () => {
    const what = started ? Module.ccall("knifecase_back", "number", [], []) : 0;
    if (what === 0 || (what === 2 && window.confirm(leaveQuestion))) {
      history.back();
      return;
    }
    history.pushState({ knifecase: true }, "");
  });
  window.addEventListener("beforeunload", event => {
    if (started && Module.ccall("knifecase_underway", "number", [], [])) {
      event.preventDefault();
      event.returnValue = leaveQuestion;
    }
  });

  // ---- Loading ----------------------------------------------------------------------------------

  const webgl = () => {
    try {
      const probe = document.createElement("canvas");
      return !!(probe.getContext("webgl2") || probe.getContext("webgl"));
    } catch (e) {
      return false;
    }
  };
  if (typeof WebAssembly !== "object" || typeof fetch !== "function") {
    fail("This browser cannot run the game: it lacks WebAssembly. Open the page in a recent Chrome, Firefox or Safari.");
    return;
  }
  if (!webgl()) {
    fail("This browser cannot draw the game: WebGL is off or missing. Turn on hardware acceleration or try another browser.");
    return;
  }

  // The bar counts the bytes of the game's program and data as they arrive, unpacked.
  const expected = { wasm: files.sizes.wasm || 0, data: files.sizes.data || 0 };
  const arrived = { wasm: 0, data: 0 };
  const showProgress = () => {
    const total = expected.wasm + expected.data;
    const part = total > 0 ? Math.min(1, (arrived.wasm + arrived.data) / total) : 0;
    fill.style.width = (part * 100).toFixed(1) + "%";
  };
  const counted = (which, url) => fetch(url).then(response => {
    if (!response.ok) throw new Error(url + ": HTTP " + response.status);
    if (!expected[which]) expected[which] = Number(response.headers.get("Content-Length")) || 0;
    if (!response.body) return response;
    const reader = response.body.getReader();
    const stream = new ReadableStream({
      pull(controller) {
        return reader.read().then(({ done, value }) => {
          if (done) {
            controller.close();
            return;
          }
          arrived[which] += value.length;
          showProgress();
          controller.enqueue(value);
        });
      },
    });
    const type = which === "wasm" ? "application/wasm" : "application/octet-stream";
    return new Response(stream, { headers: { "Content-Type": type } });
  });
  const compiled = counted("wasm", files.wasm).then(response =>
    WebAssembly.compileStreaming ? WebAssembly.compileStreaming(response)
      : response.arrayBuffer().then(bytes => WebAssembly.compile(bytes)));
  const data = counted("data", files.data).then(response => response.arrayBuffer());
  const loadFailed = error => fail("The game could not load: " + (error && error.message ? error.message : error)
    + ". Check the connection and reload the page.");
  compiled.catch(loadFailed);

  var Module = window.Module = {
    canvas,
    arguments: args,
    print: text => console.log(text),
    printErr: text => console.warn(text),
    locateFile: name => name.endsWith(".wasm") ? files.wasm : name.endsWith(".data") ? files.data : name,
    // The data arrived before the game's script runs; the script takes it from here.
    getPreloadedPackage: () => Module.knifecaseData,
    instantiateWasm(imports, receive) {
      compiled.then(module => WebAssembly.instantiate(module, imports).then(instance => receive(instance, module)))
        .catch(loadFailed);
      return {};
    },
    // The game decodes its pictures and sounds itself, when it first draws or plays them: the runtime's
    // decoding of every one by the browser at the start would only cost the start its time.
    noImageDecoding: true,
    noAudioDecoding: true,
    // The bar tells the loading; the runtime's own words are not for the player.
    setStatus: () => {},
    onAbort: what => fail("The game stopped: " + what),
    knifecaseReady() {
      started = true;
      window.knifecase.startedAt = performance.now();
      status.textContent = "";
      loading.hidden = true;
      markReady();
      fetchLater();
      if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
      // An installed game starts offline from the files the service worker keeps. It is taken on only
      // now, so that it copies them from the browser's cache instead of downloading them a second time.
      if ("serviceWorker" in navigator && window.isSecureContext) {
        navigator.serviceWorker.register("sw.js").catch(() => {});
      }
    },
    knifecaseFailed(error) {
      fail("The game could not start: " + error);
    },
    knifecaseReply(id, text) {
      const resolve = waiting.get(id);
      waiting.delete(id);
      if (resolve) resolve(text);
    },
    knifecaseShowKeyboard(text, x, y, width, height, numeric) {
      Module.knifecaseMoveKeyboard(x, y, width, height);
      // Amounts bring up the digits; everything else the letters.
      keyboard.inputMode = numeric ? "numeric" : "text";
      keyboard.value = text;
      keyboard.dataset.editing = "1";
      keyboard.focus({ preventScroll: true });
      keyboard.setSelectionRange(text.length, text.length);
    },
    knifecaseMoveKeyboard(x, y, width, height) {
      keyboard.style.left = x + "px";
      keyboard.style.top = y + "px";
      keyboard.style.width = Math.max(1, width) + "px";
      keyboard.style.height = Math.max(1, height) + "px";
    },
    knifecaseHideKeyboard() {
      keyboard.dataset.editing = "0";
      keyboard.blur();
      canvas.focus({ preventScroll: true });
    },
    knifecaseWords(turnHint, leave) {
      turn.textContent = turnHint;
      leaveQuestion = leave;
    },
    knifecaseSetKeyboardText(text) {
      keyboard.value = text;
      keyboard.setSelectionRange(text.length, text.length);
    },
  };

  // The knife pictures, which the first screen does without, once the game runs: a line
  // with the list of [path, bytes], then the files one after another. Tried again until they are in.
  const fetchLater = () => fetch(files.later, { priority: "low" })
    .then(response => {
      if (!response.ok) throw new Error(files.later + ": HTTP " + response.status);
      return response.arrayBuffer();
    })
    .then(buffer => {
      const bytes = new Uint8Array(buffer);
      const end = bytes.indexOf(10);
      const entries = JSON.parse(new TextDecoder().decode(bytes.subarray(0, end)));
      let at = end + 1;
      for (const [path, size] of entries) {
        Module.FS.writeFile(path, bytes.subarray(at, at + size));
        at += size;
      }
      Module.ccall("knifecase_files_arrived", null, [], []);
    })
    .catch(() => setTimeout(fetchLater, 10000));

  data.then(bytes => {
    Module.knifecaseData = bytes;
    const script = document.createElement("script");
    script.src = files.js;
    script.onerror = () => loadFailed(new Error(files.js + " did not load"));
    document.body.appendChild(script);
  }, loadFailed);

})();
