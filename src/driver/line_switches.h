// The one entry into the switch handler from below: the lexer hands it the switches of a
// script's #! line when it reads the first line.
#pragma once

// The switches of a #! line: the letters after its "wick -", up to the first space.
void process_line_switches(const char *line);
