// TIRLU's end in the browser. TIRLU asks, through its native-messaging host,
// for the address of the tab in front and, when that address belongs to a
// locked website, to set the tab to "about:blank". The extension decides
// nothing itself: it answers the two requests and nothing else.
//
// Requests (each with a number "id" that its answer repeats):
//   {"id", "request": "front"}        -> {"id", "url", "tab", "focused"}
//                                        ({"id"} alone when no window shows a tab)
//   {"id", "request": "blank", "tab"} -> {"id", "blanked": true | false}

"use strict";

const api = globalThis.browser ?? globalThis.chrome;
const HOST = "nl.vamsu.tirlu";
// How long to wait before asking the browser for the host again after it
// went away (the browser ends the host when it cannot start it).
const RETRY_MS = 5000;

let port = null;
let retry = null;

function connect() {
  if (port !== null) return;
  clearTimeout(retry);
  retry = null;
  try {
    port = api.runtime.connectNative(HOST);
  } catch (error) {
    port = null;
    retry = setTimeout(connect, RETRY_MS);
    return;
  }
  const own = port;
  own.onMessage.addListener((message) => {
    answer(message).then((reply) => {
      if (port === own) own.postMessage(reply);
    });
  });
  own.onDisconnect.addListener(() => {
    // Reading lastError marks it as seen; the browser logs it otherwise.
    void api.runtime.lastError;
    if (port === own) port = null;
    retry = setTimeout(connect, RETRY_MS);
  });
}

async function answer(message) {
  const id = Number.isSafeInteger(message?.id) ? message.id : null;
  try {
    if (message?.request === "front") return { id, ...(await front()) };
    if (message?.request === "blank" && Number.isSafeInteger(message.tab)) {
      return { id, blanked: await blank(message.tab) };
    }
  } catch (error) {
    // A window or tab that went away while asked: no answer but the id.
  }
  return { id };
}

// The active tab of the window the user was in last. A page still loading
// shows its new address in the address bar already: that one counts.
async function front() {
  const last = await api.windows.getLastFocused({ populate: true, windowTypes: ["normal"] });
  const tab = last?.tabs?.find((each) => each.active);
  if (!tab || !Number.isSafeInteger(tab.id)) return {};
  const url = tab.pendingUrl || tab.url || "";
  return { url, tab: tab.id, focused: last.focused === true };
}

async function blank(tab) {
  try {
    await api.tabs.update(tab, { url: "about:blank" });
    return true;
  } catch (error) {
    return false;
  }
}

// A browser may end an idle background worker; any of these events starts it
// again, and with it the link to the host.
api.runtime.onStartup.addListener(connect);
api.runtime.onInstalled.addListener(connect);
api.tabs.onActivated.addListener(connect);
api.tabs.onUpdated.addListener(connect);
api.windows.onFocusChanged.addListener(connect);
connect();
