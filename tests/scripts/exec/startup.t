# The run phase of start-up: the script's arguments, -s variables, %ENV, $0 and the other
# special variables, the standard handles, -u, the -w check of names used once, and which
# special variables exist before the run.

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
