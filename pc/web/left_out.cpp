// What the web board leaves out: no Linux console whose text would need
// converting.
#include "pc/host/console.h"

// The page shows the programs' console text as it stands.
void console_start() {}
