# require: the file is searched in @INC (unless its name is a path of its own), compiled
# and run once, remembered in %INC, and must end with a true value; every failure is fatal.
# Catches a file loaded twice, searched in the wrong order, or a failure that is not fatal.

=== a file is loaded once and its subroutines stay defined
--- script
unshift(@INC, "lib");
print "first: ", require "counted.wk", "\n";
print "second: ", require "counted.wk", "\n";
print "loads: $loads, ", &greet, "\n";
--- file lib/counted.wk
$loads++;
sub greet { "hello" }
"loaded";
--- stdout
first: loaded
second: 1
loads: 1, hello

=== %INC holds the file that contained the require
# The value names the requiring file, not the loaded one; a file loaded by another loaded
# file gets the path its parent was found under.
--- script
unshift(@INC, "lib");
require "outer.wk";
print "outer.wk: $INC{'outer.wk'}\n";
print "inner.wk: $INC{'inner.wk'}\n";
--- file lib/outer.wk
require "inner.wk";
1;
--- file lib/inner.wk
1;
--- stdout
outer.wk: script.wk
inner.wk: lib/outer.wk

=== the search follows @INC in order and drops a leading ./ from the path
--- script
@INC = ("first", "second", ".");
require "where.wk";
require "here.wk";
--- file first/where.wk
print "from first\n";
die "line two of the found file";
--- file second/where.wk
print "from second\n";
1;
--- file here.wk
1;
--- status
255
--- stdout
from first
--- stderr
line two of the found file at first/where.wk line 2.

=== a path of its own is opened directly, any other name is searched
# c:/x.wk is no path of its own here: only /, ./ and ../ prefixes are.
--- script
@INC = ("lib", ".");
print require "c:/x.wk", "\n";
print require "./c:/x.wk", "\n";
print require "sub/x.wk", "\n";
--- file lib/c:/x.wk
"found in lib";
--- file c:/x.wk
"opened directly";
--- file lib/sub/x.wk
"in lib/sub";
--- stdout
found in lib
opened directly
in lib/sub

=== ./ and ../ names are not searched in @INC
# Searched, they would be found as lib/./only.wk and lib/sub/../only.wk.
--- script
@INC = ("lib");
eval { require "./only.wk"; };
print $@;
@INC = ("lib/sub");
eval { require "../only.wk"; };
print $@;
--- file lib/only.wk
1;
--- file lib/sub/keep.wk
1;
--- stdout
Can't locate ./only.wk in @INC at script.wk line 2.
Can't locate ../only.wk in @INC at script.wk line 5.

=== a file that ends with a false value is fatal
--- script
print "before\n";
require "./false.wk";
print "not reached\n";
--- file false.wk
$x = 1;
0;
--- status
255
--- stdout
before
--- stderr
./false.wk did not return a true value at script.wk line 2.

=== in list context at least one value must come back
--- script
@r = require "./list.wk";
print "@r\n";
eval { @r = require "./none.wk"; };
print $@;
--- file list.wk
(0, 0);
--- file none.wk
();
--- stdout
0 0
./none.wk did not return a true value at script.wk line 3.

=== a missing file stops the script with the search's error number
--- script
require "nowhere.wk";
--- status
2
--- stderr
Can't locate nowhere.wk in @INC at script.wk line 1.

=== the hints for header files
# Only a name ending in .h or .wh gets a hint.
--- script
for $name ("foo.h", "foo.wh", "foo.h.wk", "a.h b", "h") {
    eval { require $name; };
    print $@;
}
--- stdout
Can't locate foo.h in @INC (change .h to .wh maybe?) at script.wk line 2.
Can't locate foo.wh in @INC (did you run h2wh?) at script.wk line 2.
Can't locate foo.h.wk in @INC at script.wk line 2.
Can't locate a.h b in @INC at script.wk line 2.
Can't locate h in @INC at script.wk line 2.

=== a syntax error in the file is raised again in the caller
--- script
eval { require "./bad.wk"; };
print "caught: $@";
print defined $INC{"./bad.wk"} ? "remembered\n" : "not remembered\n";
require "./bad.wk";
--- file bad.wk
$a = 1;
$b = );
--- status
255
--- stdout
caught: parse error in file ./bad.wk at line 2, next 2 tokens "= )"
not remembered
--- stderr
parse error in file ./bad.wk at line 2, next 2 tokens "= )"

=== a die in the file carries the file's position
--- script
eval { require "./dies.wk"; };
print $@;
print "x=$x\n";
--- file dies.wk
$x = "set before";
die "stopped";
--- stdout
stopped at ./dies.wk line 2.
x=set before

=== the file compiles in the package of the require
--- script
package Tools;
require "./tools.wk";
package main;
print "$Tools'name ", &Tools'tool, "\n";
--- file tools.wk
$name = "tools";
sub tool { "tool" }
1;
--- stdout
tools tool

=== the loaded file may end without a newline or at __END__
--- script
require "./a.wk";
require "./b.wk";
print "$a $b\n";
--- file a.wk nonl
$a = "no newline"
--- file b.wk
$b = "ended";
__END__
this is ( not code
--- stdout
no newline ended

=== -I directories come before the library folder
--- args
-Iinc {script}
--- script
print "$INC[0]\n";
require "found.wk";
--- file inc/found.wk
print "found under inc\n";
--- stdout
inc
found under inc

=== a directory of the name is no file to load
# The search goes on past it; given as a path it cannot be loaded.
--- script
@INC = ("first", "second");
print require "x.wk", "\n";
eval { require "./first/x.wk"; };
print $@;
--- file first/x.wk/inside
not code (
--- file second/x.wk
"the file in second";
--- stdout
the file in second
Can't locate ./first/x.wk in @INC at script.wk line 3.
