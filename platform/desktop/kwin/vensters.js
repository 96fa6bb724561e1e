// TIRLU's window watch for KWin (Plasma 5 and 6). TIRLU fills in the names
// marked with percent signs when it loads this script. It reports every app
// window to TIRLU; TIRLU decides what to hide and asks for it with a script
// of its own.
const tirlu = {service: "%SERVICE%", path: "%PATH%", iface: "nl.vamsu.tirlu.Vensters"};

function isAppWindow(w) {
  return !!(w.normalWindow || w.dialog || w.utility);
}

function describe(w) {
  return {
    id: String(w.internalId),
    app: String(w.desktopFileName || ""),
    klasse: String(w.resourceClass || ""),
    naam: String(w.resourceName || ""),
    pid: Number(w.pid || 0),
    mini: !!w.minimized,
  };
}

// TIRLU answers each report with the windows to minimise now.
function report(message) {
  callDBus(tirlu.service, tirlu.path, tirlu.iface, "Meld", JSON.stringify(message), function (ids) {
    if (!ids || ids.length === 0) return;
    const all = workspace.%LIST%();
    for (let i = 0; i < all.length; ++i) {
      if (ids.indexOf(String(all[i].internalId)) >= 0) all[i].minimized = true;
    }
  });
}

function watch(w) {
  if (!isAppWindow(w)) return false;
  w.minimizedChanged.connect(function () { report({soort: "venster", venster: describe(w)}); });
  return true;
}

const all = workspace.%LIST%();
const windows = [];
for (let i = 0; i < all.length; ++i) {
  if (watch(all[i])) windows.push(describe(all[i]));
}
const active = workspace.%ACTIVE%;
report({soort: "lijst", vensters: windows, actief: active ? String(active.internalId) : ""});

workspace.%ADDED%.connect(function (w) {
  if (watch(w)) report({soort: "nieuw", venster: describe(w)});
});
workspace.%REMOVED%.connect(function (w) {
  report({soort: "weg", id: String(w.internalId)});
});
workspace.%ACTIVATED%.connect(function (w) {
  report({soort: "actief", id: w ? String(w.internalId) : ""});
});
