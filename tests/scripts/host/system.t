# system and exec in their string and list forms, sleep and times. A command text runs
# directly unless it holds a shell character or cannot be run directly; the list forms
# hand each value to the program unchanged and never involve a shell.

=== the string form returns the exit code
# A direct run whose status were lost, or a shell fallback that never happened, changes a
# number: exit is a shell built-in, so it runs through the command interpreter. A program
# ended by a signal counts as 128 + the signal's number, as in the shell.
--- script
print system("true"), " ", system("false"), " ", system("exit 3"), " ",
    system("sh -c 'exit 4'"), " ", system(""), " ", system("  \t "), "\n";
print system("sh", "-c", 'kill -TERM $$'), "\n";
$! = 0;
system("true");
print "error after a run: [$!]\n";
--- stdout
0 1 3 4 0 0
143
error after a run: []

=== a program that is not there goes to the command interpreter, which reports it
--- script
$r = system("no-such-program-here arg");
print "status $r\n";
--- stdout
status 127
--- stderr re
.*no-such-program-here.*not found

=== shell characters mean the command interpreter and plain words run directly
# Without the shell, the quotes and the variable would reach echo as they are written.
--- env
GREETING=hello
--- script
system('echo "$GREETING  there" > out.txt');
system("echo plain   words");
system("echo a; echo b");
open(F, "out.txt") || die "no out.txt";
print <F>;
--- stdout
plain words
a
b
hello  there

=== output printed before system comes first
--- script
print "before ";
system("echo", "child");
print "after\n";
--- stdout
before child
after

=== the list form passes every value unchanged and runs no shell
# Each value arrives as one argument: no splitting at spaces, no expansion, no command
# substitution, no quote removal; an undefined value is an empty argument.
--- script
$r = system("printf", "[%s]\n", "a b", '$(touch hacked)', "it's", ";", "|", "*", "", undef);
print "r=$r hacked=", (-e "hacked" ? "yes" : "no"), "\n";
--- stdout
[a b]
[$(touch hacked)]
[it's]
[;]
[|]
[*]
[]
[]
r=0 hacked=no

=== the list form of a missing program gives -1 and the error
--- script
$r = system("no-such-program-here", "x");
print "r=$r err=$!\n";
@none = ();
print "empty: ", system(@none), "\n";
--- stdout
r=-1 err=No such file or directory
empty: 0

=== a program given apart from the list runs with the list as its arguments
# The first value is the program's name for itself (no such program exists, so running it
# would fail), the others its arguments.
--- script
$shell = "sh";
$r = system $shell "my-name", "-c", 'echo "[$0] [$1]"', "zero", "one";
print "r=$r\n";
system {"sh"} "other-name", "-c", 'echo "[$0]"', "two";
--- stdout
[zero] [one]
r=0
[two]

=== COMSPEC names the command interpreter
# A command.com or cmd.exe gets "/c", any other program "-c"; one that cannot be run at
# all makes system return -1.
--- file bin/command.com
#!/bin/sh
echo "dos interpreter got: $1 [$2]"
--- file bin/mysh
#!/bin/sh
echo "other interpreter got: $1 [$2]"
--- script
chmod 0755, "bin/command.com", "bin/mysh";
$ENV{COMSPEC} = "bin/command.com";
system("echo one | cat");
$ENV{COMSPEC} = "bin/mysh";
system("echo two > x");
print -e "x" ? "x made\n" : "no x\n";
print "direct: ", system("true"), "\n";
$ENV{COMSPEC} = "bin/missing";
print "missing: ", system("echo three | cat"), "\n";
--- stdout
dos interpreter got: /c [echo one | cat]
other interpreter got: -c [echo two > x]
no x
direct: 0
missing: -1

=== exec replaces the interpreter
# Pending output is written first; the exit status is the new program's.
--- script
print "before exec\n";
exec "sh", "-c", 'echo "replaced $0"; exit 7';
print "not reached\n";
--- stdout
before exec
replaced sh
--- status
7

=== exec of a command text with shell characters goes through the shell
--- script
$| = 0;
print "one ";
exec 'echo two; exit 5';
--- stdout
one two
--- status
5

=== exec of a missing program returns false and the script goes on
--- script
$r = exec "no-such-program-here";
print "string: [$r] $!\n";
$r = exec "no-such-program-here", "with", "args";
print "list: [$r] $!\n";
$r = exec "";
print "empty: [$r]\n";
--- stdout
string: [0] No such file or directory
list: [0] No such file or directory
empty: [0]

=== sleep waits and reports the seconds and times gives no values
--- script
$t0 = time;
$slept = sleep 1;
print "slept $slept, clock moved ", (time - $t0 >= 1 ? "yes" : "no"), "\n";
print "zero: ", sleep(0), " negative: ", sleep("-3"), "\n";
@t = times;
print "times: ", scalar(@t), "\n";
$s = times;
print "scalar: ", defined($s) ? "defined" : "undef", "\n";
--- stdout
slept 1, clock moved yes
zero: 0 negative: 0
times: 0
scalar: undef
