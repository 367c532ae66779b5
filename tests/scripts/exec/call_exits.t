# Ways out of a call's body that returns, run under the call's own loop entry: a return
# from inside do blocks and loops (the values outliving the body's locals), a fatal error
# caught by an eval several activations up, a last out of the caller's loop, a return
# inside a sort block inside the body; and a die caught by an eval block, which its own
# walks take by returning. Each case runs several times, so that a frame, @_, local,
# recursion depth or loop entry not put back shows in the later runs.
# Catches a body whose values are read after its locals are restored, a jump taken by
# the wrong entry, a recursion depth or local left behind by an unwinding exit, and a die
# caught by returning that leaves a different $@, value, errno or loop than unwinding.

=== a return from a do block inside a loop gives the values the locals held
--- script
sub f { local($x) = $_[0]; for $i (1 .. 3) { do { return ($x, "$x$i") if $i == 2; }; } 'no'; }
sub g { for $j (1 .. 4) { next if $j == 2; do { return $j * 10 if $j == 3; }; } }
$x = 'out';
for $k ('a', 'b') {
    @r = &f($k);
    $s = &f("s$k");
    print "@r|$s|$x|", &g(), "\n";
}
--- stdout
a a2|sa2|out|30
b b2|sb2|out|30

=== a fatal error deep in a recursion caught by an eval puts back everything
# Two unwinding exits three activations deep, then a recursion of 99 activations under
# -w: it warns only if the depth of the earlier calls was left behind.
--- args
-w {script}
--- script
sub r {
    local($d) = $_[0];
    die "at $d @_\n" if $d == $_[1];
    return 0 if $d >= 99;
    1 + &r($d + 1, $_[1]);
}
@_ = ('top');
$d = 'g';
for (1 .. 2) {
    eval { &r(1, 3); };
    print $@, "$d @_\n";
}
print &r(1, 0), " $d @_\n";
eval { &r(2, 4); };
print $@, &r(95, 0), " $d @_\n";
--- stdout
at 3 3 3
g top
at 3 3 3
g top
98 g top
at 4 4 4
4 g top

=== a last in a called body leaves the caller's loop; a die in loops inside a call passes them
# The loops inside the call and around the eval are left as the die finds them; the
# loops around go on taking their own next and last, also out of a called body.
--- script
sub stop { last OUTER if $_[0] == 2; return 'go'; }
for $round (1 .. 2) {
    OUTER: for $i (1 .. 3) { print &stop($i), $i, ' '; }
    print "after$round\n";
}
sub inner {
    local($depth) = 'in';
    for $a (1 .. 2) {
        for $b (1 .. 2) { die "die $_[0] $a$b\n" if $b == 2; }
    }
}
sub skip { next OUTER if $_[0] == 2; }
$depth = 'out';
OUTER: for $i (1 .. 4) {
    for $j (1 .. 2) {
        eval { &inner("$i$j"); };
        print $@;
        next if $j == 1;
        &skip($i);
        last OUTER if $i == 3;
        print "end $i $depth\n";
    }
}
print "after $depth\n";
--- stdout
go1 after1
go1 after2
die 11 12
die 12 12
end 1 out
die 21 12
die 22 12
die 31 12
die 32 12
after out

=== a return inside a sort block inside a body that returns
--- script
sub s { local(@x) = sort { return $b <=> $a; } @_; return "@x"; }
@x = ('kept');
print &s(3, 1, 2), '|', &s(5, 4), "|@x\n";
--- stdout
3 2 1|5 4|kept

=== a die caught by an eval block gives the same $@, value and state however it leaves
# A die as a statement, a modifier's body, inside a loop, a do block, an operand of ||,
# a nested eval; a last out of an eval inside a loop; and a die inside a call (which
# unwinds) for comparison.
--- script
sub thrower { local($g) = 'sub'; die "from sub @_\n"; }
$g = 'global';
for $i (1 .. 3) {
    $r = eval { die "x$i\n" if $i > 1; 'ok' };
    print defined $r ? $r : 'undef', ":$@", $@ eq '' ? "\n" : '';
}
@l = eval { die; };
print scalar(@l), ":$@";
$v = eval { for (1 .. 3) { die "in loop $_\n" if $_ == 2; } 'no' };
print "$v:$@";
for $round (1 .. 2) {
    eval { local($g) = 5; die "g\n"; };
    print "[$g] $@";
    eval { &thrower($round); };
    print "[$g] $@";
}
eval { eval { die "inner\n"; }; print "after inner: $@"; die "outer $@"; };
print $@;
$! = 0;
eval { $! = 2; die "e\n"; };
print $! + 0, "\n";
eval { do { die "in do\n"; }; print "not here\n"; };
print $@;
eval { open(F, "/nonexistent/file") || die "open failed\n"; };
print $@;
for $k (1 .. 2) { eval { last; }; print "k$k:$@|"; }
eval { die "a", "b", "\n" };
print "\n$@";
eval { die "noline" };
print $@;
--- stdout
ok:
undef:x2
undef:x3
0:Died at script.wk line 7.
:in loop 2
[global] g
[global] from sub 1
[global] g
[global] from sub 2
after inner: inner
outer inner
2
in do
open failed
k1:|k2:|
ab
noline at script.wk line 29.

=== a local list assignment from @_ naming its own targets
# The arguments are the very variables being localised, in another order: each gets the
# value the other had before the assignment. Plain lists that share variables likewise.
--- script
sub swap_local { local($a, $b) = @_; return "$a$b"; }
sub rot { local($p, $q, $r) = @_; "$p$q$r"; }
$a = 'A';
$b = 'B';
for (1 .. 2) { print &swap_local($b, $a), &swap_local($a, $b), " $a$b|"; }
($p, $q, $r) = (1, 2, 3);
print &rot($r, $p, $q), &rot($q, 'x', $p), " $p$q$r\n";
($a, $b) = ($b, $a);
@x = (1, 2);
($x[1], $x[0]) = @x;
($m, $n) = ('m', 'n');
($m, $n, $m) = ($n, $m, 'z');
print "$a$b @x $m$n\n";
--- stdout
BAAB AB|BAAB AB|3122x1 123
BA 2 1 zm
