// The page: Make (pictures into a DOS program, with PIXOVA's maker),
// Show (a produced program shows itself) and Browse (VELMORA on the sample
// pack or on the user's files). Every file stays in the browser; the page
// fetches only its own files.
'use strict';

const page = (() => {
    const MAKER = 'PIXOVA.EXE';          // the DOS maker, whose stub the programs get
    const FILE_MAX = 64 * 1024 * 1024;   // larger files are refused before reading
    const PICTURES_MAX = 5;              // pictures a program holds
    const $ = id => document.getElementById(id);

    const site = { maker: null, demo: [], art: [] };  // fetched once, [name, bytes]
    const made = { name: '', bytes: null };           // the last program made
    const SAMPLES = '/ART';  // the sample pack's folder, at the root of VELMORA's drive
    let given = [];          // the art the user gave Browse last, [DOS name, bytes]

    // ---- Messages --------------------------------------------------------------------

    // The programs' console lines show over the screen, where the user looks.
    function clearMessages() {
        $('messages').textContent = '';
        $('messages').hidden = true;
    }

    function message(line, error) {
        const span = document.createElement('span');
        span.textContent = line + '\n';
        if (error) span.className = 'error';
        $('messages').append(span);
        $('messages').hidden = false;
    }

    function status(text) { $('status').textContent = text; }

    // The page's own note, one line above the screen: what it left out of
    // the files given, and why ([name, reason] pairs, grouped by reason).
    function noteLeftOut(leftOut) {
        const reasons = new Map();
        for (const [name, why] of leftOut) reasons.set(why, [...(reasons.get(why) || []), name]);
        const parts = [...reasons].map(([why, names]) => names.join(', ') + ': ' + why);
        $('note').textContent = parts.length > 0 ? 'Left out ' + parts.join('; ') + '.' : '';
    }

    // ---- Files -----------------------------------------------------------------------

    async function fetchBytes(path) {
        const response = await fetch(path);
        if (!response.ok) throw new Error(path + ': ' + response.status);
        return new Uint8Array(await response.arrayBuffer());
    }

    // The site's files: the maker and the examples (examples.json lists them).
    // PIXOVA compiles while they come: the demo needs it first.
    async function loadSite() {
        Board.prepare('pixova');
        const list = await (await fetch('examples.json')).json();
        const [maker, demo, art] = await Promise.all([
            fetchBytes(MAKER),
            Promise.all(list.demo.map(async n => [n, await fetchBytes('examples/demo/' + n)])),
            Promise.all(list.art.map(async n => [n, await fetchBytes('examples/art/' + n)])),
        ]);
        Object.assign(site, { maker, demo, art });
    }

    // The user's files as [name, bytes]; files too large for the page go
    // to leftOut with the reason.
    async function readFiles(fileList, leftOut) {
        const files = [];
        for (const file of fileList) {
            if (file.size > FILE_MAX) leftOut.push([file.name, 'too large for the page (over 64 MB)']);
            else files.push([file.name, new Uint8Array(await file.arrayBuffer())]);
        }
        return files;
    }

    // A DOS name for a file name: upper case, the characters DOS names hold,
    // at most 8 + 3; taken names get a number.
    function dosName(name, taken) {
        const clean = s => s.toUpperCase().replace(/[^A-Z0-9!#$%&'()@^_`{}~-]/g, '');
        const dot = name.lastIndexOf('.');
        const ext = clean(dot > 0 ? name.slice(dot + 1) : '').slice(0, 3);
        const base = clean(dot > 0 ? name.slice(0, dot) : name) || 'FILE';
        let candidate = base.slice(0, 8) + (ext ? '.' + ext : '');
        for (let n = 1; taken.has(candidate); n++) {
            const mark = '~' + n;
            candidate = base.slice(0, 8 - mark.length) + mark + (ext ? '.' + ext : '');
        }
        taken.add(candidate);
        return candidate;
    }

    // ---- Running the programs -------------------------------------------------------

    // The status names the program as the user knows it (the converting
    // maker is PIXOVA too). Once the user has done something on the page,
    // the screen and its keys come into view when a program starts (in a
    // narrow window they lie below the controls); the opening demo leaves
    // the page where it is.
    let userActed = false;

    async function run(program, options) {
        const name = program.replace(/-.*/, '').toUpperCase();
        clearMessages();
        status('Running ' + name + '...');
        $('screen').focus({ preventScroll: true });
        if (userActed) document.querySelector('main').scrollIntoView({ block: 'nearest' });
        const result = await Board.run(program, { print: message, ...options });
        if (result.code !== null) status(name + ' ended with exit code ' + result.code);
        return result;
    }

    // A produced program (bytes) shows itself: its own file is where it
    // reads its pictures from. Board settings (as PCBOARD holds them) are
    // for scripts.
    function show(name, bytes, settings = '') {
        const path = '/show/' + name;
        return run('pixova', { files: [[path, bytes]], cwd: '/show', words: [path], settings });
    }

    // Whether the maker must convert: a picture that is no GIF (the
    // converting maker reads it, or names the format it found), or an
    // option of the conversion.
    const CONVERT_OPTION = /^\/(convert|dither=|size=)/i;

    function converting(pictures, options) {
        const gif = bytes => bytes.length >= 3 && bytes[0] === 0x47 && bytes[1] === 0x49 &&
                             bytes[2] === 0x46;
        return pictures.some(([, bytes]) => !gif(bytes)) || options.some(o => CONVERT_OPTION.test(o));
    }

    // The maker writes a program from the pictures: one picture by name, or
    // several through a list file. Pictures of today go through the
    // converting maker (a module of its own, fetched the first time it is
    // needed), whose programs are those the Linux maker writes. Resolves
    // with the program's name and bytes, or null when the maker refused
    // (its message is on the page).
    async function make(pictures, list, options) {
        const files = [['/make/' + MAKER, site.maker]];
        const words = ['/make/' + MAKER];
        for (const [name, bytes] of pictures) files.push(['/make/' + name, bytes]);
        if (list) {
            files.push(['/make/' + list[0], list[1]]);
            words.push('@' + list[0]);
        } else {
            words.push(pictures[0][0]);
        }
        words.push(...options);
        const maker = converting(pictures, options) ? 'pixova-convert' : 'pixova';
        const result = await run(maker, { files, cwd: '/make', words });
        if (result.code !== 0) return null;
        const name = result.fs.readdir('/make').find(n => /\.EXE$/i.test(n) && n !== MAKER);
        return name ? { name, bytes: result.fs.readFile('/make/' + name) } : null;
    }

    // ---- Make ------------------------------------------------------------------------

    // The options of each picture: its mode, autoscale, delay and fades.
    function pictureOptions() {
        const options = [];
        const mode = $('make-mode').value, delay = $('make-delay').value;
        if (mode !== '') options.push('/mode=' + mode);
        if ($('make-autoscale').checked) options.push('/autoscale');
        if (delay !== '' && delay !== '0') options.push('/delay=' + delay);
        for (const flag of ['fadein', 'fadeout', 'dissolve'])
            if ($('make-' + flag).checked) options.push('/' + flag);
        return options;
    }

    // The conversion's options, for every picture.
    function convertOptions() {
        const options = [];
        if (!$('make-dither').checked) options.push('/dither=0');
        if ($('make-keep-size').checked) options.push('/size=keep');
        if ($('make-convert').checked) options.push('/convert');
        return options;
    }

    function makeOptions(several) {
        if (!several) return [...pictureOptions(), ...convertOptions()];
        const options = convertOptions();
        const cycle = $('make-cycle').value, stopKey = $('make-stopkey').value;
        if (cycle !== '') options.push('/cycle=' + cycle);
        if (stopKey !== '') options.push('/stopkey=' + stopKey);
        return options;
    }

    // Several pictures without a list get one: a line each, with the
    // picture options chosen.
    function listOf(names) {
        const extra = pictureOptions().map(o => ' ' + o).join('');
        return new TextEncoder().encode(names.map(n => n + extra + '\r\n').join(''));
    }

    async function makeFromFiles(fileList) {
        clearMessages();
        const leftOut = [];
        const files = await readFiles(fileList, leftOut);
        const lists = files.filter(([n]) => /\.LST$/i.test(n));
        const taken = new Set([MAKER]);
        let pictures, list = null;
        if (lists.length > 0) {
            // The list names its pictures: they keep their names.
            pictures = files.filter(f => f !== lists[0]);
            list = lists[0];
            for (const [name] of lists.slice(1))
                leftOut.push([name, 'the first list file is the one read']);
        } else {
            for (const [name] of files.slice(PICTURES_MAX))
                leftOut.push([name, 'a program holds at most five pictures']);
            pictures = files.slice(0, PICTURES_MAX).map(([n, bytes]) => [dosName(n, taken), bytes]);
            if (pictures.length > 1) list = ['SHOW.LST', listOf(pictures.map(([n]) => n))];
        }
        noteLeftOut(leftOut);
        if (pictures.length === 0) {
            message('Choose pictures first.', true);
            return;
        }
        const result = await make(pictures, list, makeOptions(list !== null));
        if (!result) return;
        offerDownload(result);
        await show(result.name, result.bytes);
    }

    function offerDownload(program) {
        made.name = program.name;
        made.bytes = program.bytes;
        const link = $('make-download');
        if (link.href) URL.revokeObjectURL(link.href);
        link.href = URL.createObjectURL(new Blob([program.bytes],
                                                 { type: 'application/octet-stream' }));
        link.download = program.name;
        link.textContent = 'Download ' + program.name + ' (' + program.bytes.length + ' bytes)';
        link.hidden = false;
    }

    // ---- Show and Browse -----------------------------------------------------------

    async function playDemo() {
        noteLeftOut([]);
        const pictures = site.demo.filter(([n]) => /\.GIF$/i.test(n));
        const list = site.demo.find(([n]) => /\.LST$/i.test(n));
        const program = await make(pictures, list, []);
        if (program) await show(program.name, program.bytes);
    }

    async function showFile(fileList) {
        clearMessages();
        const leftOut = [];
        const [file] = await readFiles(fileList, leftOut);
        noteLeftOut(leftOut);
        if (file) await show(dosName(file[0], new Set()), file[1]);
    }

    // VELMORA starts in folder, with files put there. The drive's root
    // holds what the user gave Browse last and the sample pack's folder, and
    // nothing else (the runtime's own folders are closed, board.js).
    function browse(folder, files = []) {
        const into = (at, list) => list.map(([n, b]) => [(at === '/' ? '' : at) + '/' + n, b]);
        return run('velmora', { files: [...into('/', given), ...into(SAMPLES, site.art),
                                        ...into(folder, files)],
                                cwd: folder, words: ['VELMORA.EXE'], ownRoot: true });
    }

    function browseSamples() {
        noteLeftOut([]);
        return browse(SAMPLES);
    }

    // The files given take the place of those given before, at the root,
    // where VELMORA starts.
    async function browseFiles(fileList) {
        clearMessages();
        const leftOut = [];
        const files = await readFiles(fileList, leftOut);
        const taken = new Set([SAMPLES.slice(1)]);
        noteLeftOut(leftOut);
        if (files.length === 0) return;
        given = files.map(([name, bytes]) => [dosName(name, taken), bytes]);
        await browse('/');
    }

    // ---- The page's controls ---------------------------------------------------------

    function selectTab(id) {
        for (const tab of document.querySelectorAll('[role=tab]')) {
            const selected = tab.getAttribute('aria-controls') === id;
            tab.setAttribute('aria-selected', selected);
            $(tab.getAttribute('aria-controls')).hidden = !selected;
        }
    }

    // Touch keys: pressed while the finger is down. "+" is the key that
    // types it, as a keyboard's own "+" key is.
    function touchKey(button) {
        const name = button.dataset.key;
        const [code, character] = name === 'Plus' ? ['Equal', '+'] : [name, ''];
        let down = false;
        const press = event => {
            event.preventDefault();
            down = true;
            Board.key(code, true, character);
        };
        const release = () => {
            if (down) Board.key(code, false);
            down = false;
        };
        button.addEventListener('pointerdown', press);
        for (const type of ['pointerup', 'pointerleave', 'pointercancel'])
            button.addEventListener(type, release);
    }

    function dropZone(element, handle) {
        element.addEventListener('dragover', event => event.preventDefault());
        element.addEventListener('drop', event => {
            event.preventDefault();
            handle(event.dataTransfer.files);
        });
    }

    function wire() {
        Board.attach($('screen'));
        for (const type of ['pointerdown', 'keydown', 'change', 'drop'])
            document.addEventListener(type, () => { userActed = true; }, true);
        for (const tab of document.querySelectorAll('[role=tab]'))
            tab.addEventListener('click', () => selectTab(tab.getAttribute('aria-controls')));
        $('make-run').addEventListener('click', () => makeFromFiles($('make-files').files));
        $('show-file').addEventListener('change', () => showFile($('show-file').files));
        $('show-demo').addEventListener('click', playDemo);
        $('browse-pack').addEventListener('click', browseSamples);
        $('browse-files').addEventListener('change', () => browseFiles($('browse-files').files));
        dropZone($('make'), makeFromFiles);
        dropZone($('show'), showFile);
        dropZone($('browse'), browseFiles);
        document.querySelectorAll('#keys [data-key]').forEach(touchKey);
        $('full-screen').addEventListener('click', toggleFullScreen);
        $('zoom').addEventListener('click', () => {
            const on = !Board.state.zoomed;
            Board.zoom(on);
            $('zoom').setAttribute('aria-pressed', on);
            $('zoom').textContent = on ? 'Fit' : 'Zoom';
            $('screen').focus({ preventScroll: true });
        });
        document.addEventListener('fullscreenchange', () => {
            const full = document.fullscreenElement !== null;
            $('full-screen').textContent = full ? 'Leave full screen' : 'Full screen';
        });
    }

    // Full screen holds the screen and the touch keys below it; on a phone
    // it turns to landscape where the browser allows, which gives 80
    // columns of text room enough to read.
    function toggleFullScreen() {
        if (document.fullscreenElement) {
            document.exitFullscreen();
        } else {
            document.querySelector('main').requestFullscreen()
                .then(() => screen.orientation.lock('landscape'))
                .catch(() => {});  // a desktop window, or a browser that keeps its way
        }
        $('screen').focus();
    }

    // The page opens with the demo: the maker makes it, then it shows itself.
    // "#quiet" in the address opens the page without it. Ready once the
    // site's files are in.
    const ready = (async () => {
        wire();
        status('Loading...');
        await loadSite();
        status('');
        if (location.hash !== '#quiet') playDemo();
    })();
    ready.catch(error => { status(''); message('The page could not load: ' + error.message, true); });

    return { ready, made, make, show, browse, playDemo, site };
})();
