# Start-up and its variables: the script's arguments, -s variables, %ENV (also as the
# environment of commands run later), $0 (with -S and after an assignment), $^X and the
# other special variables, the standard handles, -u, the -w check of names used once, and
# which special variables exist before the run.
# Catches a variable set wrongly before the run, or an %ENV change that never reaches
# the commands the script starts.

=== @ARGV holds the arguments after the script name
--- args
{script} a 'b c' d
--- script
$n = @ARGV;
print "$n: @ARGV\n";
--- stdout
3: a b c d

=== -s turns leading switches into variables
# -- ends the switches and is consumed; the rest stays in @ARGV.
--- args
-s {script} -xyz=abc -q -- -file
--- script
print "$xyz $q @ARGV\n";
--- stdout
abc 1 -file

=== -s stops at a lone - (standard input as an argument)
--- args
-s {script} -a - -b
--- script
print "$a|$b|@ARGV\n";
--- stdout
1||- -b

=== %ENV holds the environment
--- args
{script}
--- env
WICK_TEST_VALUE=hello world
--- script
print "$ENV{'WICK_TEST_VALUE'}|$ENV{'WICK_NOT_SET'}|\n";
--- stdout
hello world||

=== $0 is the script name, or the -e temporary file
--- script
print "$0\n";
--- stdout
script.wk

=== $0 under -e names the temporary script
--- args
-e 'print "$0\n";'
--- stdout re
wk[A-Za-z0-9]{6}
--- status
0

=== special variables set at start-up
# $; is the subscript separator, $" the list separator, $] the version.
--- script
print ord($;), " ", length($"), " ", int($] * 1000 + 0.5), "\n";
print $];
print $$ > 1 ? "pid\n" : "no pid\n";
print $^T > 0 ? "time\n" : "no time\n";
--- stdout
28 1 4036
$RCSfile: wick,v $$Revision: 4.0.1.8 $$Date: 1993/02/05 19:39:30 $
Patch level: 36
pid
time

=== -0777 makes $/ read whole files
--- args
-0777 {script}
--- script
$_ = <STDIN>;
print length($_), " ", length($/), "\n";
--- stdin
a
b
--- stdout
4 0

=== standard handles and their lower-case names
--- script
print STDERR "to stderr\n";
print stdout "to stdout\n";
print STDOUT "and again\n";
$line = <stdin>;
print "read $line";
--- stdin
input
--- stdout
to stdout
and again
read input
--- stderr
to stderr

=== -u compiles the script and aborts with status 3
--- args
-u {script}
--- script
print "ran\n";
--- stderr
Abnormal program termination
--- status
3

=== -w names the variables used only once
# Each warning carries the line where the name first appeared; the script still runs.
--- args
-w {script}
--- script
$colour = 1;
$color = 2;
print "ran\n";
--- stdout
ran
--- stderr
Possible typo: "color" at script.wk line 2.
Possible typo: "colour" at script.wk line 1.

=== a script that may name variables at run time gets all special variables
# eval appears (never run), so $; exists although the script does not mention it.
--- script
if (0) { eval '1'; }
foreach $k (keys %_main) { $seen = 1 if $k eq ';'; }
print $seen ? "exists\n" : "missing\n";
--- stdout
exists

=== a script that cannot name variables at run time only gets those it mentions
--- script
foreach $k (keys %_main) { $seen = 1 if $k eq ';'; }
print $seen ? "exists\n" : "missing\n";
--- stdout
missing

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
