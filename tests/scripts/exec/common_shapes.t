# The expression shapes loops run most (numbers and strings of two variables, constants
# or sub-expressions, assignments, ++ and --, calls with simple arguments) and the call
# machinery behind them: each must give exactly what any other shape gives.
# Catches a fast path for a common shape that gives another result than the general one.

=== operands are read after both are evaluated
# The left variable is read once the right side has changed it.
--- script
$i = 1; $x = $i + ($i = 5); print "$x\n";
$s = "ab"; $s .= $s; print "$s\n";
$x = 3; $y = $x++ + $x; print "$y $x\n";
$x = 5; $x = $x; print "$x\n";
$k = 7; $k -= 10; $k *= 3; print "$k\n";
--- stdout
10
abab
7 4
5
-9

=== constant subscripts never create elements
--- script
@a = (1, 2, 3);
$n = $a[1] * 10; print "$n\n";
$m = $a[5] + 1; print "$m $#a\n";
--- stdout
20
1 2

=== increments keep the string rules and yield the old or new value
--- script
$i = "a9"; $i++; print "$i\n";
$x = "abc"; $y = $x++; print "$y $x\n";
$n = "10"; $m = $n++ + 0; print "$m $n\n";
$d = 5; $e = --$d; print "$d $e\n";
@l = ($i++, $i++); print "@l $i\n";
$c = 0; foreach $e (1, 2, 3) { $c++; } print "$c\n";
--- stdout
b0
abc abd
10 11
4 4
b0 b1 b2
3

=== division and modulus by zero stop with their messages
--- script
$z = 0;
eval { $q = 1 / $z; }; print $@;
eval { $q = 1 % $z; }; print $@;
--- stdout
Illegal division by zero at script.wk line 2.
Illegal modulus zero at script.wk line 3.

=== comparisons warn and convert as always
--- args
-w script.wk
--- script
$s = "abc"; $t = $s == 0; print "$t\n";
$u = $undefined + 1; print "$u\n";
--- stdout
1
1
--- stderr
Possible typo: "undefined" at script.wk line 2.
Possible use of == on string value at script.wk line 1.
Use of uninitialized variable at script.wk line 2.

=== whole numbers print as their digits
# Up to 2^53 the digits come without the host's formatting; -0 and the rest keep %.20g.
--- script
print 2**53, " ", -2**53 + 1, " ", 0 * -1, " ", 1e15, " ", 123456789012, " ", -42, "\n";
print 2**53 * 4, " ", 1/4, " ", 1e21, " ", 0.1, "\n";
--- stdout
9007199254740992 -9007199254740991 -0 1000000000000000 123456789012 -42
36028797018963968 0.25 1e+21 0.10000000000000000555

=== arguments alias the caller's variables and @_ is new for each call
--- script
sub f { $_[0]++; } $v = 5; &f($v); print "$v\n";
sub g { return ($_[0], $_[0]); } @r = &g(1); print "@r\n";
sub h { $#_ } print &h(1, 2, 3), " ", &h(), "\n";
sub k { shift; scalar(@_) } print &k(1, 2, 3), " ", &k(4), " ", &k(5, 6), "\n";
sub m { @_ = (7, 8); "@_" } $z = 1; print &m($z), " $z\n";
sub noargs { scalar(@_) } sub outer { &noargs; } print &outer(1, 2), "\n";
sub cnt { return scalar(@_); } print &cnt(), " ", &cnt(1), "\n";
--- stdout
6
1 1
2 -1
2 0 1
7 8 1
2
0 1

=== return values outlive the locals and frames of the call
--- script
sub fib { local($n) = @_; return $n < 2 ? $n : &fib($n - 1) + &fib($n - 2); }
print &fib(15), "\n";
sub lv { local($q) = 5; $q } $q = 1; print &lv(), " $q\n";
sub lr { local($q) = 6; return $q; } print &lr(), " $q\n";
sub both { return wantarray ? "list" : "scalar"; } @w = &both(); $w = &both(); print "@w $w\n";
sub deep { local($d) = @_; return $d if $d == 0; return &deep($d - 1) + 1; } print &deep(50), "\n";
--- stdout
610
5 1
6 1
list scalar
50

=== a call left by a fatal error gives @_ and the frame back
# The frame lives in its save entry: eval's unwinding must restore @_ and wantarray.
--- script
sub inner { die "deep $_[0]\n" if $_[0] > 1; return scalar(@_); }
sub outer { return &inner(@_) + 10; }
@_ = ('main', 'args');
eval { &outer(5, 6); };
print $@;
print "@_ ", &outer(1), " ", &inner(0, 0, 0), "\n";
sub ctx { return wantarray ? "list" : "scalar"; }
eval { @x = (&ctx(), &outer(9)); };
$c = &ctx();
print "$c $@";
--- stdout
deep 5
main args 11 3
scalar deep 9

=== modulus truncates both sides and takes the divisor as unsigned
--- script
@pairs = (7, 3, 7.9, 3.9, -7, 3, 7, -3, 2147483647, 10, 2147483648, 10, 0, 5, 5.5, 1, 1e10, 7);
while (@pairs) { $a = shift(@pairs); $b = shift(@pairs); print $a % $b, " "; }
print "\n";
--- stdout
1 1 2 7 7 8 0 0 3 

=== elements by a computed subscript are read, created and assigned as always
--- script
@a = (1, 2, 3); $i = -1; $j = 5;
print $a[$i], " ", defined($a[$j]) ? "def" : "undef", " $#a\n";
$a[$j] = 6; print "$#a $a[5]\n";
$x = $h{'no'}; @k = keys %h; print scalar(@k), "\n";
$h{'yes'} = 1; $h{'yes'} += 2; print $h{'yes'}, " ", $h{"y" . "es"}, "\n";
$a[$i] *= 10; print "@a[0..2] $a[5]\n";
$n = -10; eval { $a[$n] = 1; }; print $@;
$[ = 1; @b = (7, 8, 9); $one = 1; print $b[$one], " ", $b[$one + 2], "\n";
--- stdout
3 undef 2
5 6
0
3 3
1 2 3 60
Assignment to non-creatable value, subscript -10 at script.wk line 7.
7 9

=== elements stepped as statements yield the old or new value
# The value of a subroutine's last statement, in scalar and in list context.
--- script
sub post { $h{$_[0]}++; }
sub pre { ++$h{$_[0]}; }
sub down { $a[$_[0]]--; }
$x = &post("k"); $y = &post("k"); $z = &pre("k");
print "[$x][$y][$z][$h{k}]\n";
$h{'str'} = "az"; $w = &post("str"); print "$w $h{'str'}\n";
$a[2] = 5; $v = &down(2); print "$v $a[2] $#a\n";
$u = &down(4); print "[$u] $a[4] $#a\n";
@l = (&post("k"), &pre("k")); print "@l $h{k}\n";
foreach $w (split(' ', " b a b c b")) { $count{$w}++; }
foreach $w (sort keys %count) { print "$w=$count{$w} "; }
print "\n";
--- stdout
[][1][3][3]
az ba
5 4 2
[] -1 4
3 5 5
a=1 b=3 c=1 

=== an element stepped by a variable subscript keeps its key's text and its magic
# A number and an undefined variable as keys, an environment element that a child
# process sees after each step, a decrement below zero and the string increment.
--- script
$n = 1.5; $h{$n}++; $h{$n}++;
$u = undef; $h{$u}++;
$s = "abc"; $h{$s}--; --$h{$s};
$t = "t"; $h{$t} = "az"; $h{$t}++;
for $key (sort keys %h) { print "<$key>=$h{$key} "; }
print "\n";
$k = "WICK_STEP_TEST"; $ENV{$k} = 7;
$ENV{$k}++; print `env | grep WICK_STEP_TEST`;
++$ENV{$k}; print `env | grep WICK_STEP_TEST`;
--- stdout
<>=1 <1.5>=2 <abc>=-2 <t>=ba 
WICK_STEP_TEST=8
WICK_STEP_TEST=9
