# Ranges in list context (numbers and magic string increments), list repetition, and
# the two-dot and three-dot flip-flops of a range in scalar context.
# Catches a flip-flop that tests its end on the wrong line and a range list that is rebuilt.

=== numeric and string ranges
--- script
$lo = 3; $hi = 1;
print join(",", 1..5), "|", join(",", $lo..$hi), "|\n";
print join(",", "aa".."ad"), "|", join(",", "09".."11"), "|", join(",", "x".."") , "|\n";
print join(",", "aa".."b"), "|", join(",", "a".."e"), "\n";
@r = ("b".."a");
print $#r + 1, " ", $r[$#r], "\n";
--- stdout
1,2,3,4,5||
aa,ab,ac,ad|09,10,11||
|a,b,c,d,e
25 z

=== a constant range keeps its list across runs
--- script
for ($i = 0; $i < 2; $i++) { @x = (2..4); print join(",", @x), "\n"; $x[0] = "changed"; }
$n = 2;
for ($i = 0; $i < 2; $i++) { @y = (1..$n); print join(",", @y), "\n"; $n++; }
--- stdout
2,3,4
2,3,4
1,2
1,2,3

=== list repetition
--- script
@l = (1, 2) x 3;
@e = (1, 2) x 0;
@m = (1, 2) x -1;
print join(",", @l), " [", join(",", @e), "] [", join(",", @m), "]\n";
--- stdout
1,2,1,2,1,2 [] []

=== a flip-flop counts from its start to its end
# Over the lines a, x, b, y between a line a and a line b: 1, 2, 3E0, then off again.
--- stdin
a
x
b
y
--- script
while (<STDIN>) {
    $r = ($_ eq "a\n") .. ($_ eq "b\n");
    print $r, ";";
}
print "\n";
--- stdout
1;2;3E0;;

=== a flip-flop of constants tests line numbers
--- stdin
l1
l2
l3
l4
--- script
while (<STDIN>) { print if 2..3; }
--- stdout
l2
l3

=== a two-dot flip-flop may end on its starting line, a three-dot one never does
--- script
@lines = ("ab", "x", "b", "y");
foreach $_ (@lines) { $r = (index($_, "a") >= 0) .. (index($_, "b") >= 0); print "[$r]"; }
print "\n";
foreach $_ (@lines) { $r = (index($_, "a") >= 0) ... (index($_, "b") >= 0); print "[$r]"; }
print "\n";
--- stdout
[1E0][][][]
[1][2][3E0][]
