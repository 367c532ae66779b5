# Expressions under -c: every operator with its compound assignment, the precedence and
# associativity cases that must be accepted, unary operators, increments and every term.
# Catches an operator form refused or bound with the wrong precedence.

=== binary operators and compound assignments
--- args
-c {script}
--- script
$a = $b + $c - $d . $e * $f / $g % $h x 3;
$a = $b ** $c ** 2;
$a = $b << 2 >> 1;
$a = $b & $c | $d ^ $e;
$a = $b < $c; $a = $b > $c; $a = $b <= $c; $a = $b >= $c;
$a = $b lt $c; $a = $b gt $c; $a = $b le $c; $a = $b ge $c;
$a = $b LT $c; $a = $b GT $c; $a = $b LE $c; $a = $b GE $c;
$a = $b == $c; $a = $b != $c; $a = $b <=> $c;
$a = $b eq $c; $a = $b ne $c; $a = $b cmp $c; $a = $b EQ $c; $a = $b NE $c;
$a = $b && $c || $d;
$a = $b ? $c : $d ? $e : $f;
$a = $b .. $c; $a = $b ... $c;
$a = $b =~ /x/; $a = $b !~ /y/; $a = $b =~ $pattern;
$a **= 2; $a *= 2; $a /= 2; $a %= 2; $a x= 2;
$a += 1; $a -= 1; $a .= "s";
$a <<= 1; $a >>= 1; $a &= 1; $a ^= 1; $a |= 1;
$a = $b = $c = 1;
@a = (1, 2) x 3;
$s = "ab" x2;
--- stderr
script.wk syntax OK

=== precedence cases that are accepted
# The accepted cases of the precedence table (each rejected one is in errors.t).
--- args
-c {script}
--- script
$r = $a * $b =~ /x/;
$r = !$x =~ /y/;
$r = sin $x + 1;
$r = sin $x < 1;
$r = defined $x + 1;
$r = -e $f . "x";
$r = -e $f < 1;
$r = -$x ** 2;
$r = -$x++;
$r = $a || $b && $c;
$r = $a && $b || $c;
$r = $a .. $b || $c;
$r = 2 ** 3 ** 2;
$r = ~$x & 255;
$r = !$a == $b;
$r = -(-$x);
$r = +$x;
$r = - - $x;
--- stderr
script.wk syntax OK

=== unary operators increments and parentheses
--- args
-c {script}
--- script
$x++; $x--; ++$x; --$x;
$a[0]++; $h{'k'}--; ++$a[$i + 1];
$r = -$x; $r = !$x; $r = ~$x; $r = +$x;
$r = ($x);
$r = ($x, $y,);
@e = ();
$r = (($x + 1) * ($y - 1));
($a, $b) = ($b, $a);
($a, @rest) = @list;
($first) = (1, 2, 3)[0];
@two = (1, 2, 3)[1, 2];
$none = ()[0];
@s = (@a)[0 .. 2];
--- stderr
script.wk syntax OK

=== variables subscripts slices and globs
--- args
-c {script}
--- script
$s = $x;
$s = $a[0] + $a[$i] + $a[-1];
$s = $h{'key'} . $h{key} . $h{$k} . $h{'a', 'b'} . $h{1 + 2};
@l = @a[1, 2, 3];
@l = @h{'a', 'b'};
$n = $#a;
$n = $#{a};
%copy = %h;
@copy = @a;
*alias = *other;
$s = ${name};
$s = $h{'x'} / 2;
$s = @a[0] / 2;
@l = (@a, %h, $x);
delete $h{'k'};
delete($h{'k'});
$r = delete $h{$x} / 2;
local($x, $y);
local($x) = 1;
local(@a, %h) = ();
$s = $_ . $0 . $1 . $& . $` . $' . $+ . $. . $/ . $\ . $, . $" . $; . $! . $@;
$s = $$ . $< . $> . $( . $) . $[ . $] . $^ . $~ . $= . $- . $% . $: . $? . $| . $*;
$s = $^T . $^W . $^D . $^I . $^P . $^F . $^L . $# ;
--- stderr
script.wk syntax OK

=== subroutine calls and do
--- args
-c {script}
--- script
&foo;
&foo();
&foo(1);
&foo(1, 2,);
do foo();
do foo(1, 2);
do foo(1,);
&$ref;
&$ref();
&$ref(1);
do $ref();
do $ref(1, 2);
$r = do 'file.wk';
$r = do "lib.wk" || die;
$r = do { 1; 2 };
$v = &Pkg'name(1);
$v = do Pkg'name(1);
--- stderr
script.wk syntax OK
