# Start-up and the end of a run: exit statuses of exit and die, $0 with -S and after an
# assignment, $^X, -u before -c, -s values, the special symbols made for scripts that
# may name variables at run time, %ENV as the environment of programs started later,
# and endless recursion stopped with a message.

=== die after a failed open exits with the error number
--- script
open(F, "<missing.txt") || die "cannot: $!\n";
--- stderr
cannot: No such file or directory
--- status
2

=== exit inside eval ends the program
--- script
eval { exit 4; };
print "not reached\n";
--- status
4

=== exit takes the integer of its value
# -1 keeps its low 8 bits; a text counts by its leading number.
--- script
$s = '3abc';
exit $s if $ARGV[0] eq 'text';
exit -1;
--- status
255

=== exit with a text status
--- args
{script} text
--- script
$s = '3abc';
exit $s if $ARGV[0] eq 'text';
exit -1;
--- status
3

=== $0 with -S is the path found on PATH
# The script is made executable first; the run looks in a missing directory, then bin.
--- script
open(F, ">bin.wk") || die "open: $!\n";
print F 'print "[$0]\n";', "\n";
close(F);
$make = 'mkdir bin && mv bin.wk bin/found.wk && chmod 755 bin/found.wk';
print `$make`;
$ENV{'PATH'} = "nowhere:bin";
$run = "$^X -S found.wk";
print `$run`;
print "status $?\n";
--- stdout
[bin/found.wk]
status 0

=== assigning to $0 changes what it reads
--- script
$0 = 'renamed';
print "$0\n";
--- stdout
renamed

=== $^X is the interpreter's own path
--- script
print "$^X\n";
--- stdout re
/.*wick
--- status
0

=== -u stops before -c reports
--- args
-c -u {script}
--- script
print "ran\n";
--- stderr
Abnormal program termination
--- status
3

=== -u with -e lines leaves no temporary script behind
# The runner fails the case when a wkXXXXXX file is left in the directory.
--- args
-u -e 'print "ran\n";'
--- stderr
Abnormal program termination
--- status
3

=== -s with an empty value and an argument that ends the switches
# -v= gives the empty text; the first word without a dash ends the switch parsing.
--- args
-s {script} -v= plain -w
--- script
print defined($v) ? "def" : "undef", "[$v][$w] @ARGV\n";
--- stdout
def[][] plain -w

=== do FILE anywhere makes all special symbols exist
--- script
if (0) { do 'x.wk'; }
foreach $k (keys %_main) { $seen = 1 if $k eq ';'; }
print $seen ? "exists\n" : "missing\n";
--- stdout
exists

=== require anywhere makes all special symbols exist
--- script
if (0) { require 'x.wk'; }
foreach $k (keys %_main) { $seen = 1 if $k eq ';'; }
print $seen ? "exists\n" : "missing\n";
--- stdout
exists

=== a format anywhere makes all special symbols exist
--- script
format STDOUT =
.
foreach $k (keys %_main) { $seen = 1 if $k eq ';'; }
print $seen ? "exists\n" : "missing\n";
--- stdout
exists

=== %ENV elements are the environment of commands run later
# Assigning, localizing and deleting an element reach the process environment.
--- env
WICK_B=orig
--- script
$c = 'echo "[$WICK_A][$WICK_B]"';
$ENV{'WICK_A'} = 'set';
print `$c`;
{ local($ENV{'WICK_B'}) = 'in'; print `$c`; }
print `$c`;
delete $ENV{'WICK_B'};
print `$c`;
--- stdout
[set][orig]
[set][in]
[set][orig]
[set][]

=== emptying %ENV empties the environment of commands run later
--- env
WICK_E=e
HOME=/h
--- script
$c = 'echo "[$WICK_E][$HOME]"';
print `$c`;
undef %ENV;
print `$c`;
$ENV{'WICK_E'} = 'back';
print `$c`;
%ENV = ('HOME', 'h');
print `$c`;
--- stdout
[e][/h]
[][]
[back][]
[][h]

=== endless recursion with arguments stops with a message
--- script
sub f { &f($_[0] + 1, 'x'); }
&f(0);
--- stderr
Recursion too deep: the machine stack is exhausted at script.wk line 1.
--- status
255

=== endless recursion is a fatal error that eval catches
# Each activation localizes its arguments and calls itself from a nested block; after
# the catch the program goes on, and a second endless recursion ends it.
--- script
sub f { local($n, @rest) = @_; if ($n >= 0) { { &f($n + 1, @rest); } } }
eval { &f(0, 'a', 'b'); };
print "caught: $@";
sub g { 1 + &g; }
$x = &g;
print "not reached\n";
--- stdout
caught: Recursion too deep: the machine stack is exhausted at script.wk line 1.
--- stderr
Recursion too deep: the machine stack is exhausted at script.wk line 4.
--- status
255

=== an operator chain too long for the machine stack stops with a message
# 200000 additions nest one evaluation per operator; the written script is run by the
# interpreter itself through back-quotes.
--- script
open(F, ">long.wk") || die "open: $!";
print F "\$a = 1;\n\$x = \$a";
for ($i = 0; $i < 200000; $i++) { print F " +\n\$a"; }
print F ";\nprint \"not reached\\n\";\n";
close(F);
$out = `$^X long.wk 2>&1`;
print $out =~ /^Recursion too deep: the machine stack is exhausted/ ? "message\n" : "[$out]\n";
print $? ? "failed\n" : "status 0\n";
--- stdout
message
failed
