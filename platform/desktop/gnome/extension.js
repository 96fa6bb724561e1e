// TIRLU's helper in GNOME Shell. A Wayland app cannot see or minimise the
// windows of other apps; this extension does it for TIRLU over the session
// bus, under the name nl.vamsu.tirlu.Vensters:
//   Lijst() -> s                 every app window as JSON
//   Minimaliseer(as ids)         minimises those windows
//   Activeer(u pid, s titel)     activates that window of that process, as
//                                the shell's own switcher does
//   BovenHouden(u pid, s titel)  keeps that window above the others
//   signal Veranderd(s)          the list, after every change
//   signal Focus(s id)           the window that took the focus
'use strict';

const {Gio, GLib, Meta, Shell} = imports.gi;
const Main = imports.ui.main;

const NAME = 'nl.vamsu.tirlu.Vensters';
const PATH = '/nl/vamsu/tirlu/Vensters';
const INTERFACE = `<node>
  <interface name="nl.vamsu.tirlu.Vensters">
    <method name="Lijst"><arg type="s" direction="out" name="vensters"/></method>
    <method name="Minimaliseer"><arg type="as" direction="in" name="ids"/></method>
    <method name="Activeer">
      <arg type="u" direction="in" name="pid"/><arg type="s" direction="in" name="titel"/>
    </method>
    <method name="BovenHouden">
      <arg type="u" direction="in" name="pid"/><arg type="s" direction="in" name="titel"/>
    </method>
    <signal name="Veranderd"><arg type="s" name="vensters"/></signal>
    <signal name="Focus"><arg type="s" name="id"/></signal>
  </interface>
</node>`;

const APP_TYPES = [Meta.WindowType.NORMAL, Meta.WindowType.DIALOG, Meta.WindowType.MODAL_DIALOG,
    Meta.WindowType.UTILITY];

function isAppWindow(w) {
    return !w.is_override_redirect() && APP_TYPES.includes(w.get_window_type());
}

function allWindows() {
    return global.get_window_actors().map(actor => actor.meta_window);
}

class Vensters {
    constructor() {
        this._tracker = Shell.WindowTracker.get_default();
        this._above = [];
    }

    describe(w) {
        const app = this._tracker.get_window_app(w);
        return {
            id: String(w.get_id()),
            app: app ? app.get_id() : '',
            gtk: w.get_gtk_application_id() || '',
            sandbox: w.get_sandboxed_app_id() || '',
            klasse: w.get_wm_class() || '',
            instantie: w.get_wm_class_instance() || '',
            pid: w.get_pid(),
            mini: w.minimized,
        };
    }

    Lijst() {
        return JSON.stringify(allWindows().filter(isAppWindow).map(w => this.describe(w)));
    }

    Minimaliseer(ids) {
        for (const w of allWindows()) {
            if (isAppWindow(w) && ids.includes(String(w.get_id())))
                w.minimize();
        }
    }

    Activeer(pid, titel) {
        for (const w of allWindows()) {
            if (w.get_pid() === pid && w.get_title() === titel) {
                Main.activateWindow(w);
                return;
            }
        }
    }

    BovenHouden(pid, titel) {
        this._above.push({pid, titel});
        allWindows().forEach(w => this.pin(w));
    }

    pin(w) {
        if (this._above.some(a => a.pid === w.get_pid() && a.titel === w.get_title()))
            w.make_above();
    }
}

class Extension {
    enable() {
        this._vensters = new Vensters();
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this._vensters);
        this._object.export(Gio.DBus.session, PATH);
        this._signals = [];
        this._windowSignals = new Map();
        const changed = () => this._object.emit_signal('Veranderd',
            new GLib.Variant('(s)', [this._vensters.Lijst()]));
        const follow = w => {
            if (this._windowSignals.has(w))
                return;
            this._windowSignals.set(w, [
                w.connect('notify::minimized', changed),
                w.connect('shown', changed),
                w.connect('notify::title', () => this._vensters.pin(w)),
                w.connect('unmanaged', () => {
                    this._windowSignals.delete(w);
                    changed();
                }),
            ]);
            this._vensters.pin(w);
        };
        allWindows().forEach(follow);
        this._signals.push([global.display, global.display.connect('window-created', (d, w) => {
            follow(w);
            changed();
        })]);
        this._signals.push([global.display, global.display.connect('notify::focus-window', () => {
            const w = global.display.focus_window;
            this._object.emit_signal('Focus', new GLib.Variant('(s)', [w ? String(w.get_id()) : '']));
        })]);
        this._signals.push([this._vensters._tracker,
            this._vensters._tracker.connect('tracked-windows-changed', changed)]);
        // The name last: TIRLU takes its presence as the extension being ready.
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, NAME, Gio.BusNameOwnerFlags.NONE,
            null, null);
    }

    disable() {
        Gio.bus_unown_name(this._name);
        for (const [object, id] of this._signals)
            object.disconnect(id);
        for (const [w, ids] of this._windowSignals)
            ids.forEach(id => w.disconnect(id));
        this._windowSignals.clear();
        this._object.unexport();
        this._object = null;
        this._vensters = null;
    }
}

function init() {
    return new Extension();
}
