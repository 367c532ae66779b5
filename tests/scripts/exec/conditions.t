# Conditions: if/elsif/else chains, unless, statement modifiers, the value of an if as a
# block's last statement, the switch tables built for runs of like tests, the fast-path
# tests and their match variables, and flip-flops.
# Catches a switch table or fast path that picks another branch than the plain test would.

=== if elsif else chain picks one branch
--- script
foreach $v ('a', 'b', 'c') {
    if ($v eq 'a') { print "A"; }
    elsif ($v lt 'c') { print "B"; }
    else { print "C"; }
}
unless (0) { print " unless"; } else { print " never"; }
unless (1) { print " never"; } else { print " else"; }
print "\n";
--- stdout
ABC unless else

=== statement modifiers
# while and until repeat; a do block runs once before its test.
--- script
$i = 0;
$i++ while $i < 5;
$j = 10;
$j-- until $j <= 7;
print "$i $j\n";
print "yes\n" if $i == 5;
print "no\n" unless $i == 5;
$n = 0;
do { $n++; } while (0);
do { $n++; } until ($n >= 3);
print "$n\n";
$x = 1;
$x && print "and\n";
$x || print "never\n";
--- stdout
5 7
yes
3
and

=== character switch on the first character
# Three eq tests on one variable jump by its first byte; a value that only starts with
# a claimed character still fails that test and takes the else branch.
--- script
foreach $c ('x', 'y', 'z', 'w', 'xy', '') {
    if ($c eq 'x') { print "X"; }
    elsif ($c eq 'y') { print "Y"; }
    elsif ($c eq 'z') { print "Z"; }
    else { print "-"; }
}
print "\n";
--- stdout
XYZ---

=== character switch is bypassed under multi-line matching
--- script
$* = 1;
foreach $c ('x', 'y', 'z', 'w') {
    if ($c eq 'x') { print "X"; }
    elsif ($c eq 'y') { print "Y"; }
    elsif ($c eq 'z') { print "Z"; }
    else { print "-"; }
}
print "\n";
--- stdout
XYZ-

=== numeric switch on whole and fractional values
# A fractional value must give what the tests themselves give: 2.5 == 2 is false.
--- script
foreach $v (1, 2, 3, 4, 0, 2.5, -1) {
    if ($v == 1) { print "one "; }
    elsif ($v == 2) { print "two "; }
    elsif ($v == 3) { print "three "; }
    else { print "other "; }
}
print "\n";
--- stdout
one two three other other other other 

=== numeric switch with ranges below and above
# -0.5 lies below 0, 0.5 above it; 1000 lies above the table.
--- script
foreach $v (-5, -0.5, 0, 0.5, 3, 1000) {
    if ($v < 0) { print "neg "; }
    elsif ($v == 0) { print "zero "; }
    elsif ($v <= 3) { print "small "; }
    elsif ($v > 3) { print "big "; }
}
print "\n";
--- stdout
neg neg zero small small big 

=== string and numeric comparison fast paths
--- script
$s = 'abc';
print "eq " if $s eq 'abc';
print "ne " if $s ne 'abd';
print "lt " if $s lt 'abd';
print "gt " if $s gt 'abb';
print "not-eq " unless $s eq 'ab';
$n = 10;
print "== " if $n == 10;
print "!= " if $n != 9;
print ">= " if $n >= 10;
print "< " unless $n < 10;
print "\n";
--- stdout
eq ne lt gt not-eq == != >= < 

=== a constant prefix match sets the match variables
--- script
$s = 'foobar';
if ($s =~ /^foo/) { print "[$`|$&|$']\n"; }
if ($s =~ /oba/) { print "[$`|$&|$']\n"; }
if ($s !~ /^bar/) { print "no bar\n"; }
print "miss\n" unless $s =~ /zzz/;
--- stdout
[|foo|bar]
[fo|oba|r]
no bar
miss

=== a studied string is searched through its tables
--- script
$t = 'hello world';
$empty = '';
$r = study $empty;
print "[$r]";
$r = study $t;
print "[$r]";
print " found" if $t =~ /wor/;
print " absent" unless $t =~ /xyz/;
print "\n";
--- stdout
[0][1] found absent

=== the line counter read through its magic
--- script
while (<STDIN>) { print if $. == 2; }
--- stdin
one
two
three
--- stdout
two

=== chop as a statement chops the text of the value
# A variable holding only the number 13 becomes 1.
--- script
while (<STDIN>) { chop; print "[$_]"; }
$x = 13;
chop($x);
print " $x\n";
--- stdin
ab
c
--- stdout
[ab][c] 1

=== flip-flop condition over lines
--- script
while (<STDIN>) { print if $_ eq "a\n" .. $_ eq "b\n"; }
--- stdin
a
x
b
y
--- stdout
a
x
b

=== an if statement as the last statement gives its branch's value or its condition's
# With a false condition and no else, the block's value is the condition's own value.
--- script
sub f { if ($_[0]) { 'yes'; } }
sub g { if ($_[0]) { 'yes'; } else { 'no'; } }
print "[", &f(0), "][", &f(''), "][", &f(1), "] ", &g(1), &g(0), "\n";
--- stdout
[0][][yes] yesno

=== a branch of one statement gives its value, its jumps and its errors as any branch
--- script
sub f { if ($_[0]) { $_[0] * 2 } else { "none" } } print &f(4), " ", &f(0), "\n";
sub g { if ($_[0] > 1) { $q = $_[0] + 1; } } $v = &g(5); $u = &g(0); print "$v [$u]\n";
sub h { if ($_[0]) { (1, 2, 3) } } @l = &h(1); print scalar(@l), "\n";
for ($i = 0; $i < 10; $i++) { if ($i == 3) { next; } if ($i == 6) { last; } $s .= $i; } print "$s\n";
$_ = "abc"; sub k { if (1) { /b/ } } $r = &k; print "[$r]\n";
$x = 0; if ($x == 0) { $x = "str"; } print "$x\n";
sub m { unless ($_[0]) { $_[0] . "x" } } print &m(""), "|", &m(1), "\n";
$c = 0; while ($c < 5) { if ($c % 2) { $c += 3; } else { $c++; } } print "$c\n";
sub e { if ($_[0]) { die "dead\n"; } 1 } eval { &e(1) }; print $@;
--- stdout
8 none
6 [0]
3
01245
[1]
str
x|1
5
dead

=== a statement whose fast test is chosen when its pattern is first compiled
# A compile-once pattern gives its statement a fast test after the first run: every later
# run must still be the statement it was, with its value and match variables.
--- script
$p = "b"; sub t { /$p/o; } foreach $w ("abc", "xyz", "bb", "q") { $_ = $w; print &t() ? 1 : 0; } print "\n";
$p = "z"; sub u { /^$p/o; } foreach $w ("zed", "xyz", "z") { $_ = $w; print &u() ? 1 : 0; } print "\n";
foreach $w ("abc", "xyz", "bb") { $_ = $w; /$p/o; print "[$&]"; } print "\n";
--- stdout
1010
101
[][z][]
