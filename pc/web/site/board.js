// The web board on the page: runs one program at a time (PIXOVA or VELMORA,
// compiled to WebAssembly) with its files in the program's own memory file
// system, shows its screen on the canvas scaled to fit its box, and turns
// the page's key events into the PC keyboard's make and break codes. Each
// program's code is compiled once; every run gets a fresh instance of it,
// which nothing on the page keeps once the run has ended.
'use strict';

const Board = (() => {
    const BREAK = 0x80;  // a break code is its make code with 80h set in the last byte

    // KeyboardEvent.code to the PC key's make code bytes (E0h first for a
    // grey key), as a US keyboard sends them, and the characters of the
    // console's codes 80h to FFh: the programs' own tables, read from the
    // first program created.
    const PC_KEYS = new Map();
    const UPPER_HALF = [];
    const UPPER_HALF_START = 0x80;

    function readTables(module) {
        if (PC_KEYS.size > 0) return;
        for (const line of module.ccall('web_key_table', 'string', [], []).split('\n')) {
            const [code, ...bytes] = line.split(' ');
            if (code) PC_KEYS.set(code, bytes.map(b => parseInt(b, 16)));
        }
        UPPER_HALF.push(...module.ccall('web_console_upper_half', 'string', [], []));
    }

    // A console of the program's: its bytes, a line at a time, as the PC
    // shows them (DOS ends lines with CR LF: the CR goes).
    function consoleLines(print) {
        let line = [];
        const flush = () => {
            if (line.length > 0) print(line.join(''));
            line = [];
        };
        // The file system hands each byte over as a signed one.
        const put = signed => {
            const byte = signed & 0xFF;
            if (byte === 10) {
                print(line.join(''));
                line = [];
            } else if (byte !== 13) {
                line.push(byte < UPPER_HALF_START ? String.fromCharCode(byte)
                                                  : UPPER_HALF[byte - UPPER_HALF_START]);
            }
        };
        return { put, flush };
    }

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
        zoomed: false,   // the screen at least at its own size
        canvas: null,
        context: null,
    };

    function keyCodes(code, down) {
        const bytes = PC_KEYS.get(code).slice();
        if (!down) bytes[bytes.length - 1] |= BREAK;
        return bytes;
    }

    // The characters of a US keyboard's keys, as the PC types them: each
    // key's character alone, then with Shift.
    const US_CHARACTERS = [
        ['Backquote', '`~'], ['Digit1', '1!'], ['Digit2', '2@'], ['Digit3', '3#'],
        ['Digit4', '4$'], ['Digit5', '5%'], ['Digit6', '6^'], ['Digit7', '7&'], ['Digit8', '8*'],
        ['Digit9', '9('], ['Digit0', '0)'], ['Minus', '-_'], ['Equal', '=+'],
        ['BracketLeft', '[{'], ['BracketRight', ']}'], ['Backslash', '\\|'],
        ['Semicolon', ';:'], ['Quote', '\'"'], ['Comma', ',<'], ['Period', '.>'],
        ['Slash', '/?'],
    ];
    const US_KEY_OF = new Map();  // character to [code, shifted]
    for (const [code, [plain, shifted]] of US_CHARACTERS) {
        US_KEY_OF.set(plain, [code, false]);
        US_KEY_OF.set(shifted, [code, true]);
    }
    const SHIFTS = ['ShiftLeft', 'ShiftRight'];
    // AltGr, which a keyboard laid out otherwise types some signs with (the
    // browser may send it as right Alt with left Ctrl): the PC key that types
    // the sign needs neither.
    const ALT_GRAPH = ['AltRight', 'ControlLeft'];

    // The keys that stand for a key the user typed, by its code, with the
    // Shift keys pressed or let go around it: what its release undoes.
    const typed = new Map();  // code to { code, added, lifted }

    // The PC key that types the character the user's key typed (its
    // KeyboardEvent.key) as the PC types it, when that is another key or
    // another Shift state than the key's own place on a US keyboard gives:
    // a keyboard laid out otherwise, or a "+" sent without Shift. Letters,
    // the keypad and keys that type no sign keep their place.
    function typedAs(code, character) {
        const us = US_KEY_OF.get(character);
        if (!us || code.startsWith('Numpad')) return null;
        const shifted = SHIFTS.some(shift => state.held.has(shift));
        return us[0] === code && us[1] === shifted ? null : { code: us[0], shift: us[1], shifted };
    }

    function send(codes, down) {
        for (const code of codes) state.codes.push(...keyCodes(code, down));
    }

    // Presses the PC key that types what the user's key typed, Shift pressed
    // or let go around it as that needs (and AltGr let go); noted for the
    // key's release.
    function pressTyped(code, as) {
        const added = as.shift && !as.shifted ? ['ShiftLeft'] : [];
        const altGraph = state.held.has('AltRight') ? ALT_GRAPH : [];
        const lifted = [...(as.shift ? [] : SHIFTS), ...altGraph].filter(k => state.held.has(k));
        send(lifted, false);
        send([...added, as.code], true);
        typed.set(code, { code: as.code, added, lifted });
    }

    // Releases it, and puts back the keys let go that are still held.
    function releaseTyped(code) {
        const { code: sent, added, lifted } = typed.get(code);
        typed.delete(code);
        send([sent, ...added], false);
        send(lifted.filter(k => state.held.has(k)), true);
    }

    // A key (its KeyboardEvent.code, and the character it typed) pressed or
    // released: its codes for the program. A held key the browser repeats
    // sends its make code again, as a PC keyboard does. False for a key the
    // PC does not have.
    function key(code, down, character = '') {
        if (!PC_KEYS.has(code)) return false;
        if (down) state.held.add(code);
        else if (!state.held.delete(code)) return true;
        if (!state.running) return true;
        const as = down && !typed.has(code) ? typedAs(code, character) : null;
        if (as) pressTyped(code, as);
        else if (!typed.has(code)) send([code], down);
        else if (down) send([typed.get(code).code], true);
        else releaseTyped(code);
        return true;
    }

    function releaseAll() {
        for (const code of state.held) key(code, false);
        state.held.clear();
        typed.clear();
    }

    function onKey(event, down) {
        if (state.running && key(event.code, down, event.key)) event.preventDefault();
    }

    // The screen at the largest whole multiple that fits its box, or scaled
    // down smoothly to fit when even one does not; zoomed, never below its
    // own size (the box scrolls), so that small text stays legible.
    function fitCanvas() {
        const canvas = state.canvas;
        const box = canvas.parentElement;
        const fit = Math.min(box.clientWidth / canvas.width, box.clientHeight / canvas.height);
        const whole = fit >= 1 || state.zoomed;
        const scale = whole ? Math.max(1, Math.floor(fit)) : fit;
        canvas.style.width = canvas.width * scale + 'px';
        canvas.style.height = canvas.height * scale + 'px';
        canvas.style.imageRendering = whole ? 'pixelated' : 'auto';
    }

    function zoom(on) {
        state.zoomed = on;
        state.canvas.parentElement.classList.toggle('zoomed', on);
        fitCanvas();
    }

    // The screen goes black, as between programs on the PC.
    function clearScreen() {
        state.context.fillStyle = '#000';
        state.context.fillRect(0, 0, state.canvas.width, state.canvas.height);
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

    // The files go in place without a copy: the file system holds the
    // page's bytes (the programs only read the files they are given, and a
    // file written afresh gets bytes of its own).
    function writeFiles(fs, files) {
        for (const [path, bytes] of files) {
            const folders = path.split('/').slice(1, -1);
            let folder = '';
            for (const name of folders) {
                folder += '/' + name;
                if (!fs.analyzePath(folder).exists) fs.mkdir(folder);
            }
            fs.writeFile(path, bytes, { canOwn: true });
        }
    }

    // The folders the runtime makes at the root for itself (/dev, /proc,
    // /tmp, /home), closed for a program that browses the drive and needs
    // none of them: the board lists a folder that cannot be entered as
    // hidden, and VELMORA lists none such, so the root of its drive shows
    // only what the page put there. A folder that holds a given file or the
    // starting folder stays open. (PIXOVA's conversion writes in /tmp.)
    function closeRuntimeFolders(fs, files, cwd) {
        const used = new Set([...files.map(([path]) => path), cwd].map(p => p.split('/')[1]));
        for (const name of fs.readdir('/'))
            if (name !== '.' && name !== '..' && !used.has(name)) fs.chmod('/' + name, 0);
    }

    // A run's memory: the programs' first size (32 MiB, their link's
    // INITIAL_MEMORY in pc/web/CMakeLists.txt), growable to their limit (2 GiB). The memory of a run
    // that ended by itself and never grew is kept for the next run, which
    // then writes its screen into pages the browser has already handed over
    // instead of fresh ones (a fresh page costs V8 about twice what it costs
    // a native process). A program finds its memory zeroed, as a fresh one
    // is: the part the last run used (below its heap's top; above it nothing
    // was written) is cleared while the page is idle, or when the next run
    // takes it first. Only one is kept; a grown one, or that of a stopped or
    // failed run, is left to the collector.
    const MEMORY_PAGES = 512, MEMORY_MAX_PAGES = 32768, WASM_PAGE = 65536;
    let spare = null;  // { memory, used }: bytes from 0 still to clear

    function clearSpare() {
        if (spare && spare.used > 0) {
            new Uint8Array(spare.memory.buffer, 0, spare.used).fill(0);
            spare.used = 0;
        }
    }

    function takeMemory() {
        clearSpare();
        const memory = spare ? spare.memory
            : new WebAssembly.Memory({ initial: MEMORY_PAGES, maximum: MEMORY_MAX_PAGES });
        spare = null;
        return memory;
    }

    function keepMemory(memory, used) {
        if (memory.buffer.byteLength !== MEMORY_PAGES * WASM_PAGE) return;
        spare = { memory, used };
        setTimeout(clearSpare);
    }

    // Each program's code, fetched and compiled once: on its first run, or
    // ahead when the page asks (prepare). Compiled as it streams in, the
    // browser keeps the optimised code with its cached copy of the file for
    // the next visit; a server that does not call the file WebAssembly gets
    // it compiled from its bytes. A failed fetch is tried again on the next
    // run.
    const compiled = new Map();

    function fetchCode(program) {
        return fetch(program + '.wasm').then(response => {
            if (!response.ok) throw new Error(program + '.wasm: ' + response.status);
            return response;
        });
    }

    function prepare(program) {
        if (!compiled.has(program)) {
            const code = WebAssembly.compileStreaming(fetchCode(program))
                .catch(() => fetchCode(program)
                    .then(response => response.arrayBuffer())
                    .then(bytes => WebAssembly.compile(bytes)));
            code.catch(() => compiled.delete(program));
            compiled.set(program, code);
        }
        return compiled.get(program);
    }

    // Each program's JavaScript glue and the function it defines; the page
    // loads pixova's and velmora's, others come the first time they run.
    const CREATORS = { 'pixova': 'createPixova', 'pixova-convert': 'createPixovaConvert',
                       'velmora': 'createVelmora' };
    const glues = new Map();

    function glue(program) {
        const name = CREATORS[program];
        if (window[name]) return Promise.resolve(window[name]);
        if (!glues.has(program)) {
            glues.set(program, new Promise((resolve, reject) => {
                const script = document.createElement('script');
                script.src = program + '.js';
                script.onload = () => resolve(window[name]);
                script.onerror = () => {
                    glues.delete(program);
                    script.remove();
                    reject(new Error(program + '.js could not be loaded'));
                };
                document.head.append(script);
            }));
        }
        return glues.get(program);
    }

    // Runs program ('pixova', 'pixova-convert' or 'velmora') with files ([path, bytes] pairs
    // put in place first), in folder cwd, with the command line words
    // (the program's own file first); with ownRoot, the root lists only the
    // files' folders. Resolves with the exit code and the
    // file system as the program left it; output lines go to print. The
    // screen is black from the start and again after the end.
    function run(program, { files = [], cwd = '/', words, settings = '', ownRoot = false, print }) {
        stop();
        state.codes = [];
        state.held.clear();
        state.frames = 0;
        state.keyWaits = 0;
        state.handlerFrames = 0;
        state.exitCode = null;
        clearScreen();
        return new Promise(resolve => {
            const output = consoleLines(line => module.print(line));
            const errors = consoleLines(line => module.printErr(line));
            const module = {
                wasmMemory: takeMemory(),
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
                    m.FS.init(null, output.put, errors.put);
                    writeFiles(m.FS, files);
                    if (ownRoot) closeRuntimeFolders(m.FS, files, cwd);
                    m.FS.chdir(cwd);
                    if (settings) m.ENV.PCBOARD = settings;
                }],
                // The compiled code, instantiated with this run's memory.
                instantiateWasm: (imports, receive) => {
                    prepare(program)
                        .then(code => WebAssembly.instantiate(code, imports)
                            .then(instance => receive(instance, code)))
                        .catch(error => failed('could not start: ' + error.message));
                    return {};
                },
                // Every exit of the program, however deep in its waits, comes here.
                quit: (code, toThrow) => {
                    if (!module.pcStopped) keepMemory(module.wasmMemory, module._sbrk(0));
                    finish(code);
                    throw toThrow;
                },
                onAbort: what => failed('stopped: ' + what),
            };
            function failed(what) {
                if (!module.pcStopped) print('The program ' + what, true);
                finish(-1);
            }
            function finish(code) {
                if (module.pcStopped) return;
                output.flush();
                errors.flush();
                module.pcStopped = true;
                state.exitCode = code;
                state.exitMs = performance.now();
                if (state.running === module) state.running = null;
                clearScreen();
                resolve({ code, fs: module.FS });
            }
            // The program's exit rejects the call that started it, or throws
            // out of it when the program ends before its first wait: that is
            // its normal end, reported through quit. Either is caught here,
            // as a rejection nobody handles is an error on the console that
            // keeps the whole module alive.
            function started(m) {
                readTables(m);
                state.startMs = performance.now();
                if (module.pcStopped) return;
                try {
                    Promise.resolve(m.ccall('web_start', null, ['string'], [words.join('\n')],
                                            { async: true })).catch(ended);
                } catch (error) {
                    ended(error);
                }
            }
            function ended(error) {
                if (!error || error.name !== 'ExitStatus') failed('stopped: ' + error);
            }
            state.running = module;
            glue(program).then(create => create(module))
                .then(started, error => failed('could not start: ' + error));
        });
    }

    return { attach, prepare, run, stop, key, zoom, state };
})();
