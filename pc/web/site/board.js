// The web board on the page: runs one program at a time (PIXOVA or VELMORA,
// compiled to WebAssembly) with its files in the program's own memory file
// system, shows its screen on the canvas at a whole-number scale, and turns
// the page's key events into the PC keyboard's make and break codes.
'use strict';

const Board = (() => {
    const BREAK = 0x80;  // a break code is its make code with 80h set in the last byte

    // KeyboardEvent.code to the PC key's make code bytes (E0h first for a
    // grey key), as a US keyboard sends them: the programs' own table,
    // read from the first program created.
    const PC_KEYS = new Map();

    function readKeyTable(module) {
        if (PC_KEYS.size > 0) return;
        for (const line of module.ccall('web_key_table', 'string', [], []).split('\n')) {
            const [code, ...bytes] = line.split(' ');
            if (code) PC_KEYS.set(code, bytes.map(b => parseInt(b, 16)));
        }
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
        canvas: null,
        context: null,
    };

    function keyCodes(code, down) {
        const bytes = PC_KEYS.get(code).slice();
        if (!down) bytes[bytes.length - 1] |= BREAK;
        return bytes;
    }

    // A key (its KeyboardEvent.code) pressed or released: its codes for the
    // program. A held key the browser repeats sends its make code again, as
    // a PC keyboard does. False for a key the PC does not have.
    function key(code, down) {
        if (!PC_KEYS.has(code)) return false;
        if (down) state.held.add(code);
        else if (!state.held.delete(code)) return true;
        if (state.running) state.codes.push(...keyCodes(code, down));
        return true;
    }

    function releaseAll() {
        for (const code of state.held) state.codes.push(...keyCodes(code, false));
        state.held.clear();
    }

    function onKey(event, down) {
        if (state.running && key(event.code, down)) event.preventDefault();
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
                readKeyTable(m);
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

    return { attach, run, stop, key, state };
})();
