// The page's side of the web board, linked into each program: the display
// hands over the screen and takes the keys through these. The page puts its
// hooks on the module object it creates the program with (see site/board.js).
mergeInto(LibraryManager.library, {
    // The visible screen as width x height RGBA pixels, valid during the call.
    web_present: function (rgba, width, height) {
        if (Module['pcPresent'])
            Module['pcPresent'](new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                                width, height);
    },
    // Up to max queued make and break codes (set 1, E0h before a grey key);
    // -1 once the page has stopped the program.
    web_take_codes: function (codes, max) {
        if (Module['pcStopped']) return -1;
        var queue = Module['pcCodes'] || [];
        var count = Math.min(max, queue.length);
        for (var i = 0; i < count; i++) HEAPU8[codes + i] = queue[i];
        queue.splice(0, count);
        return count;
    },
    // A new frame in which the program looks at the clock with a keyboard
    // handler installed: it takes keys through the handler now.
    web_handler_frame: function () {
        if (Module['pcHandlerFrame']) Module['pcHandlerFrame']();
    },
    // The program started waiting for a key.
    web_key_wait: function () {
        if (Module['pcKeyWait']) Module['pcKeyWait']();
    },
});
