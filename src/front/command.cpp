// Statement construction. For now it holds the compile position: the Command whose file
// and line name the text being compiled, which messages read during compilation.
#include "front/front.h"

Command compile_position;
