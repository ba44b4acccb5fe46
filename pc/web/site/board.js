// The web board on the page: runs one program at a time (PIXOVA or VELMORA,
// compiled to WebAssembly) with its files in the program's own memory file
// system, shows its screen on the canvas at a whole-number scale, and turns
// the page's key events into the PC keyboard's make and break codes.
'use strict';

const Board = (() => {
    const EXTENDED = 0x100;  // a grey key: its codes follow E0h
    const BREAK = 0x80;
    const ESCAPE_CODE = 0x01;

    // KeyboardEvent.code to the PC's scan code (set 1), as a US keyboard sends it.
    const SCAN_CODES = {
        Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06,
        Digit6: 0x07, Digit7: 0x08, Digit8: 0x09, Digit9: 0x0A, Digit0: 0x0B, Minus: 0x0C,
        Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13,
        KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18, KeyP: 0x19,
        BracketLeft: 0x1A, BracketRight: 0x1B, Enter: 0x1C, ControlLeft: 0x1D, KeyA: 0x1E,
        KeyS: 0x1F, KeyD: 0x20, KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25,
        KeyL: 0x26, Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2A,
        Backslash: 0x2B, KeyZ: 0x2C, KeyX: 0x2D, KeyC: 0x2E, KeyV: 0x2F, KeyB: 0x30, KeyN: 0x31,
        KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35, ShiftRight: 0x36,
        NumpadMultiply: 0x37, AltLeft: 0x38, Space: 0x39, CapsLock: 0x3A, F1: 0x3B, F2: 0x3C,
        F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
        NumLock: 0x45, ScrollLock: 0x46, Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49,
        NumpadSubtract: 0x4A, Numpad4: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D, NumpadAdd: 0x4E,
        Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53,
        F11: 0x57, F12: 0x58,
        NumpadEnter: EXTENDED | 0x1C, ControlRight: EXTENDED | 0x1D,
        NumpadDivide: EXTENDED | 0x35, AltRight: EXTENDED | 0x38, Home: EXTENDED | 0x47,
        ArrowUp: EXTENDED | 0x48, PageUp: EXTENDED | 0x49, ArrowLeft: EXTENDED | 0x4B,
        ArrowRight: EXTENDED | 0x4D, End: EXTENDED | 0x4F, ArrowDown: EXTENDED | 0x50,
        PageDown: EXTENDED | 0x51, Insert: EXTENDED | 0x52, Delete: EXTENDED | 0x53,
    };

    // The page's state: the running program, its canvas, and what scripts
    // and tests read (frames shown, key waits, the exit code).
    const state = {
        running: null,   // the module of the running program
        codes: [],       // make and break codes for the running program
        held: new Set(), // keys down, released when the program changes
        frames: 0,       // screens presented since the program started
        keyWaits: 0,     // times the program started waiting for a key
        handlerFrames: 0, // frames the program looked at its keyboard handler's keys
        startMs: 0,      // performance.now() at the program's start
        keyWaitMs: 0,    // and when it last started waiting for a key
        exitMs: 0,       // and when it ended
        exitCode: null,
        canvas: null,
        context: null,
    };

    function keyCodes(scan, down) {
        const code = (scan & 0xFF) | (down ? 0 : BREAK);
        return scan & EXTENDED ? [0xE0, code] : [code];
    }

    // A key pressed or released: its codes for the program. A held key the
    // browser repeats sends its make code again, as a PC keyboard does.
    function key(scan, down) {
        if (down) state.held.add(scan);
        else if (!state.held.delete(scan)) return;
        if (state.running) state.codes.push(...keyCodes(scan, down));
    }

    function releaseAll() {
        for (const scan of state.held) state.codes.push(...keyCodes(scan, false));
        state.held.clear();
    }

    function onKey(event, down) {
        const scan = SCAN_CODES[event.code];
        if (scan === undefined || !state.running) return;
        event.preventDefault();
        key(scan, down);
    }

    // The largest whole multiple of the screen that fits the box, at least 1.
    function fitCanvas() {
        const canvas = state.canvas;
        const box = canvas.parentElement;
        const scale = Math.max(1, Math.floor(Math.min(box.clientWidth / canvas.width,
                                                      box.clientHeight / canvas.height)));
        canvas.style.width = canvas.width * scale + 'px';
        canvas.style.height = canvas.height * scale + 'px';
    }

    function present(rgba, width, height) {
        const canvas = state.canvas;
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
            fitCanvas();
        }
        state.context.putImageData(new ImageData(rgba.slice(), width, height), 0, 0);
        state.frames++;
    }

    function attach(canvas) {
        state.canvas = canvas;
        state.context = canvas.getContext('2d');
        canvas.addEventListener('keydown', event => onKey(event, true));
        canvas.addEventListener('keyup', event => onKey(event, false));
        canvas.addEventListener('blur', releaseAll);
        new ResizeObserver(fitCanvas).observe(canvas.parentElement);
    }

    // Stops the running program: it ends where it next looks at the keys,
    // and nothing it does from now on reaches the page.
    function stop() {
        if (!state.running) return;
        state.running.pcStopped = true;
        state.running = null;
    }

    function writeFiles(fs, files) {
        for (const [path, bytes] of files) {
            const folders = path.split('/').slice(1, -1);
            let folder = '';
            for (const name of folders) {
                folder += '/' + name;
                if (!fs.analyzePath(folder).exists) fs.mkdir(folder);
            }
            fs.writeFile(path, bytes);
        }
    }

    // Runs program ('pixova' or 'velmora') with files ([path, bytes] pairs
    // put in place first), in folder cwd, with the command line words
    // (the program's own file first). Resolves with the exit code and the
    // file system as the program left it; output lines go to print.
    function run(program, { files = [], cwd = '/', words, settings = '', print }) {
        stop();
        state.codes = [];
        state.held.clear();
        state.frames = 0;
        state.keyWaits = 0;
        state.handlerFrames = 0;
        state.exitCode = null;
        const create = program === 'pixova' ? window.createPixova : window.createVelmora;
        return new Promise(resolve => {
            const module = {
                pcCodes: state.codes,
                pcPresent: (rgba, width, height) => { if (!module.pcStopped) present(rgba, width, height); },
                pcKeyWait: () => {
                    if (module.pcStopped) return;
                    state.keyWaits++;
                    state.keyWaitMs = performance.now();
                },
                pcHandlerFrame: () => { if (!module.pcStopped) state.handlerFrames++; },
                print: line => { if (!module.pcStopped) print(line, false); },
                printErr: line => { if (!module.pcStopped) print(line, true); },
                preRun: [m => {
                    writeFiles(m.FS, files);
                    m.FS.chdir(cwd);
                    if (settings) m.ENV.PCBOARD = settings;
                }],
                // Every exit of the program, however deep in its waits, comes here.
                quit: (code, toThrow) => {
                    finish(code);
                    throw toThrow;
                },
                onAbort: what => { print('The program stopped: ' + what, true); finish(-1); },
            };
            function finish(code) {
                if (module.pcStopped) return;
                state.exitCode = code;
                state.exitMs = performance.now();
                if (state.running === module) state.running = null;
                resolve({ code, fs: module.FS });
            }
            state.running = module;
            create(module).then(m => {
                state.startMs = performance.now();
                if (!module.pcStopped) m.ccall('web_start', null, ['string'], [words.join('\n')],
                                               { async: true });
            });
        });
    }

    // A program's exit leaves the program's stack by a throw; it is no error.
    window.addEventListener('error', event => {
        if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
    });

    return { attach, run, stop, key, state, ESCAPE_CODE, EXTENDED, SCAN_CODES };
})();
