# Formats, subroutine definitions and package declarations, nested in blocks and in each
# other, compile under -c.
# Catches a declaration form the grammar refuses or reads as a statement.

=== formats of every field kind
# Picture lines with left, right, centred, numeric and multi-line fields, continuation
# fields, suppressed and repeated lines, comments, and the default and stdout names.
--- args
-c {script}
--- script
format STDOUT_TOP =
Name       Value      Middle
---------- ---------- ----------
.
format STDOUT =
@<<<<<<<<< @>>>>>>>>> @|||||||||
$name,     $value,    $middle
# a comment line inside the format
@###.## @#### @.##
$num, $int, $frac
@*
$multi
^<<<<<<<<<<<<<<<<<<~
$text
^<<<<<<<<<<<<<<<<<<~~
$text
~~^<<<<<<<<<<<<<<<...
$text
literal text without fields
@< @> @|
$a $b $c
@<<< @>>>
'quoted one' "quoted two"
.
format =
default handle format @<<<
$x
.
format stdout =
@<<
$x
.
format stderr =
@>>
$y
.
format OTHER =
Page @<<
$%
.
$~ = "OTHER";
write;
--- stderr
script.wk syntax OK

=== subroutines
--- args
-c {script}
--- script
sub empty { }
sub one { 1; }
sub args { local($a, $b, @rest) = @_; return $a + $b; }
sub recurse { local($n) = @_; return $n <= 1 ? 1 : $n * &recurse($n - 1); }
sub early { return 1 if $_[0]; 2; }
sub with_loops {
    foreach $x (@_) {
        next unless $x;
        while ($x > 0) { $x--; }
    }
    wantarray ? @_ : $#_;
}
sub Other'qualified { 3; }
sub outer {
    sub inner_defined_inside { 4; }
    &inner_defined_inside;
}
sub shifting { $first = shift; $rest = shift(@_); }
$v = &one + &args(1, 2) + &recurse(5) + do early(0) + &Other'qualified;
sub after_use { 5; }
--- stderr
script.wk syntax OK

=== packages
# A package declaration lasts to the end of its block; packages nest in blocks and in
# subroutine bodies, and qualified names reach into them.
--- args
-c {script}
--- script
package Alpha;
$x = 1;
sub f { $x; }
{
    package Beta;
    $x = 2;
    sub g { &Alpha'f; }
    {
        package Gamma;
        sub h { 3; }
    }
    sub after_inner { 4; }
}
sub back_in_alpha { &Beta'g + &Gamma'h; }
package main;
$y = $Alpha'x + $Beta'x + &Alpha'f + &Beta'g;
sub in_main { package Delta; $d = 1; sub delta_sub { $d; } }
print "ok\n";
package Alpha;
$x++;
package main;
--- stderr
script.wk syntax OK

=== several declarations on one line and in a loop body
--- args
-c {script}
--- script
package P; sub a { 1 } sub b { 2 } package main; $z = &P'a + &P'b;
for (;;) { sub inloop { 1; } last; }
if ($x) { package Q; sub q1 { 1 } } else { package R; sub r1 { 2 } }
--- stderr
script.wk syntax OK
