// The maker's information screen; ends the program with exit code 0.
#pragma once

[[noreturn]] void show_information();
